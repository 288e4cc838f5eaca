#include "services/AppReportExporter.h"

#include "models/FileNames.h"
#include "models/RecordRules.h"
#include "models/UserLocale.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <charconv>

namespace korvane::AppReportExporter {

namespace {

struct FormatRow
{
    Format format;
    const char* raw;
    const char* label;
    const char* extension;
};

constexpr std::array<FormatRow, 4> kFormats = {{
    {Format::markdown, "markdown", "Markdown (.md)", "md"},
    {Format::html, "html", "Web Page (.html)", "html"},
    {Format::json, "json", "JSON (.json)", "json"},
    {Format::pdf, "pdf", "PDF (.pdf)", "pdf"},
}};

const FormatRow& rowOf(Format format)
{
    return kFormats[static_cast<std::size_t>(format)];
}

/// A number with exactly `digits` fraction digits and a full stop, whatever the locale.
std::string fixedText(double value, int digits)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

std::optional<std::string> deviceName(const std::string& family)
{
    const std::string lowered = AsciiText::lowered(family);
    static constexpr std::array<std::pair<const char*, const char*>, 6> kNames = {{
        {"mac", "Mac"},
        {"iphone", "iPhone"},
        {"ipad", "iPad"},
        {"tvos", "tvOS"},
        {"watch", "Apple Watch"},
        {"ipod", "iPod touch"},
    }};
    for (const auto& [key, name] : kNames) {
        if (lowered == key) {
            return name;
        }
    }
    return std::nullopt;
}

std::string ratingText(const Input& input)
{
    const ITunesApp& app = input.app;
    if (const PartFailure* failure = failureOf(input, Part::rating)) {
        return failedPartText(*failure);
    }
    if (!app.averageUserRating || !app.userRatingCount || *app.userRatingCount < 1) {
        return "No ratings";
    }
    return fixedText(*app.averageUserRating, 1) + " out of 5 (" +
           UserLocale::numberText(static_cast<double>(*app.userRatingCount), 0) + " ratings)";
}

struct PartRow
{
    Part part;
    const char* name;
    const char* key;
};

constexpr std::array<PartRow, 7> kParts = {{
    {Part::rating, "Ratings", "rating"},
    {Part::details, "App Details", "details"},
    {Part::purchaseDetails, "In-App Purchase Details", "inAppPurchaseDetails"},
    {Part::inAppPurchases, "In-App Purchases", "inAppPurchases"},
    {Part::priceHistory, "Price History", "priceHistory"},
    {Part::versionHistory, "Version History", "versionHistory"},
    {Part::reviews, "Reviews", "reviews"},
}};

std::string languagesText(const std::vector<std::string>& codes)
{
    if (codes.size() >= 7) {
        return std::to_string(codes.size()) + " languages";
    }
    return RecordRules::joined(codes, ", ");
}

std::string purchasesText(bool hasPurchases, std::optional<bool> hasSubscription)
{
    if (!hasPurchases) {
        return "No";
    }
    return hasSubscription.value_or(false) ? "Yes, including subscriptions" : "Yes";
}

} // namespace

std::string partName(Part part)
{
    return kParts[static_cast<std::size_t>(part)].name;
}

std::string partKey(Part part)
{
    return kParts[static_cast<std::size_t>(part)].key;
}

const PartFailure* failureOf(const Input& input, Part part)
{
    const auto found = std::find_if(input.failures.begin(), input.failures.end(),
                                    [part](const PartFailure& failure) { return failure.part == part; });
    return found == input.failures.end() ? nullptr : &*found;
}

std::optional<std::string> failuresLine(const Input& input)
{
    if (input.failures.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> failed;
    std::vector<std::string> loading;
    for (const PartFailure& failure : input.failures) {
        (failure.stillLoading ? loading : failed).push_back(partName(failure.part));
    }
    std::vector<std::string> sentences;
    if (!failed.empty()) {
        sentences.push_back("Could not be loaded: " + RecordRules::joined(failed, ", ") + ".");
    }
    if (!loading.empty()) {
        sentences.push_back("Not loaded yet: " + RecordRules::joined(loading, ", ") + ".");
    }
    return RecordRules::joined(sentences, " ");
}

std::string failedPartText(const PartFailure& failure)
{
    if (failure.stillLoading) {
        return "Not loaded yet.";
    }
    return failure.message.empty() ? std::string("Could not be loaded.") : "Could not be loaded. " + failure.message;
}

std::string rawValue(Format format)
{
    return rowOf(format).raw;
}

std::optional<Format> formatFromRaw(std::string_view raw)
{
    for (const FormatRow& row : kFormats) {
        if (raw == row.raw) {
            return row.format;
        }
    }
    return std::nullopt;
}

std::string menuLabel(Format format)
{
    return rowOf(format).label;
}

std::string fileExtension(Format format)
{
    return rowOf(format).extension;
}

std::string fileName(const std::string& trackName, Format format)
{
    std::string name = trackName;
    std::replace(name.begin(), name.end(), '/', '-');
    return FileNames::safe(name, "", " \u2014 Korvane Report." + fileExtension(format));
}

std::string platformLabel(const Input& input)
{
    std::vector<std::string> names;
    for (const std::string& family : input.enrichment.platform.deviceFamilies) {
        if (auto name = deviceName(family)) {
            names.push_back(std::move(*name));
        }
    }
    if (!names.empty()) {
        return RecordRules::joinSummary(names);
    }
    return input.app.kind == "mac-software" ? "Mac" : "iPhone / iPad";
}

std::vector<OverviewRow> overviewRows(const Input& input)
{
    const ITunesApp& app = input.app;
    std::vector<OverviewRow> rows;
    const auto add = [&rows](const char* label, const std::optional<std::string>& value) {
        if (value) {
            rows.push_back({label, *value});
        }
    };
    const auto dateOf = [](const std::optional<Date>& date) {
        return date ? std::optional<std::string>(UserLocale::abbreviatedDate(*date)) : std::nullopt;
    };
    rows.push_back({"Rating", ratingText(input)});
    // The verdict counts the releases of the version history: without it, the count would be made up.
    if (const PartFailure* versions = failureOf(input, Part::versionHistory); input.health && versions) {
        rows.push_back({"Maintenance", failedPartText(*versions)});
    } else if (input.health) {
        rows.push_back(
            {"Maintenance", MaintenanceHealth::label(input.health->kind()) + " \u2014 " + input.health->summary()});
    }
    add("Category", app.primaryGenreName);
    add("Developer", RecordRules::sellerOf(app));
    add("Version", app.version);
    add("Last updated", dateOf(app.currentVersionReleaseDate));
    add("First released", dateOf(app.releaseDate));
    add("Size", app.sizeText());
    add("Minimum OS", app.minimumOsVersion);
    add("Age rating", app.contentAdvisoryRating);
    if (app.languageCodesISO2A && !app.languageCodesISO2A->empty()) {
        add("Languages", languagesText(*app.languageCodesISO2A));
    }
    add("Bundle ID", app.bundleId);
    if (app.hasInAppPurchases) {
        add("In-app purchases", purchasesText(*app.hasInAppPurchases, app.hasSubscription));
    } else if (const PartFailure* details = failureOf(input, Part::purchaseDetails)) {
        add("In-app purchases", failedPartText(*details));
    }
    add("App Store", app.trackViewUrl);
    return rows;
}

std::string priceLine(const Input& input)
{
    return RecordRules::joinSummary(
        {input.app.priceText(), platformLabel(input), AsciiText::uppered(input.country) + " storefront"});
}

PurchaseCells purchaseCells(const InAppPurchase& purchase)
{
    return {purchase.priceFormatted.value_or("\u2014"), purchase.billingText().value_or("one-time"),
            purchase.yearlyPriceText().value_or("\u2014")};
}

std::string pricePointText(double price)
{
    return price == 0 ? "Free" : fixedText(price, 2);
}

} // namespace korvane::AppReportExporter
