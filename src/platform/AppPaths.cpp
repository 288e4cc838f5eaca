#include "platform/AppPaths.h"

#include "models/Environment.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::AppPaths {

std::filesystem::path temporaryDir()
{
    // The variables std::filesystem::temp_directory_path reads, read where a test can set them.
    for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (auto folder = Environment::nonEmptyValue(variable)) {
            return *folder;
        }
    }
    return "/tmp";
}

namespace {

constexpr const char* kAppFolder = "Korvane";

std::filesystem::path homeDir()
{
    if (auto home = Environment::nonEmptyValue("HOME")) {
        return *home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return temporaryDir();
}

// The folder an XDG variable names: it must be absolute, and a relative value counts as unset, as the
// base-directory rules say.
std::optional<std::filesystem::path> xdgVariable(const char* variable)
{
    if (const auto value = Environment::nonEmptyValue(variable)) {
        std::filesystem::path path(*value);
        if (path.is_absolute()) {
            return path;
        }
    }
    return std::nullopt;
}

std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& fallbackUnderHome)
{
    return xdgVariable(variable).value_or(homeDir() / fallbackUnderHome);
}

// True when `folder` is the user's own and nobody else may enter it: made here with mode 700, or found
// as a folder (not a link) that belongs to the user, which is then closed to others.
bool isPrivateFolder(const std::filesystem::path& folder)
{
    ::mkdir(folder.c_str(), S_IRWXU);
    struct stat status = {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        return false;
    }
    return (status.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::chmod(folder.c_str(), S_IRWXU) == 0;
}

} // namespace

std::error_code createPrivateFolders(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (made == made.root_path() || ::mkdir(made.c_str(), S_IRWXU) == 0 || errno == EEXIST) {
            continue;
        }
        return {errno, std::generic_category()};
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    return error;
}

std::filesystem::path dataDir()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share") / kAppFolder;
}

std::filesystem::path configHome()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path configDir()
{
    return configHome() / kAppFolder;
}

std::filesystem::path cacheDir()
{
    return xdgFolder("XDG_CACHE_HOME", ".cache") / kAppFolder;
}

std::optional<std::filesystem::path> userRuntimeDir()
{
    return xdgVariable("XDG_RUNTIME_DIR");
}

std::filesystem::path runtimeFile(const std::string& name)
{
    if (const auto own = userRuntimeDir()) {
        return *own / name;
    }
    const std::filesystem::path shared = temporaryDir() / ("korvane-" + std::to_string(::getuid()));
    if (isPrivateFolder(shared)) {
        return shared / name;
    }
    // Another user took the name first in the shared folder, which would keep the window from starting:
    // the cache folder in the user's home serves, made closed to others too.
    static_cast<void>(createPrivateFolders(cacheDir()));
    const std::filesystem::path cached = cacheDir() / "runtime";
    static_cast<void>(isPrivateFolder(cached));
    return cached / name;
}

std::filesystem::path storeFile()
{
    return dataDir() / "default.store";
}

} // namespace korvane::AppPaths
