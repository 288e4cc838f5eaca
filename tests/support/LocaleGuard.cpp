#include "support/LocaleGuard.h"

#include <cstdlib>
#include <ctime>

namespace korvane::test {

namespace {

constexpr const char* kPinnedVariables[] = {"LANG", "LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_PAPER", "TZ"};

constexpr const char* kFormatCategories[] = {"LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_PAPER"};

std::optional<std::string> readEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void writeEnv(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

std::vector<std::pair<const char*, std::optional<std::string>>> savedVariables()
{
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : kPinnedVariables) {
        saved.emplace_back(name, readEnv(name));
    }
    return saved;
}

} // namespace

LocaleGuard::LocaleGuard(const std::string& locale, const std::string& timeZone)
    : m_saved(savedVariables())
{
    writeEnv("LANG", locale);
    writeEnv("LC_ALL", locale);
    for (const char* name : kFormatCategories) {
        writeEnv(name, std::nullopt);
    }
    writeEnv("TZ", timeZone);
    ::tzset();
}

LocaleGuard::LocaleGuard(const RegionSettings& settings, const std::string& timeZone)
    : m_saved(savedVariables())
{
    const bool apart = !settings.formats.empty();
    writeEnv("LANG", settings.lang);
    writeEnv("LC_ALL", apart ? std::nullopt : std::optional(settings.lang));
    for (const char* name : kFormatCategories) {
        writeEnv(name, apart ? std::optional(settings.formats) : std::nullopt);
    }
    writeEnv("TZ", timeZone);
    ::tzset();
}

LocaleGuard::~LocaleGuard()
{
    for (const auto& [name, value] : m_saved) {
        writeEnv(name, value);
    }
    ::tzset();
}

} // namespace korvane::test
