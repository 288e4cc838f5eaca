#pragma once

#include "models/AppEnrichment.h"
#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/MaintenanceHealth.h"
#include "models/PricePointData.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The app report: one app in one storefront as its detail page knows it at the moment of export, written
/// as Markdown, a web page or JSON. Every writer is a pure function of its input and the time it is given.
namespace korvane::AppReportExporter {

/// The report formats, in the order the export menu lists them.
enum class Format
{
    markdown,
    html,
    json,
    pdf,
};

inline constexpr std::array<Format, 4> kAllFormats = {Format::markdown, Format::html, Format::json, Format::pdf};

/// "markdown", "html", "json", "pdf".
std::string rawValue(Format format);
std::optional<Format> formatFromRaw(std::string_view raw);

/// "Markdown (.md)", "Web Page (.html)", "JSON (.json)", "PDF (.pdf)".
std::string menuLabel(Format format);

/// "md", "html", "json", "pdf".
std::string fileExtension(Format format);

/// The proposed file name: the app's name with every "/" made "-" (and made safe by `FileNames::safe`,
/// so the name stays one file name), then " — Korvane Report." and the format's extension.
std::string fileName(const std::string& trackName, Format format);

/// The parts of a report that the page loads by requests of their own, each of which may fail.
enum class Part
{
    rating,
    details,
    /// The catalog's facts of whether the app sells in-app purchases and subscriptions.
    purchaseDetails,
    inAppPurchases,
    priceHistory,
    versionHistory,
    reviews,
};

/// "Ratings", "App Details", "In-App Purchase Details", "In-App Purchases", "Price History",
/// "Version History", "Reviews".
std::string partName(Part part);

/// The part's key in the JSON report: "rating", "details", "inAppPurchaseDetails", "inAppPurchases",
/// "priceHistory", "versionHistory", "reviews".
std::string partKey(Part part);

/// A part of the report that could not be loaded, with the failure's own words, or whose request was
/// still under way when the report was made.
struct PartFailure
{
    Part part;
    std::string message;
    /// Not failed but not answered yet: told as "Not loaded yet", never as its empty answer.
    bool stillLoading = false;

    bool operator==(const PartFailure&) const = default;
};

/// The snapshot of the detail page that every writer receives.
struct Input
{
    /// The app record, its rating fields already carrying the catalog's rating when the page has one.
    ITunesApp app;
    /// The storefront code, lower case as stored.
    std::string country;
    AppEnrichment enrichment;
    /// Absent when the user has switched the maintenance rating off.
    std::optional<MaintenanceHealth> health;
    /// The recorded prices in the order the page holds them.
    std::vector<PricePointData> priceHistory;
    /// The parts that could not be loaded, in the report's order: each is said so where it would stand,
    /// never written as its empty answer. Empty when every part was answered.
    std::vector<PartFailure> failures;
};

/// Why `part` could not be loaded; null when it was answered.
const PartFailure* failureOf(const Input& input, Part part);

/// "Could not be loaded: Ratings, In-App Purchases.", then "Not loaded yet: Reviews." for the parts
/// still loading; nothing when every part was answered.
std::optional<std::string> failuresLine(const Input& input);

/// What stands in place of a part that failed: "Could not be loaded. " and the failure's words; or
/// "Not loaded yet." for a part still loading.
std::string failedPartText(const PartFailure& failure);

/// One row of the overview table, as plain text.
struct OverviewRow
{
    std::string label;
    std::string value;

    bool operator==(const OverviewRow&) const = default;
};

/// The devices the app runs on ("iPhone · iPad"), else "Mac" or "iPhone / iPad" by the app's kind.
std::string platformLabel(const Input& input);

/// The overview rows in their fixed order; a row with nothing to say is left out, but Rating always stays
/// (saying that it could not be loaded when its part failed). A row made from a part that is missing
/// (Maintenance from the version history, In-app purchases from their details) says so as the part does.
std::vector<OverviewRow> overviewRows(const Input& input);

/// "Free · Mac · US storefront": the app's price, the platform label and the storefront.
std::string priceLine(const Input& input);

/// The three texts a purchase shows beside its name in the reports' purchase tables.
struct PurchaseCells
{
    /// The store's price text, else "—".
    std::string price;
    /// The billing period in words, the period text when it cannot be read, else "one-time".
    std::string billing;
    /// The yearly price of a subscription, else "—".
    std::string perYear;
};

PurchaseCells purchaseCells(const InAppPurchase& purchase);

/// A recorded price in the text reports: "Free" for exactly 0, else two decimals with a full stop.
std::string pricePointText(double price);

/// The JSON report: pretty-printed with sorted keys, dates in ISO 8601, absent values left out; "{}"
/// when it cannot be encoded.
std::string json(const Input& input, Date now = Date::now());

/// The Markdown report; it never ends with a line feed.
std::string markdown(const Input& input, Date now = Date::now());

/// The self-contained web page report, store texts escaped; it never ends with a line feed.
std::string html(const Input& input, Date now = Date::now());

} // namespace korvane::AppReportExporter
