#include "cli/WindowLauncher.h"

#include "models/Environment.h"
#include "platform/SharedLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace korvane::WindowLauncher {
namespace {

using Entry = int (*)(int, char**);

std::string variable(const char* name)
{
    return Environment::value(name).value_or(std::string());
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool platformCanOpenWindow(std::string_view platform, std::string_view display, std::string_view waylandDisplay)
{
    // "name:option=value,..." carries the plugin's options after the colon.
    const std::string_view name = trimmed(platform.substr(0, platform.find(':')));
    if (name == "xcb") {
        return !display.empty();
    }
    if (name.starts_with("wayland")) {
        return !waylandDisplay.empty();
    }
    // The others draw without a display server (offscreen, a frame buffer, VNC) or are unknown.
    return true;
}

} // namespace

bool canOpenWindow(std::string_view display, std::string_view waylandDisplay, std::string_view qpaPlatform)
{
    if (trimmed(qpaPlatform).empty()) {
        // Qt then tries Wayland and X11.
        return !display.empty() || !waylandDisplay.empty();
    }
    // A list separated by semicolons is tried in order until one platform starts.
    std::size_t start = 0;
    while (start <= qpaPlatform.size()) {
        const auto end = std::min(qpaPlatform.find(';', start), qpaPlatform.size());
        const std::string_view platform = qpaPlatform.substr(start, end - start);
        if (!trimmed(platform).empty() && platformCanOpenWindow(platform, display, waylandDisplay)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

int run(const std::string& libraryName, int argc, char** argv)
{
    if (!canOpenWindow(variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM"))) {
        std::cerr << kNoDisplayMessage << "\n";
        return 1;
    }
    Entry entry = nullptr;
    try {
        // Beside the executable, wherever it was started from: the loader's search path may hold
        // another build's library, or none.
        static const SharedLibrary library((SharedLibrary::executableFolder() / libraryName).string());
        entry = library.function<Entry>(kEntrySymbol);
    } catch (const SharedLibrary::LoadError& error) {
        std::cerr << "korvane: cannot load the window application: " << error.what() << "\n";
        return 1;
    }
    return entry(argc, argv);
}

} // namespace korvane::WindowLauncher
