#pragma once

#include <QWidget>
#include <functional>

/// The two process-wide main-window functions that code without a window of its own uses.
namespace korvane::WindowLocator {

/// The application's main window, or nothing: among the visible or minimised top-level windows whose
/// object name does not contain "Settings", the first whose name begins with "main", else the
/// first one. Main thread.
QWidget* find();

/// Keeps the action that opens the window "main", replacing the one kept before.
void rememberOpenWindow(std::function<void()> openWindow);

/// Runs the remembered action; false when none has been remembered.
bool openRemembered();

/// Brings the main window forward (restoring it when minimised), or opens it through the
/// remembered action when there is none; false when neither was possible.
bool bringForward();

/// Like bringForward(), but never settles for another window: without a main window it opens one.
bool bringMainForward();

} // namespace korvane::WindowLocator
