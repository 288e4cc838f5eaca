#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace korvane::test {

// A top-level window as the X server and its window manager hold it, in the display's pixels, read
// with xwininfo and xprop: Qt tells a window's frame only once the manager told it, and until then
// takes it for none.

struct ManagedWindow
{
    /// The window's own area on the screen.
    QRect client;
    /// The frame the window manager drew around it (`_NET_FRAME_EXTENTS`).
    QMargins extents;

    QRect frame() const { return client.marginsAdded(extents); }
};

/// The window as the window manager holds it; nothing before the manager has told its frame.
std::optional<ManagedWindow> managedWindow(const QWidget& window);

/// The area the window manager leaves to windows (`_NET_WORKAREA` of the first desktop).
std::optional<QRect> workArea();

/// True once the window manager has framed the window and Qt has caught up with it: what Qt takes
/// for the window's place, size and frame is the manager's, to a pixel of the scale's rounding.
bool isSettled(const QWidget& window);

/// Starts the window manager that the run holds back (with-window-manager.sh --manager-later) and
/// waits until it manages the screen; false when the run holds none back or it did not start.
bool startHeldBackWindowManager();

/// Has openbox draw other frames round every window, as a change of the desktop's theme does:
/// "standard", "none" or "tall" (with-window-manager.sh --frames); false where it cannot.
bool changeFrames(const QString& frames);

/// Tells the window a frame in `_NET_FRAME_EXTENTS` as a window manager that frames it anew does,
/// while the manager keeps drawing the frame it has (openbox sets that property again only when its
/// own frame changes); false where it cannot.
bool tellFrameExtents(const QWidget& window, QMargins extents);

/// "x,y w×h" of a rectangle, for messages.
QString describe(const QRect& rect);

} // namespace korvane::test
