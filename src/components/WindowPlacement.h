#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

/// Where the application's own windows open: whole inside the room the desktop leaves them.
namespace korvane::WindowPlacement {

/// Gives a window that is not shown yet its preferred size, less where the available area of the
/// screen it opens on is smaller (never under its minimum size). Over `anchor`'s window, when one
/// is given and shown, it is centred, frame included, inside that area; without one the window
/// manager places it. Until the desktop has shown the window, its frame is taken to be as wide as
/// `fallbackFrame` or the anchor's, whichever is wider; once shown, and again whenever the frame the
/// desktop tells changes, until the user first moves or resizes it, the window is fitted with the
/// frame it has and moved only where it runs off the screen.
void openInside(QWidget& window, QSize preferred, const QWidget* anchor);

/// Resizes a window to its preferred size, less where the available area of its screen is smaller,
/// and moves it only as far as it must to stay inside that area, frame included (before it is
/// shown, as `openInside` takes the frame to be, and fitted again as it does).
void resizeInside(QWidget& window, QSize preferred);

/// Has the window manager count a window's size in steps from its least size: at a scale of a
/// fraction Qt tells it steps of two device pixels from none, and a least size of an odd number of
/// device pixels then gives way to the step below it.
void stepFromLeastSize(QWidget& window);

/// What a title bar and borders take around a window before the desktop has told.
QMargins fallbackFrame();

} // namespace korvane::WindowPlacement
