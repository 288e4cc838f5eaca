#include "support/TempXdg.h"

#include "models/Environment.h"
#include "platform/AppPaths.h"

#include <stdexcept>
#include <unistd.h>

namespace korvane::test {

namespace {

std::filesystem::path makeTempRoot()
{
    std::string pattern = (AppPaths::temporaryDir() / "korvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder for the test");
    }
    return pattern;
}

} // namespace

TempXdg::TempXdg()
    : m_root(makeTempRoot())
{
    for (const auto& [name, folder] : folders()) {
        std::filesystem::create_directories(folder);
        m_set.push_back(std::make_unique<ScopedEnv>(name, folder.string()));
    }
    std::filesystem::permissions(runtimeDir(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

TempXdg::~TempXdg()
{
    m_set.clear();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::map<std::string, std::filesystem::path> TempXdg::folders() const
{
    return {
        {"XDG_DATA_HOME", dataHome()},     {"XDG_CONFIG_HOME", configHome()}, {"XDG_CACHE_HOME", cacheHome()},
        {"XDG_RUNTIME_DIR", runtimeDir()}, {"HOME", m_root / "home"},
    };
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name))
    , m_overridden(Environment::isOverridden(m_name))
    , m_old(Environment::value(m_name))
{
    Environment::overrideValue(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_overridden) {
        Environment::overrideValue(m_name, m_old);
    } else {
        Environment::restore(m_name);
    }
}

} // namespace korvane::test
