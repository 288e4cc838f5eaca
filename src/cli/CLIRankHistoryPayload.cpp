#include "cli/CLIRankHistoryPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"

#include <nlohmann/json.hpp>

namespace korvane {

namespace {

constexpr std::size_t kDailyLines = 14;
constexpr std::size_t kObservedLines = 10;

std::string pointLine(const std::string& date, std::int64_t rank)
{
    return "  " + date + "  #" + std::to_string(rank);
}

template <class Point>
std::vector<Point> lastPoints(const std::vector<Point>& points, std::size_t count)
{
    const std::size_t skip = points.size() > count ? points.size() - count : 0;
    return std::vector<Point>(points.begin() + static_cast<std::ptrdiff_t>(skip), points.end());
}

} // namespace

nlohmann::json CLIRankPoint::toJson() const
{
    return {{"date", date}, {"rank", rank}};
}

nlohmann::json CLIRankHistoryPayload::Daily::toJson() const
{
    nlohmann::json object = {{"chart", chart},
                             {"platform", platform},
                             {"recordedDays", recordedDays},
                             {"recordedFrom", recordedFrom},
                             {"daysPlaced", daysPlaced},
                             {"points", CLICommands::jsonArray(points)}};
    CLICommands::setIfPresent(object, "best", best);
    if (latest) {
        object["latest"] = latest->toJson();
    }
    return object;
}

nlohmann::json CLIRankHistoryPayload::Observed::toJson() const
{
    nlohmann::json object = {{"chart", chart}, {"points", CLICommands::jsonArray(points)}};
    CLICommands::setIfPresent(object, "genre", genre);
    return object;
}

nlohmann::json CLIRankHistoryPayload::toJson() const
{
    nlohmann::json object = {{"trackId", trackId},
                             {"country", country},
                             {"depth", depth},
                             {"recordedCharts", recordedCharts},
                             {"daily", CLICommands::jsonArray(daily)},
                             {"observed", CLICommands::jsonArray(observed)}};
    CLICommands::setIfPresent(object, "name", name);
    CLICommands::setIfPresent(object, "recordedFrom", recordedFrom);
    return object;
}

std::string CLIRankHistoryPayload::text() const
{
    const std::string id = std::to_string(trackId);
    std::vector<std::string> lines = {name ? CLICommands::terminalLine(*name) + " (" + id + ")" : id};
    for (const auto& entry : daily) {
        lines.emplace_back();
        std::string heading = entry.platform + " " + entry.chart + ", " + country + ": in the top " +
                              std::to_string(depth) + " on " + std::to_string(entry.daysPlaced) + " of " +
                              std::to_string(entry.recordedDays) + " recorded days";
        if (entry.best) {
            heading += ", best #" + std::to_string(*entry.best);
        }
        lines.push_back(CLICommands::terminalLine(heading));
        for (const auto& point : lastPoints(entry.points, kDailyLines)) {
            lines.push_back(pointLine(point.date, point.rank));
        }
        if (entry.points.size() > kDailyLines) {
            lines.push_back("  (" + std::to_string(entry.points.size() - kDailyLines) + " earlier days in --json)");
        }
    }
    for (const auto& entry : observed) {
        lines.emplace_back();
        lines.push_back(CLICommands::terminalLine(entry.chart + (entry.genre ? " in " + *entry.genre : "") +
                                                  ", seen when the app page was opened:"));
        for (const auto& point : lastPoints(entry.points, kObservedLines)) {
            lines.push_back(pointLine(point.date.substr(0, 10), point.rank));
        }
    }
    if (daily.empty() && observed.empty()) {
        if (!chartsWithoutRank.empty()) {
            lines.push_back(CLICommands::terminalLine(
                "Never in the top " + std::to_string(depth) + " of " + CLICommands::joined(chartsWithoutRank, ", ") +
                " (" + country + ") since " + chartsWithoutRankFrom.value_or("recording began") + "."));
        } else if (!recordedCharts.empty() && platform) {
            lines.push_back(CLICommands::terminalLine("Korvane has not recorded any " + *platform + " charts for the " +
                                                      country + " storefront yet."));
        } else {
            lines.push_back("Korvane has not recorded any charts for the " + country + " storefront yet.");
        }
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
