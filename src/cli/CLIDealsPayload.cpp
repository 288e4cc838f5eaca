/*
 * Renders price drops as JSON or as a text table under a counting header. The table is made by a
 * static function that takes the deals directly, so it can be used without building a payload.
 */
#include "cli/CLIDealsPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "models/PriceChange.h"

namespace korvane {

nlohmann::json CLIDeal::toJson() const
{
    nlohmann::json object = {
        {"trackId", trackId}, {"wasPrice", wasPrice}, {"nowPrice", nowPrice}, {"percentOff", percentOff}};
    // These fields are set one by one so that an absent value adds no key.
    CLICommands::setIfPresent(object, "name", name);
    CLICommands::setIfPresent(object, "seller", seller);
    CLICommands::setIfPresent(object, "kind", kind);
    CLICommands::setIfPresent(object, "currency", currency);
    CLICommands::setIfPresent(object, "changedOn", changedOn);
    return object;
}

std::string CLIDeal::textLine() const
{
    using namespace CLICommands;
    const std::string shownName = name ? truncatedLine(*name, 32, 31) : "\xE2\x80\x94";
    // The cells are 12, 33 and 7 wide, and the prices come last without padding. The drop goes
    // through shownDrop, which is also told whether the new price is free.
    return padCell(std::to_string(trackId), 12) + padCell(shownName, 33) +
           padCell("-" + wholePercentText(PriceChange::shownDrop(percentOff, 0, nowPrice <= 0)) + "%", 7) +
           formatPrice(wasPrice, currency) + " -> " + formatPrice(nowPrice, currency);
}

nlohmann::json CLIDealsPayload::toJson() const
{
    nlohmann::json object = {{"country", country},
                             {"minimumDropPercent", minimumDropPercent},
                             {"total", total},
                             {"count", count},
                             {"deals", CLICommands::jsonArray(deals)}};
    CLICommands::setIfPresent(object, "generatedAt", generatedAt);
    return object;
}

std::string CLIDealsPayload::text(const std::vector<CLIDeal>& deals, std::int64_t total, const std::string& country)
{
    // An empty list gives this sentence whatever `total` holds.
    if (deals.empty()) {
        return "No price drops in the " + country + " storefront's latest data.";
    }
    const auto listed = static_cast<std::int64_t>(deals.size());
    std::string header;
    // The short header is used when nothing was cut off. Five deals out of 12 give "5 of 12 price
    // drops", while a full list of one gives "1 price drop" without the "s".
    if (listed == total) {
        header = std::to_string(listed) + " price drop" + (listed == 1 ? "" : "s") + " (" + country + ")";
    } else {
        header = std::to_string(listed) + " of " + std::to_string(total) + " price drops (" + country + ")";
    }
    std::vector<std::string> lines = {header, ""};
    for (const auto& deal : deals) {
        lines.push_back(deal.textLine());
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
