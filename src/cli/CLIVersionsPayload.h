#pragma once

#include "cli/CLIAppDetail.h"
#include "models/MaintenanceHealth.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The answer of `versions`.
struct CLIVersionsPayload
{
    /// The most releases the catalog returns.
    static constexpr int kReleaseCap = 25;

    struct Maintenance
    {
        std::string status;
        std::string summary;
        std::optional<int> updatesLastYear;
        std::optional<int> monthsSinceUpdate;

        explicit Maintenance(const MaintenanceHealth& health);

        nlohmann::json toJson() const;
    };

    std::int64_t trackId = 0;
    std::string name;
    std::string platform;
    std::string country;
    std::int64_t total = 0;
    bool capped = false;
    Maintenance maintenance;
    std::optional<std::int64_t> daysSinceLastRelease;
    std::optional<std::int64_t> medianDaysBetweenReleases;
    std::int64_t count = 0;
    std::vector<CLIVersionEntry> versions;

    /// Figures from the releases, newest first; only the first `limit` are listed.
    CLIVersionsPayload(const ITunesApp& app, std::string platformWord, std::string storefront,
                       const std::vector<VersionEntry>& releases, const MaintenanceHealth& health, std::int64_t limit,
                       Date now = Date::now());

    nlohmann::json toJson() const;

    /// The text: name, store, the figures, then each listed release with at most 8 lines of notes.
    static std::string text(const CLIVersionsPayload& payload, const std::vector<VersionEntry>& listed);

    /// The median gap in days between neighbouring releases (newest first), rounded; nothing for
    /// fewer than two.
    static std::optional<std::int64_t> medianGapDays(const std::vector<VersionEntry>& releases);
};

} // namespace korvane
