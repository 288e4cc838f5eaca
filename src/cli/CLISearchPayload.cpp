#include "cli/CLISearchPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"

#include <algorithm>

namespace korvane {

namespace {

std::string filterSuffix(const std::map<std::string, std::string>& filters, std::int64_t scanned)
{
    if (filters.empty()) {
        return {};
    }
    auto lines = CLICommands::filterLines(filters);
    std::sort(lines.begin(), lines.end());
    return " \xE2\x80\x94 " + CLICommands::terminalLine(CLICommands::joined(lines, ", ")) + ", from " +
           std::to_string(scanned) + " scanned";
}

} // namespace

std::vector<std::string> CLICommands::filterLines(const std::map<std::string, std::string>& filters)
{
    std::vector<std::string> lines;
    for (const auto& [key, value] : filters) {
        lines.push_back(key + " " + value);
    }
    return lines;
}

nlohmann::json CLISearchPayload::Query::toJson() const
{
    return {{"term", term},       {"platform", platform}, {"country", country}, {"limit", limit},
            {"scanned", scanned}, {"sort", sort},         {"filters", filters}};
}

nlohmann::json CLISearchPayload::toJson() const
{
    return {{"query", query.toJson()}, {"count", count}, {"results", CLICommands::jsonArray(results)}};
}

std::string CLISearchPayload::text(const std::vector<ITunesApp>& apps, const std::string& term,
                                   const std::string& platform, const std::string& country, std::int64_t scanned,
                                   const std::map<std::string, std::string>& filters)
{
    const std::string where = "\"" + CLICommands::terminalLine(term) + "\" (" + platform + ", " + country + ")" +
                              filterSuffix(filters, scanned);
    if (apps.empty()) {
        return "No results for " + where + ".";
    }
    std::vector<std::string> lines = {
        std::to_string(apps.size()) + " result" + (apps.size() == 1 ? "" : "s") + " for " + where, ""};
    for (const auto& app : apps) {
        lines.push_back(CLIAppSummary::textLine(app));
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
