#pragma once

#include "models/InstalledApp.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class UserDefaults;

/// Finds the application bundles in the folder that holds the user's applications and reads what
/// their Info.plist says. Everything on disk is outside input: a bundle that cannot be read is left
/// out, nothing here fails.
namespace InstalledAppScanner {

/// Larger Info.plist files are not read.
inline constexpr std::uintmax_t kMaxInfoPlistBytes = 4 * 1024 * 1024;

const std::filesystem::path& defaultFolder();

/// The folder to scan.
struct FolderAccess
{
    std::filesystem::path folder;

    bool operator==(const FolderAccess&) const = default;
};

/// What the folder chooser is asked to show.
struct FolderChoice
{
    std::filesystem::path startFolder;
    std::string prompt;
    std::string message;
};

/// Shows the folder chooser; the chosen folder, or nothing when the user cancels.
using FolderChooser = std::function<std::optional<std::filesystem::path>(const FolderChoice&)>;

/// Where a scan may look: the defaults that remember the choice, the default folder, the chooser,
/// and how a chosen folder is remembered (as an absolute path).
struct FolderSources
{
    const UserDefaults& defaults;
    std::filesystem::path fallbackFolder = defaultFolder();
    FolderChooser chooser;
    std::function<void(const std::filesystem::path&)> remember;
};

/// The remembered folder when it can be listed, else the default folder when it has entries, else
/// (only with `promptIfNeeded`) the folder the user chooses, which is then remembered.
std::optional<FolderAccess> folderAccess(const FolderSources& sources, bool promptIfNeeded);

/// The bundles directly inside the folder, sorted by name as people sort them; empty when the
/// folder cannot be listed.
std::vector<InstalledApp> scan(const std::filesystem::path& folder);

/// One folder entry as an app: a ".app" entry with a readable Info.plist and a bundle identifier.
std::optional<InstalledApp> readBundle(const std::filesystem::path& entry);

/// The text values of a bundle's Info.plist (other values are left out), or nothing when it has none
/// that can be read as a dictionary.
using InfoDictionary = std::map<std::string, std::string>;
std::optional<InfoDictionary> readInfoDictionary(const std::filesystem::path& bundle);

/// Parses Info.plist bytes, XML or binary; nothing when they are no dictionary.
std::optional<InfoDictionary> parseInfoDictionary(std::string_view bytes);

/// The short version string, else the build version, else nothing.
std::optional<std::string> bundleVersion(const InfoDictionary& info);

/// Sizes by bundle identifier, measured on at most `maxThreads` threads; apps without a size are
/// missing. With two apps of one identifier the later one in the list wins.
std::map<std::string, std::int64_t> measureSizes(const std::vector<InstalledApp>& apps, unsigned maxThreads = 0);

/// The disk space the files beneath the path occupy, links not followed; nothing when it is 0 or
/// the path cannot be walked.
std::optional<std::int64_t> allocatedSize(const std::filesystem::path& path);

} // namespace InstalledAppScanner

} // namespace korvane
