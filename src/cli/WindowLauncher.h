#pragma once

#include <string>
#include <string_view>

namespace korvane::WindowLauncher {

/// The C function the window application's library exports: `int korvane_window_main(int, char**)`.
inline constexpr const char* kEntrySymbol = "korvane_window_main";

/// What `korvane` prints, and exits 1 after, when no window can be opened.
inline constexpr std::string_view kNoDisplayMessage =
    "korvane: cannot open a window without a display (neither DISPLAY nor WAYLAND_DISPLAY is set); the commands "
    "work without one: run 'korvane help' for them.";

/// Whether Qt could show a window with these environment values (empty when unset): a display server
/// the chosen platform talks to, or a platform that needs none. A platform this does not know is left
/// to Qt, which names the ones it has.
bool canOpenWindow(std::string_view display, std::string_view waylandDisplay, std::string_view qpaPlatform);

/// Loads the window application's library from the executable's folder and runs it with the process
/// arguments; without a display, or when the library cannot be loaded, says so and returns 1. The
/// command line never loads it, so commands map no Qt library.
int run(const std::string& libraryName, int argc, char** argv);

} // namespace korvane::WindowLauncher
