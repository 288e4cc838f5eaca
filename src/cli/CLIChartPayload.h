#pragma once

#include "cli/CLIAppSummary.h"
#include "cli/CLIChartCommands.h"

#include <map>

namespace korvane {

/// One app of a chart answer with the store's rank and its movement.
struct CLIChartEntry
{
    int rank = 0;
    std::optional<int> previousRank;
    /// "up", "down", "same" or "new".
    std::optional<std::string> movement;
    /// Previous position minus current position: positive moved up.
    std::optional<int> change;
    CLIAppSummary app;

    CLIChartEntry(int rank, const ITunesApp& app, const std::optional<CLIChartCommands::RecordedRanking>& previous);

    nlohmann::json toJson() const;
};

/// The answer of `charts`.
struct CLIChartPayload
{
    struct Query
    {
        std::string chart;
        std::string platform;
        std::string country;
        std::optional<std::string> genre;
        std::optional<int> genreId;
        std::int64_t limit = 25;
        std::int64_t scanned = 0;
        std::string sort;
        std::map<std::string, std::string> filters;

        nlohmann::json toJson() const;
    };

    Query query;
    std::optional<std::string> movementSince;
    std::optional<int> movementDepth;
    std::int64_t count = 0;
    std::vector<CLIChartEntry> results;

    nlohmann::json toJson() const;

    /// The header, the movement line and one row per entry, paired with the listed apps in order.
    static std::string text(const CLIChartPayload& payload, const std::vector<ITunesApp>& apps);
};

} // namespace korvane
