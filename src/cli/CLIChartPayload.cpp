/*
 * Works out how far each chart app moved since the recorded day and renders the whole answer as
 * JSON or as text. Movement is decided once, in the entry's constructor, and both renderings read
 * it from there. The text also needs the app records, because a row shows the price text and
 * rating from the record rather than from the summary.
 */
#include "cli/CLIChartPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "cli/CLISearchPayload.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

const std::string kMiddleDot = " \xC2\xB7 ";

// Turns a chart's option word into a heading: "top-free" becomes "Top Free". Only a to z are
// raised, so other bytes pass through unchanged.
std::string title(const std::string& chart)
{
    std::string out;
    bool wordStart = true;
    for (const char c : chart) {
        if (c == '-') {
            out += ' ';
            wordStart = true;
            continue;
        }
        out += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return out;
}

std::string header(const CLIChartPayload& payload)
{
    const auto& query = payload.query;
    std::string text = title(query.chart) + kMiddleDot + query.platform + kMiddleDot + query.country;
    if (query.genre) {
        text += kMiddleDot + *query.genre;
    }
    if (!query.filters.empty()) {
        auto lines = CLICommands::filterLines(query.filters);
        // Sorting the lines gives the same filters the same header text every time.
        std::sort(lines.begin(), lines.end());
        text += " \xE2\x80\x94 " + CLICommands::terminalLine(CLICommands::joined(lines, ", ")) + ", from " +
                std::to_string(query.scanned) + " ranked";
    }
    return text;
}

std::string row(const CLIChartEntry& entry, const ITunesApp& app)
{
    using namespace CLICommands;
    return padCell(std::to_string(entry.rank), 5) + padCell(CLIChartCommands::movementBadge(entry), 6) +
           padCell(std::to_string(app.trackId), 12) + padCell(truncatedLine(app.trackName, 32, 31), 33) +
           padCell(terminalLine(app.priceText()), 10) + ratingCell(app);
}

} // namespace

CLIChartEntry::CLIChartEntry(int rankValue, const ITunesApp& record,
                             const std::optional<CLIChartCommands::RecordedRanking>& previous)
    : rank(rankValue)
    , app(record)
{
    // Without a recorded day or a real rank there is nothing to compare, so all three movement
    // fields stay empty.
    if (!previous || rank < 1) {
        return;
    }
    if (const auto found = previous->ranks.find(record.trackId); found != previous->ranks.end()) {
        previousRank = found->second;
        // Smaller numbers are better places, so the current rank is subtracted from the old one: 8
        // to 5 gives 3 and "up", 5 to 8 gives -3 and "down".
        change = found->second - rank;
        movement = *change == 0 ? "same" : rank < found->second ? "up" : "down";
    } else if (rank <= previous->depth) {
        // An app counts as new only within the depth that was recorded. With a depth of 100, an
        // unlisted app now at 40 is new, but one at 150 gets no movement, since it may have stood
        // there before.
        movement = "new";
    }
}

nlohmann::json CLIChartEntry::toJson() const
{
    nlohmann::json object = {{"rank", rank}, {"app", app.toJson()}};
    CLICommands::setIfPresent(object, "previousRank", previousRank);
    CLICommands::setIfPresent(object, "movement", movement);
    CLICommands::setIfPresent(object, "change", change);
    return object;
}

nlohmann::json CLIChartPayload::Query::toJson() const
{
    nlohmann::json object = {{"chart", chart},     {"platform", platform}, {"country", country}, {"limit", limit},
                             {"scanned", scanned}, {"sort", sort},         {"filters", filters}};
    CLICommands::setIfPresent(object, "genre", genre);
    CLICommands::setIfPresent(object, "genreId", genreId);
    return object;
}

nlohmann::json CLIChartPayload::toJson() const
{
    nlohmann::json object = {{"query", query.toJson()}, {"count", count}, {"results", CLICommands::jsonArray(results)}};
    CLICommands::setIfPresent(object, "movementSince", movementSince);
    CLICommands::setIfPresent(object, "movementDepth", movementDepth);
    return object;
}

std::string CLIChartPayload::text(const CLIChartPayload& payload, const std::vector<ITunesApp>& apps)
{
    if (payload.results.empty()) {
        return header(payload) + "\n\nNothing in this chart matches.";
    }
    std::vector<std::string> lines = {header(payload)};
    if (payload.movementSince && payload.movementDepth) {
        lines.push_back("Movement since " + *payload.movementSince + ", from Korvane's daily record of the top " +
                        std::to_string(*payload.movementDepth) + ".");
    }
    lines.emplace_back();
    // Rows pair by position, and the double bound stops at the shorter list.
    for (std::size_t i = 0; i < payload.results.size() && i < apps.size(); ++i) {
        lines.push_back(row(payload.results[i], apps[i]));
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
