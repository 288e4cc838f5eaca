#include "cli/CLIWatchedApp.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "cli/CLIListPayload.h"
#include "cli/CLILocalStore.h"
#include "cli/CLIOptions.h"
#include "cli/CLIPurchaseHistoryCommand.h"
#include "models/StorePrice.h"
#include "models/UserLocale.h"

#include <cmath>

namespace korvane {

namespace {

constexpr std::string_view kWatchlistQuery = "SELECT ZTRACKID, ZNAME, ZSELLERNAME, ZCOUNTRY, ZPLATFORMRAW, ZCURRENCY,\n"
                                             "       ZPRICEWHENADDED, ZCURRENTPRICE, ZFORMATTEDPRICE, ZTARGETPRICE,\n"
                                             "       ZALERTONANYDROP, ZALERTONFREE, ZALERTONNEWVERSION,\n"
                                             "       ZADDEDAT, ZLASTCHECKEDAT, ZISUNAVAILABLE\n"
                                             "FROM ZWATCHEDAPP ORDER BY ZADDEDAT DESC";

std::optional<CLIWatchedApp> readWatchedApp(const CLILocalStore::Statement& row)
{
    const auto trackId = row.integer(0);
    auto name = row.text(1);
    if (!trackId || !name) {
        return std::nullopt;
    }
    CLIWatchedApp entry;
    entry.trackId = *trackId;
    entry.name = std::move(*name);
    entry.seller = row.text(2);
    entry.country = row.text(3).value_or("us");
    entry.platform = row.text(4);
    entry.currency = row.text(5);
    entry.priceWhenAdded = row.real(6);
    entry.currentPrice = row.real(7);
    entry.formattedPrice = row.text(8);
    if (!entry.currency && entry.formattedPrice == StorePrice::kUnknownText) {
        // Made while the store's price could not be read: the stored amounts are no price.
        entry.priceWhenAdded.reset();
        entry.currentPrice.reset();
        entry.formattedPrice.reset();
    }
    entry.targetPrice = row.real(9);
    entry.alertOnAnyDrop = row.boolean(10);
    entry.alertOnFree = row.boolean(11);
    entry.alertOnNewVersion = row.boolean(12);
    entry.addedAt = CLICommands::timestampText(row.date(13));
    entry.lastCheckedAt = CLICommands::timestampText(row.date(14));
    entry.unavailable = row.boolean(15);
    return entry;
}

// Every row is counted for the total, but only the listed ones are kept: agents run this in loops
// on long watchlists.
CLIListPayload<CLIWatchedApp> readWatchedApps(const CLILocalStore& store, std::int64_t limit)
{
    auto statement = store.prepare(kWatchlistQuery);
    CLIListPayload<CLIWatchedApp> payload;
    while (statement.step()) {
        if (payload.total >= limit) {
            payload.total += statement.isNull(0) || statement.isNull(1) ? 0 : 1;
        } else if (auto entry = readWatchedApp(statement)) {
            payload.items.push_back(std::move(*entry));
            ++payload.total;
        }
    }
    payload.count = static_cast<std::int64_t>(payload.items.size());
    return payload;
}

void addPurchaseCounts(const CLILocalStore& store, std::vector<CLIWatchedApp>& entries)
{
    std::vector<std::int64_t> trackIds;
    for (const auto& entry : entries) {
        trackIds.push_back(entry.trackId);
    }
    const auto counts = CLICommands::purchaseCounts(store, trackIds);
    for (auto& entry : entries) {
        const auto found = counts.find(std::to_string(entry.trackId) + "|" + entry.country);
        const auto pair = found == counts.end() ? CLICommands::PurchaseCounts{} : found->second;
        entry.purchasesTracked = pair.tracked;
        entry.purchasesChanged = pair.changed;
    }
}

} // namespace

nlohmann::json CLIWatchedApp::toJson() const
{
    nlohmann::json object = {{"trackId", trackId}, {"name", name}, {"country", country}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "seller", seller);
    setIfPresent(object, "platform", platform);
    setIfPresent(object, "currency", currency);
    setIfPresent(object, "priceWhenAdded", priceWhenAdded);
    setIfPresent(object, "currentPrice", currentPrice);
    setIfPresent(object, "formattedPrice", formattedPrice);
    setIfPresent(object, "targetPrice", targetPrice);
    setIfPresent(object, "alertOnAnyDrop", alertOnAnyDrop);
    setIfPresent(object, "alertOnFree", alertOnFree);
    setIfPresent(object, "alertOnNewVersion", alertOnNewVersion);
    setIfPresent(object, "addedAt", addedAt);
    setIfPresent(object, "lastCheckedAt", lastCheckedAt);
    setIfPresent(object, "unavailable", unavailable);
    setIfPresent(object, "purchasesTracked", purchasesTracked);
    setIfPresent(object, "purchasesChanged", purchasesChanged);
    if (currentPrice && priceWhenAdded) {
        // Binary fractions leave a tail (-20.000000000000004): the change reads in the currency's places.
        object["changeSinceAdded"] =
            UserLocale::roundedToCurrency(*currentPrice - *priceWhenAdded, currency.value_or(""));
    }
    return object;
}

std::string CLIWatchedApp::textLine() const
{
    using namespace CLICommands;
    const auto price = [this](double amount) {
        return formatPrice(amount, currency);
    };
    std::string line = padCell(std::to_string(trackId), 12);
    line += padCell(truncatedLine(name, 30, 29), 31);
    if (formattedPrice) {
        line += padCell(terminalLine(*formattedPrice), 11);
    } else {
        const std::string current = !currentPrice ? "\xE2\x80\x94" : *currentPrice == 0 ? "Free" : price(*currentPrice);
        line += padCell(current, 11);
    }
    const double change = currentPrice && priceWhenAdded ? *currentPrice - *priceWhenAdded : 0;
    if (change < 0) {
        line += "down " + price(std::fabs(change)) + " since added";
    } else if (change > 0) {
        line += "up " + price(change) + " since added";
    } else if (targetPrice) {
        line += "target " + price(*targetPrice);
    }
    if (unavailable.value_or(false)) {
        line += "  (no longer sold)";
    }
    if (purchasesChanged && *purchasesChanged > 0) {
        line += "  " + std::to_string(*purchasesChanged) + " in-app price" + (*purchasesChanged == 1 ? "" : "s") +
                " changed";
    }
    return line;
}

namespace CLICommands {

std::string watchlistText(const std::vector<CLIWatchedApp>& entries, std::int64_t total)
{
    if (entries.empty()) {
        return "Nothing on the watchlist yet.";
    }
    std::vector<std::string> lines = {listHeader("watching", static_cast<std::int64_t>(entries.size()), total), ""};
    for (const auto& entry : entries) {
        lines.push_back(entry.textLine());
    }
    return joined(lines);
}

CLIResult watchlist(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    rejectArguments(parsed.positional, "watchlist");
    CLILocalStore store = CLILocalStore::open();
    auto payload = readWatchedApps(store, parsed.options.limit);
    addPurchaseCounts(store, payload.items);
    store.close();
    const std::string text = parsed.options.json ? jsonOutput(payload) : watchlistText(payload.items, payload.total);
    return {text, payload.count == 0 ? 1 : 0};
}

} // namespace CLICommands

} // namespace korvane
