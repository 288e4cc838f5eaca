#pragma once

#include <optional>
#include <string>

namespace korvane::test {

/// Pins the user's locale (LANG, LC_ALL) and time zone (TZ) for a scope, so results that depend on
/// them do not depend on the machine. The previous values are restored afterwards.
class LocaleGuard
{
public:
    explicit LocaleGuard(const std::string& locale = "en_US.UTF-8", const std::string& timeZone = "UTC");
    ~LocaleGuard();
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    std::optional<std::string> m_lang;
    std::optional<std::string> m_lcAll;
    std::optional<std::string> m_tz;
};

} // namespace korvane::test
