/*
 * Compares the apps of one storefront by what each costs in its first year. The Entry methods pick
 * the cheapest subscription and the one-time unlock from the purchases, and firstYearCost chooses
 * between them and the app's own price. The JSON payload and the text listing both draw on these
 * methods, so the two agree on the figures. A cost that can't be told is left out of the JSON and
 * written as "unknown" in the text.
 */
#include "cli/CLIComparison.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "models/StorePrice.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

constexpr std::size_t kComparisonLabelWidth = 14;
constexpr std::size_t kLongestName = 44;
constexpr std::size_t kKeptNameCharacters = 43;
constexpr double kDaysPerYear = 365.25;
// How many days a period may differ from 365.25 and still pass for a year.
constexpr double kYearTolerance = 5;

// An average without a count above zero is not shown, in the JSON or in the text.
bool hasRating(const ITunesApp& app)
{
    return app.userRatingCount && *app.userRatingCount > 0 && app.averageUserRating;
}

std::string comparisonLine(std::string_view label, const std::string& value)
{
    return "  " + CLICommands::padCell(label, kComparisonLabelWidth) + value;
}

nlohmann::json rowOf(const CLIComparison::Entry& entry)
{
    const ITunesApp& app = entry.app;
    nlohmann::json row = {
        {"trackId", app.trackId}, {"name", app.trackName}, {"purchasesChecked", entry.purchasesChecked}};
    // The artist name stands in when there is no seller name.
    CLICommands::setIfPresent(row, "seller", app.sellerName ? app.sellerName : app.artistName);
    CLICommands::setIfPresent(row, "price", app.price);
    CLICommands::setIfPresent(row, "formattedPrice", app.formattedPrice);
    if (hasRating(app)) {
        row["rating"] = *app.averageUserRating;
        row["ratingCount"] = *app.userRatingCount;
    }
    if (const auto subscription = entry.cheapestSubscription()) {
        row["subscription"] = CLIPurchase(*subscription).toJson();
    }
    if (const auto unlock = entry.oneTimeUnlock()) {
        row["oneTimeUnlock"] = CLIPurchase(*unlock).toJson();
    }
    CLICommands::setIfPresent(row, "firstYearCost", entry.firstYearCost());
    CLICommands::setIfPresent(row, "error", entry.error);
    return row;
}

// Takes only a subscription that has a yearly price, as cheapestSubscription returns. The period
// and the yearly price are dereferenced unchecked, so any other purchase would be undefined
// behaviour.
std::string subscriptionText(const InAppPurchase& subscription)
{
    const auto period = InAppPurchase::parsePeriod(subscription.recurringPeriod.value_or(""));
    std::string text = CLICommands::terminalLine(subscription.priceFormatted.value_or("?")) + " " +
                       InAppPurchase::periodDescription(*period);
    // The yearly figure is added only where the period is not already about a year. A period of
    // 365 days is 0.25 off and gets none; one of 30 days is 335.25 off and gets "= …/year".
    if (std::fabs(period->totalDays() - kDaysPerYear) >= kYearTolerance) {
        text += " = " + CLICommands::formatPrice(*subscription.yearlyPrice(), subscription.currencyCode) + "/year";
    }
    return text;
}

std::string firstYearText(const CLIComparison::Entry& entry)
{
    if (const auto cost = entry.firstYearCost()) {
        return CLICommands::formatPrice(*cost, entry.app.currency);
    }
    // Tells a failed request apart from purchases that were never read, and both from purchases
    // that were read but give no figure.
    if (entry.error) {
        return "unknown \xE2\x80\x94 the in-app purchases could not be asked";
    }
    return entry.purchasesChecked ? "unknown" : "unknown \xE2\x80\x94 the in-app purchases were not read";
}

void appendEntryLines(std::vector<std::string>& lines, const CLIComparison::Entry& entry)
{
    const ITunesApp& app = entry.app;
    lines.push_back(CLICommands::truncatedLine(app.trackName, kLongestName, kKeptNameCharacters));
    lines.push_back(comparisonLine("Price", CLICommands::terminalLine(app.priceText())));
    if (hasRating(app)) {
        lines.push_back(comparisonLine("Rating", CLICommands::oneDecimalText(*app.averageUserRating) + " (" +
                                                     CLICommands::groupedIntegerText(*app.userRatingCount) + ")"));
    }
    if (const auto subscription = entry.cheapestSubscription()) {
        lines.push_back(comparisonLine("Subscription", subscriptionText(*subscription)));
    }
    if (const auto unlock = entry.oneTimeUnlock()) {
        lines.push_back(
            comparisonLine("One-time", CLICommands::terminalLine(unlock->name) + ": " +
                                           CLICommands::terminalLine(unlock->priceFormatted.value_or("?"))));
    }
    lines.push_back(comparisonLine("First year", firstYearText(entry)));
    // The empty line separates this app from the next one; text() removes it at the end of the
    // listing.
    lines.emplace_back();
}

} // namespace

std::optional<InAppPurchase> CLIComparison::Entry::cheapestSubscription() const
{
    std::optional<InAppPurchase> cheapest;
    std::optional<double> lowest;
    for (const auto& purchase : purchases) {
        // yearlyPrice is there only for a priced subscription with a readable period of some length.
        const auto yearly = purchase.yearlyPrice();
        // The strict comparison keeps the earlier of two equal prices: with yearly prices of 30,
        // 20 and 20 the second purchase is chosen.
        if (yearly && (!lowest || *yearly < *lowest)) {
            cheapest = purchase;
            lowest = yearly;
        }
    }
    return cheapest;
}

std::optional<InAppPurchase> CLIComparison::Entry::oneTimeUnlock() const
{
    // Takes the first match in list order, whatever it costs and even if it has no price.
    for (const auto& purchase : purchases) {
        if (!purchase.isSubscription) {
            return purchase;
        }
    }
    return std::nullopt;
}

// The order of the tests decides the result. An app sold for 4.99 costs 4.99 even if it also has
// subscriptions. A free app with a subscription of 24 a year and an unlock at 10 costs 24, as the
// subscription is asked first.
std::optional<double> CLIComparison::Entry::firstYearCost() const
{
    if (StorePrice::isUnknown(app.price, app.formattedPrice)) {
        return std::nullopt;
    }
    if (app.price.value_or(0) > 0) {
        return app.price;
    }
    // From here on the answer depends on the purchases, so an unread list must give no value; it
    // would otherwise look like an app with nothing to sell.
    if (!purchasesChecked) {
        return std::nullopt;
    }
    if (const auto subscription = cheapestSubscription()) {
        return subscription->yearlyPrice();
    }
    if (const auto unlock = oneTimeUnlock(); unlock && unlock->price) {
        return unlock->price;
    }
    // The app is marked as selling something, but no purchase gave a price, so 0 would be
    // misleading.
    if (app.hasInAppPurchases == true) {
        return std::nullopt;
    }
    return 0.0;
}

nlohmann::json CLIComparison::makePayload() const
{
    auto apps = nlohmann::json::array();
    for (const auto& entry : entries) {
        apps.push_back(rowOf(entry));
    }
    // "count" covers the apps that were found; the ids in "missing" are not part of it.
    return {{"country", country}, {"count", entries.size()}, {"apps", std::move(apps)}, {"missing", missing}};
}

std::string CLIComparison::text() const
{
    std::vector<std::string> lines = {"Comparing " + std::to_string(entries.size()) + " apps (" + country + ")", ""};
    for (const auto& entry : entries) {
        appendEntryLines(lines, entry);
    }
    if (!missing.empty()) {
        std::vector<std::string> ids;
        for (const auto id : missing) {
            ids.push_back(std::to_string(id));
        }
        lines.push_back("Not found in this storefront: " + CLICommands::joined(ids, ", "));
    }
    // Drops the blank line left by the last entry. With no entries and nothing missing, the one
    // under the heading goes as well.
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
