#pragma once

namespace korvane::TrayOnlyMode {

/// The stand-in for hiding the Dock icon. Hidden: the windows leave the taskbar (the application
/// keeps running in the tray when they close), those opened later too, as they are first shown.
/// Shown: the windows return to the taskbar and the main window comes forward. On a desktop without
/// a tray the windows keep their taskbar entries. Main thread.
void apply(bool hidden);

bool isHidden();

} // namespace korvane::TrayOnlyMode
