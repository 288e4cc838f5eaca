/*
 * Presents one app's details for the command line in two forms. toJson() builds an object from the
 * detail's own fields, while text() lays out labelled lines and also draws on the ITunesApp and
 * the purchases passed to it. In the text an optional value that is missing loses its line, but
 * price and rating always have one, worded as unknown where need be.
 */
#include "cli/CLIAppDetail.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "models/ByteCountFormatter.h"
#include "models/UserLocale.h"

namespace korvane {

CLIVersionEntry::CLIVersionEntry(const VersionEntry& entry)
    : version(entry.version)
    , releaseDate(CLICommands::timestampText(entry.releaseDate))
    , releaseNotes(entry.releaseNotes)
{}

nlohmann::json CLIVersionEntry::toJson() const
{
    nlohmann::json object = {{"version", version}};
    CLICommands::setIfPresent(object, "releaseDate", releaseDate);
    CLICommands::setIfPresent(object, "releaseNotes", releaseNotes);
    return object;
}

CLIAppDetail::CLIAppDetail(CLIAppSummary summary, std::string storefront, std::string platformWord)
    : app(std::move(summary))
    , country(std::move(storefront))
    , platform(std::move(platformWord))
{}

nlohmann::json CLIAppDetail::toJson() const
{
    nlohmann::json object = {{"app", app.toJson()}, {"country", country}, {"platform", platform}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "description", description);
    setIfPresent(object, "releaseNotes", releaseNotes);
    setIfPresent(object, "architecture", architecture);
    setIfPresent(object, "requirements", requirements);
    setIfPresent(object, "deviceFamilies", deviceFamilies);
    setIfPresent(object, "editorialBadge", editorialBadge);
    setIfPresent(object, "tagline", tagline);
    setIfPresent(object, "chartPosition", chartPosition);
    setIfPresent(object, "ratingHistogram", ratingHistogram);
    setIfPresent(object, "inAppPurchases", inAppPurchases);
    // A list that is present but empty still gets its key; only a missing one leaves the key out.
    if (recentVersions) {
        object["recentVersions"] = CLICommands::jsonArray(*recentVersions);
    }
    return object;
}

namespace {

// The column where values begin. "Architecture", the longest label, has 12 characters, which
// leaves two spaces; a label of 14 or more would touch its value.
constexpr std::size_t kLabelWidth = 14;
// Limits the lines, not the count in the heading: 30 purchases give "In-app purchases (30):" and
// the first 12 of them.
constexpr std::size_t kListedPurchases = 12;

void addLine(std::vector<std::string>& lines, std::string_view label, const std::optional<std::string>& value)
{
    // Only a missing value drops the line; an empty string still prints its label.
    if (value) {
        lines.push_back(CLICommands::padCell(label, kLabelWidth) + CLICommands::terminalLine(*value));
    }
}

// The price rule of every list: the store's own text, unless it is empty, then the price itself.
std::string priceLine(const CLIAppSummary& app)
{
    // Tested first, so a price marked unknown is never shown, even when a text or an amount is
    // there.
    if (app.priceUnknown) {
        return "unknown";
    }
    if (app.formattedPrice && !app.formattedPrice->empty()) {
        return *app.formattedPrice;
    }
    if (app.free) {
        return "Free";
    }
    // An amount without its currency cannot be written as a price and falls through to "unknown".
    if (app.price && app.currency) {
        return UserLocale::currencyText(*app.price, *app.currency);
    }
    return "unknown";
}

std::string ratingLine(const CLIAppSummary& app, bool detailsKnown)
{
    // Needs both the average and the count. Without them, detailsKnown decides between an app that
    // has no ratings and one whose ratings were not learned. With 4.5 and 12 the line reads "4.5
    // from 12 ratings".
    if (!app.rating || !app.ratingCount) {
        return detailsKnown ? "none yet" : "not known";
    }
    return CLICommands::oneDecimalText(*app.rating) + " from " + CLICommands::groupedIntegerText(*app.ratingCount) +
           " ratings";
}

std::optional<std::string> minimumOSLine(const CLIAppDetail& detail)
{
    if (!detail.app.minimumOS) {
        return std::nullopt;
    }
    // A platform word other than these three gets the bare version number, with no system name
    // before it.
    const std::string prefix = detail.platform == "mac"                                   ? "macOS "
                               : detail.platform == "iphone" || detail.platform == "ipad" ? "iOS "
                                                                                          : "";
    return prefix + *detail.app.minimumOS;
}

std::string purchaseLine(const InAppPurchase& purchase)
{
    std::string line = "  " + CLICommands::truncatedLine(purchase.name, 40, 39);
    if (purchase.priceFormatted) {
        line += "  " + CLICommands::terminalLine(*purchase.priceFormatted);
    }
    if (const auto billing = purchase.billingText()) {
        const std::string description = CLICommands::terminalLine(*billing);
        // Billing words that start with "per" follow the price directly, others after a slash:
        // "$4.99 per month", but "$4.99 / 1 month".
        line += (description.starts_with("per") ? " " : " / ") + description;
    }
    if (const auto yearly = purchase.yearlyPriceText()) {
        line += "  (" + *yearly + ")";
    }
    return line;
}

} // namespace

// The lines come from the detail, except for the two dates, which are read from the app, and the
// purchases, which come from the list given here rather than from the detail's own inAppPurchases.
std::string CLIAppDetail::text(const CLIAppDetail& detail, const ITunesApp& app,
                               const std::vector<InAppPurchase>& purchases)
{
    using CLICommands::terminalLine;
    std::vector<std::string> lines = {terminalLine(detail.app.name)};
    if (detail.app.seller) {
        lines.push_back(terminalLine(*detail.app.seller));
    }
    lines.emplace_back();
    addLine(lines, "Track ID", std::to_string(detail.app.trackId));
    addLine(lines, "Bundle ID", detail.app.bundleId);
    addLine(lines, "Store", detail.platform + ", " + detail.country);
    addLine(lines, "Price", priceLine(detail.app));
    addLine(lines, "Rating", ratingLine(detail.app, detail.detailsKnown));
    addLine(lines, "Category", detail.app.genre);
    addLine(lines, "Version", detail.app.version);
    // The dates are tested here because dateText() takes a date that exists; addLine() could only
    // skip a text that is missing.
    if (app.currentVersionReleaseDate) {
        addLine(lines, "Updated", dateText(*app.currentVersionReleaseDate));
    }
    if (app.releaseDate) {
        addLine(lines, "Released", dateText(*app.releaseDate));
    }
    addLine(lines, "Minimum OS", minimumOSLine(detail));
    if (detail.app.sizeBytes) {
        addLine(lines, "Size", fileByteCountText(*detail.app.sizeBytes));
    }
    addLine(lines, "Architecture", detail.architecture);
    addLine(lines, "Apple badge", detail.editorialBadge);
    addLine(lines, "Chart", detail.chartPosition);
    addLine(lines, "Store page", detail.app.storeURL);
    if (!purchases.empty()) {
        lines.emplace_back();
        lines.push_back("In-app purchases (" + std::to_string(purchases.size()) + "):");
        for (std::size_t i = 0; i < purchases.size() && i < kListedPurchases; ++i) {
            lines.push_back(purchaseLine(purchases[i]));
        }
    }
    return CLICommands::joined(lines);
}

std::string CLIAppDetail::dateText(Date date)
{
    // The zone is read from TZ on every call, like the rest of the command line's local days.
    std::string text = UserLocale::abbreviatedDate(date);
    // An empty result means the user's locale gave no date text, and the plain day text stands in
    // so that the line keeps a value.
    return text.empty() ? CLICommands::dayText(date) : text;
}

} // namespace korvane
