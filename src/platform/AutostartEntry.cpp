#include "platform/AutostartEntry.h"

#include "platform/AppPaths.h"
#include "platform/WholeFile.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace korvane::AutostartEntry {

namespace {

// Inside a quoted argument these four keep their meaning unless a backslash precedes them.
bool reservedInQuotes(char c)
{
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

} // namespace

fs::path folder()
{
    return AppPaths::configHome() / "autostart";
}

fs::path file(const fs::path& folder)
{
    return folder / "korvane.desktop";
}

std::string execLine(const fs::path& executable)
{
    std::string quoted = "\"";
    for (const char c : executable.string()) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            throw std::invalid_argument("The path of the application holds a control character.");
        }
        if (reservedInQuotes(c)) {
            quoted += '\\';
        }
        // A percent sign starts a field code; two stand for one.
        if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    // The value's own escapes come off first when the entry is read: every backslash is doubled.
    std::string value;
    for (const char c : quoted) {
        value += c;
        if (c == '\\') {
            value += '\\';
        }
    }
    return value;
}

std::string contents(const fs::path& executable)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Korvane\n"
           "Comment=Search, watch and track App Store apps\n"
           "Exec=" +
           execLine(executable) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void install(const fs::path& executable, const fs::path& folder)
{
    const std::string text = contents(executable);
    const std::error_code error = AppPaths::createPrivateFolders(folder);
    if (error) {
        throw std::runtime_error("Couldn't create " + folder.string() + ": " + error.message());
    }
    const fs::path target = file(folder);
    try {
        WholeFile::write(target, text, WholeFile::Replacing::theName);
    } catch (const FileWriteError& failure) {
        throw std::runtime_error("Couldn't write " + target.string() + ": " + failure.what());
    }
}

void remove(const fs::path& folder)
{
    std::error_code error;
    fs::remove(file(folder), error);
    if (error) {
        throw std::runtime_error("Couldn't remove " + file(folder).string() + ": " + error.message());
    }
}

} // namespace korvane::AutostartEntry
