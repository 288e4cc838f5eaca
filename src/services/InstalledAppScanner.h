#pragma once

#include "models/InstalledApp.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

class UserDefaults;

/// Finds the application bundles in the folder that holds the user's applications and reads what
/// their Info.plist says. Everything on disk is outside input: a bundle without an Info.plist is no
/// app, while one whose Info.plist is there but cannot be read or understood is a failure named with
/// its path and reason, never a bundle without a version.
namespace InstalledAppScanner {

/// An Info.plist that is there but could not be read (not a regular file, too large, a read error)
/// or understood (not a property list holding a dictionary). The message names the file and why.
class InfoPlistError : public std::runtime_error
{
public:
    InfoPlistError(const std::filesystem::path& file, const std::string& reason);

    const std::string& file() const { return m_file; }

    const std::string& reason() const { return m_reason; }

private:
    std::string m_file;
    std::string m_reason;
};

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

/// What one scan found: the apps, and the Info.plist files it could not read, as "path: reason".
struct FolderScan
{
    std::vector<InstalledApp> apps;
    std::vector<std::string> unreadable;
};

/// The bundles directly inside the folder, sorted by name as people sort them; nothing when the
/// folder cannot be listed.
FolderScan scan(const std::filesystem::path& folder);

/// One folder entry as an app: a ".app" entry with an Info.plist and a bundle identifier. Throws
/// InfoPlistError when the Info.plist is there but cannot be read or understood.
std::optional<InstalledApp> readBundle(const std::filesystem::path& entry);

/// The text values of a bundle's Info.plist (other values are left out), or nothing when the bundle
/// has no Info.plist. Throws InfoPlistError when it has one that cannot be read as a dictionary.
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
