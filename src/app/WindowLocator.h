#pragma once

#include <QWidget>
#include <functional>

/// The two process-wide main-window functions that code without a window of its own uses.
namespace korvane::WindowLocator {

/// Whether a top-level widget is one of the application's own windows. Where the tray embeds icons
/// as windows, Qt's tray icon is a top-level window too, one the window manager is told to pass by:
/// it is none of the application's.
bool isOwnWindow(const QWidget& widget);

/// The application's main window, or nothing: among the application's own visible or minimised
/// windows whose object name does not contain "Settings", the first whose name begins with "main",
/// else the first one. Main thread.
QWidget* find();

/// The window an alert or a prompt hangs on: the active window (the main window while none is),
/// or, when that is a message box, the window the box belongs to, as a box closes itself and
/// takes the windows on it along; nothing when that window is not shown.
QWidget* alertHost();

/// Keeps the action that opens the window "main", replacing the one kept before.
void rememberOpenWindow(std::function<void()> openWindow);

/// Runs the remembered action; false when none has been remembered.
bool openRemembered();

/// Brings the main window forward (restoring it when minimised), or opens it through the
/// remembered action when there is none; false when neither was possible.
bool bringForward();

/// Brings this window forward, restoring it when minimised.
void raiseWindow(QWidget& window);

/// Like bringForward(), but never settles for another window: without a main window it opens one.
bool bringMainForward();

} // namespace korvane::WindowLocator
