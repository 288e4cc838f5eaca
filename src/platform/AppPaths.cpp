#include "platform/AppPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace korvane::AppPaths {

namespace {

constexpr const char* kAppFolder = "Korvane";

std::filesystem::path homeDir()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

// XDG base folders must be absolute; a relative value is ignored, as the base-directory rules say.
std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& fallbackUnderHome)
{
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
        std::filesystem::path path(value);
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
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && *value != '\0') {
        std::filesystem::path path(value);
        if (path.is_absolute()) {
            return path;
        }
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path storeFile()
{
    return dataDir() / "default.store";
}

} // namespace korvane::AppPaths
