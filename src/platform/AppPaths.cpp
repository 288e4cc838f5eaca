#include "platform/AppPaths.h"

#include "models/Environment.h"

#include <pwd.h>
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

// XDG base folders must be absolute; a relative value is ignored, as the base-directory rules say.
std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& fallbackUnderHome)
{
    if (const auto value = Environment::nonEmptyValue(variable)) {
        std::filesystem::path path(*value);
        if (path.is_absolute()) {
            return path;
        }
    }
    return homeDir() / fallbackUnderHome;
}

} // namespace

std::filesystem::path dataDir()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share") / kAppFolder;
}

std::filesystem::path configDir()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config") / kAppFolder;
}

std::filesystem::path cacheDir()
{
    return xdgFolder("XDG_CACHE_HOME", ".cache") / kAppFolder;
}

std::filesystem::path runtimeDir()
{
    if (const auto value = Environment::nonEmptyValue("XDG_RUNTIME_DIR")) {
        std::filesystem::path path(*value);
        if (path.is_absolute()) {
            return path;
        }
    }
    return temporaryDir();
}

std::filesystem::path storeFile()
{
    return dataDir() / "default.store";
}

} // namespace korvane::AppPaths
