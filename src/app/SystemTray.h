#pragma once

#include <functional>

/// Whether the desktop shows tray icons. The tray icon, and with it the tray-only mode, are the way
/// back to a window only where it does. Main thread.
namespace korvane::SystemTray {

bool isAvailable();

/// Answers in place of the desktop from now on; an empty probe asks the desktop again. Offscreen
/// and on desktops without a tray the desktop's answer is always no.
void setProbe(std::function<bool()> probe);

} // namespace korvane::SystemTray
