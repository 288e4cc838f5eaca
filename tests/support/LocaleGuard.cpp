/*
 * Holds one ScopedEnv for each locale variable and for TZ as long as the guard lives. The
 * constructors differ only in the values they hand to pinned, where nullopt clears a variable.
 */
#include "support/LocaleGuard.h"

#include "support/TempXdg.h"

namespace korvane::test {

namespace {

std::vector<std::unique_ptr<ScopedEnv>>
pinned(const std::vector<std::pair<const char*, std::optional<std::string>>>& values)
{
    std::vector<std::unique_ptr<ScopedEnv>> scopes;
    for (const auto& [name, value] : values) {
        scopes.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    return scopes;
}

} // namespace

LocaleGuard::LocaleGuard(const std::string& locale, const std::string& timeZone)
    : m_pinned(pinned({{"LANG", locale},
                       {"LC_ALL", locale},
                       {"LC_TIME", std::nullopt},
                       {"LC_NUMERIC", std::nullopt},
                       {"LC_MONETARY", std::nullopt},
                       {"LC_PAPER", std::nullopt},
                       {"TZ", timeZone}}))
{}

LocaleGuard::LocaleGuard(const RegionSettings& settings, const std::string& timeZone)
    : m_pinned([&] {
        // LC_ALL outranks the single categories, so it is cleared when formats are given:
        // "en_US.UTF-8" with "de_DE.UTF-8" leaves LC_ALL unset and the four categories German.
        const bool apart = !settings.formats.empty();
        const std::optional<std::string> formats = apart ? std::optional(settings.formats) : std::nullopt;
        return pinned({{"LANG", settings.lang},
                       {"LC_ALL", apart ? std::nullopt : std::optional(settings.lang)},
                       {"LC_TIME", formats},
                       {"LC_NUMERIC", formats},
                       {"LC_MONETARY", formats},
                       {"LC_PAPER", formats},
                       {"TZ", timeZone}});
    }())
{}

// Defined here because deleting a ScopedEnv needs its full type, which the header only declares.
LocaleGuard::~LocaleGuard() = default;

} // namespace korvane::test
