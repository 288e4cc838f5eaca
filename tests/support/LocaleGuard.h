#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korvane::test {

class ScopedEnv;

/// English messages with the formats of another region, as the desktops' region settings write them:
/// LANG names the language, LC_TIME, LC_NUMERIC, LC_MONETARY and LC_PAPER the region. Without
/// `formats`, LC_ALL is `lang`, as the one-argument guard pins it.
struct RegionSettings
{
    std::string lang;
    std::string formats;
};

/// Pins the user's locale (LANG, LC_ALL and the format categories) and time zone (TZ) for a scope, so
/// results that depend on them do not depend on the machine. The previous values are restored afterwards.
/// Like `ScopedEnv`, it sets them where the program reads them, never in the process environment.
class LocaleGuard
{
public:
    /// Everything in `locale`: LC_ALL and LANG set to it, the categories cleared.
    explicit LocaleGuard(const std::string& locale = "en_US.UTF-8", const std::string& timeZone = "UTC");
    /// LANG and the format categories apart, LC_ALL cleared (everything in `lang` without `formats`).
    explicit LocaleGuard(const RegionSettings& settings, const std::string& timeZone = "UTC");
    ~LocaleGuard();
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_pinned;
};

} // namespace korvane::test
