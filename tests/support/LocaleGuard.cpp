#include "support/LocaleGuard.h"

#include <cstdlib>
#include <ctime>

namespace korvane::test {

namespace {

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

} // namespace

LocaleGuard::LocaleGuard(const std::string& locale, const std::string& timeZone)
    : m_lang(readEnv("LANG"))
    , m_lcAll(readEnv("LC_ALL"))
    , m_tz(readEnv("TZ"))
{
    writeEnv("LANG", locale);
    writeEnv("LC_ALL", locale);
    writeEnv("TZ", timeZone);
    ::tzset();
}

LocaleGuard::~LocaleGuard()
{
    writeEnv("LANG", m_lang);
    writeEnv("LC_ALL", m_lcAll);
    writeEnv("TZ", m_tz);
    ::tzset();
}

} // namespace korvane::test
