#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

/// Where the application's own windows open: whole inside the room the desktop leaves them.
namespace korvane::WindowPlacement {

/// Gives a window that is not shown yet its preferred size, less where the available area of the
/// screen it opens on is smaller (never under its minimum size), and places it, frame included,
/// inside that area: centred over `anchor`'s window when one is given and shown, else centred on
/// the screen. Until the desktop has shown the window, its frame is taken to be as wide as
/// `fallbackFrame` or the anchor's, whichever is wider; once shown, the window is fitted again with
/// the frame it has.
void openInside(QWidget& window, QSize preferred, const QWidget* anchor);

/// Resizes a window to its preferred size, less where the available area of its screen is smaller,
/// and moves it up or left only as far as it must to stay inside that area, frame included (before
/// it is shown, as `openInside` takes the frame to be).
void resizeInside(QWidget& window, QSize preferred);

/// What a title bar and borders take around a window before the desktop has told.
QMargins fallbackFrame();

} // namespace korvane::WindowPlacement
