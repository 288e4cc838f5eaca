#pragma once

#include <filesystem>
#include <string>

/// The desktop session's stand-in for a login item: a desktop entry in the XDG autostart folder that
/// starts the application when the user logs in.
namespace korvane::AutostartEntry {

/// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::filesystem::path folder();

/// The entry's file, "korvane.desktop" in `folder`.
std::filesystem::path file(const std::filesystem::path& folder = AutostartEntry::folder());

/// The Exec value that runs `executable` with no arguments: the path in double quotes, with the
/// characters that the desktop-entry rules reserve inside quotes escaped, and then the escapes of a
/// string value applied, so that the session reads back exactly the path. Throws
/// std::invalid_argument for a path that an Exec line cannot hold (control characters).
std::string execLine(const std::filesystem::path& executable);

/// The whole entry for `executable`. Throws as execLine().
std::string contents(const std::filesystem::path& executable);

/// Writes the entry (creating the folder), replacing an older one. Throws std::runtime_error with a
/// readable reason when it cannot, std::invalid_argument as execLine().
void install(const std::filesystem::path& executable, const std::filesystem::path& folder = AutostartEntry::folder());

/// Removes the entry; a missing entry is no error. Throws std::runtime_error when it cannot.
void remove(const std::filesystem::path& folder = AutostartEntry::folder());

} // namespace korvane::AutostartEntry
