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

} // namespace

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
    return temporaryDir() / (name + "-" + std::to_string(::getuid()));
}

std::filesystem::path storeFile()
{
    return dataDir() / "default.store";
}

} // namespace korvane::AppPaths
