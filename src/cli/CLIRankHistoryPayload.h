#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One placed day ("yyyy-MM-dd") or one noted rank (a timestamp).
struct CLIRankPoint
{
    std::string date;
    std::int64_t rank = 0;

    nlohmann::json toJson() const;
};

/// The answer of `rank-history`.
struct CLIRankHistoryPayload
{
    /// The positions a recorded snapshot holds.
    static constexpr int kDepth = 50;

    /// One recorded chart in which the app placed at least once.
    struct Daily
    {
        std::string chart;
        std::string platform;
        std::int64_t recordedDays = 0;
        std::string recordedFrom;
        std::int64_t daysPlaced = 0;
        std::optional<std::int64_t> best;
        std::optional<CLIRankPoint> latest;
        std::vector<CLIRankPoint> points;

        nlohmann::json toJson() const;
    };

    /// The ranks noted for one chart and category when the app's page was opened.
    struct Observed
    {
        std::string chart;
        std::optional<std::string> genre;
        std::vector<CLIRankPoint> points;

        nlohmann::json toJson() const;
    };

    std::int64_t trackId = 0;
    std::optional<std::string> name;
    std::string country;
    int depth = kDepth;
    std::vector<std::string> recordedCharts;
    /// The recorded charts of the asked platform (all when none is asked) that never held the app, as
    /// recordedCharts names them; the text names them, the JSON does not.
    std::vector<std::string> chartsWithoutRank;
    /// The first recorded day of the charts in chartsWithoutRank; the text only.
    std::optional<std::string> chartsWithoutRankFrom;
    /// The platform asked for, when one is.
    std::optional<std::string> platform;
    std::optional<std::string> recordedFrom;
    std::vector<Daily> daily;
    std::vector<Observed> observed;

    nlohmann::json toJson() const;

    std::string text() const;
};

} // namespace korvane
