#include "support/TempXdg.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace korvane::test {

namespace {

std::optional<std::string> readEnv(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

void writeEnv(const std::string& name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

std::filesystem::path makeTempRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder for the test");
    }
    return pattern;
}

} // namespace

TempXdg::TempXdg()
    : m_root(makeTempRoot())
{
    const std::map<std::string, std::filesystem::path> folders = {
        {"XDG_DATA_HOME", dataHome()},     {"XDG_CONFIG_HOME", configHome()}, {"XDG_CACHE_HOME", cacheHome()},
        {"XDG_RUNTIME_DIR", runtimeDir()}, {"HOME", m_root / "home"},
    };
    for (const auto& [name, folder] : folders) {
        std::filesystem::create_directories(folder);
        m_saved[name] = readEnv(name);
        writeEnv(name, folder.string());
    }
    std::filesystem::permissions(runtimeDir(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

TempXdg::~TempXdg()
{
    for (const auto& [name, value] : m_saved) {
        writeEnv(name, value);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name))
    , m_old(readEnv(m_name))
{
    writeEnv(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    writeEnv(m_name, m_old);
}

} // namespace korvane::test
