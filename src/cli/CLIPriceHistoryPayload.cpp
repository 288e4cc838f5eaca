#include "cli/CLIPriceHistoryPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "models/PriceChange.h"

#include <cmath>

namespace korvane {

namespace {

constexpr std::size_t kHistoryLabelWidth = 14;
constexpr std::size_t kListedPoints = 20;

std::string historyLine(std::string_view label, const std::string& value)
{
    return CLICommands::padCell(label, kHistoryLabelWidth) + value;
}

std::string lastChangeLine(const CLIPriceFeed::History& history)
{
    const double previous = history.points[history.points.size() - 2].price;
    const double newest = history.points.back().price;
    const std::string direction = previous > newest ? "down" : "up";
    return historyLine("Last change", direction + " " +
                                          CLICommands::wholePercentText(
                                              std::fabs(PriceChange::percent(previous, newest, 0).value_or(0))) +
                                          "% from " + CLICommands::formatPrice(previous, history.currency));
}

} // namespace

nlohmann::json CLIPriceHistoryPayload::Point::toJson() const
{
    return {{"date", date}, {"price", price}};
}

CLIPriceHistoryPayload::CLIPriceHistoryPayload(const CLIPriceFeed::History& history, std::string storefront)
    : trackId(history.trackId)
    , name(history.name)
    , seller(history.seller)
    , country(std::move(storefront))
    , currency(history.currency)
    , lowestRecorded(history.lowestRecorded())
    , highestRecorded(history.highestRecorded())
    , lastChange(history.lastChange())
    , lastChangePercent(history.lastChangePercent())
{
    if (!history.points.empty()) {
        currentPrice = history.points.back().price;
        recordedFrom = history.points.front().day;
    }
    if (history.points.size() >= 2) {
        previousPrice = history.points[history.points.size() - 2].price;
    }
    if (history.generatedAt) {
        generatedAt = CLICommands::timestampText(*history.generatedAt);
    }
    for (const auto& point : history.points) {
        points.push_back({point.day, point.price});
    }
}

nlohmann::json CLIPriceHistoryPayload::toJson() const
{
    nlohmann::json object = {{"trackId", trackId}, {"country", country}, {"points", CLICommands::jsonArray(points)}};
    CLICommands::setIfPresent(object, "name", name);
    CLICommands::setIfPresent(object, "seller", seller);
    CLICommands::setIfPresent(object, "currency", currency);
    CLICommands::setIfPresent(object, "currentPrice", currentPrice);
    CLICommands::setIfPresent(object, "previousPrice", previousPrice);
    CLICommands::setIfPresent(object, "lowestRecorded", lowestRecorded);
    CLICommands::setIfPresent(object, "highestRecorded", highestRecorded);
    CLICommands::setIfPresent(object, "lastChange", lastChange);
    CLICommands::setIfPresent(object, "lastChangePercent", lastChangePercent);
    CLICommands::setIfPresent(object, "recordedFrom", recordedFrom);
    CLICommands::setIfPresent(object, "generatedAt", generatedAt);
    return object;
}

std::string CLIPriceHistoryPayload::text(const CLIPriceFeed::History& history, const std::string& country)
{
    using CLICommands::formatPrice;
    const auto& points = history.points;
    std::vector<std::string> lines;
    lines.push_back(history.name ? CLICommands::terminalLine(*history.name) : std::to_string(history.trackId));
    if (history.seller) {
        lines.push_back(CLICommands::terminalLine(*history.seller));
    }
    lines.emplace_back();
    lines.push_back(historyLine("Storefront", country));
    if (!points.empty()) {
        lines.push_back(historyLine("Now", formatPrice(points.back().price, history.currency)));
        lines.push_back(historyLine("Recorded", formatPrice(*history.lowestRecorded(), history.currency) + " to " +
                                                    formatPrice(*history.highestRecorded(), history.currency)));
    }
    if (history.lastChangePercent()) {
        lines.push_back(lastChangeLine(history));
    }
    lines.emplace_back();
    lines.push_back(std::to_string(points.size()) + " recorded price" + (points.size() == 1 ? "" : "s") + ":");
    const std::size_t first = points.size() > kListedPoints ? points.size() - kListedPoints : 0;
    for (std::size_t i = first; i < points.size(); ++i) {
        lines.push_back("  " + CLICommands::terminalLine(points[i].day) + "   " +
                        formatPrice(points[i].price, history.currency));
    }
    if (first > 0) {
        lines.push_back("  \xE2\x80\xA6 " + std::to_string(first) + " earlier, in --json");
    }
    if (!points.empty()) {
        lines.emplace_back();
        lines.push_back("Tracked since " + CLICommands::terminalLine(points.front().day) + ".");
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
