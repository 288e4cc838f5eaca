/*
 * Builds the JSON form of an app report from one Input. Small encoders turn purchases, versions,
 * reviews and price points into objects, and json() gathers them in one report together with the
 * export date, storefront, id and name. Lists whose part failed are then taken out again and named
 * in a failures array. The optional fields of the app follow, each written only when it has a
 * value, and prettyJsonText turns the whole into text.
 */
#include "models/JsonText.h"
#include "models/RecordRules.h"
#include "services/AppReportExporter.h"

#include <nlohmann/json.hpp>

namespace korvane::AppReportExporter {

namespace {

using Json = nlohmann::json;

/// Writes `key` only when the value is present: absent values are left out, never null.
template <class T>
void setIfPresent(Json& object, const char* key, const std::optional<T>& value)
{
    if (value) {
        object[key] = *value;
    }
}

// Dates go out as ISO 8601 text, the same form as exportedAt and the dates inside the lists, so a
// reader needs one date parser for the whole report.
void setDateIfPresent(Json& object, const char* key, const std::optional<Date>& date)
{
    if (date) {
        object[key] = formatIso8601(*date);
    }
}

Json purchaseJson(const InAppPurchase& purchase)
{
    // nlohmann turns a braced list into an object only when each element is a pair that starts
    // with a string. An entry of another shape would make the whole value an array.
    Json object = {{"name", purchase.name}, {"isSubscription", purchase.isSubscription}};
    setIfPresent(object, "price", purchase.priceFormatted);
    setIfPresent(object, "billing", purchase.billingText());
    setIfPresent(object, "annualPrice", purchase.yearlyPrice());
    return object;
}

Json versionJson(const VersionEntry& version)
{
    Json object = {{"version", version.version}, {"releaseDate", formatIso8601(version.releaseDate)}};
    setIfPresent(object, "releaseNotes", version.releaseNotes);
    return object;
}

Json reviewJson(const AppReview& review)
{
    Json object = {
        {"rating", review.rating}, {"title", review.title}, {"author", review.userName}, {"review", review.body}};
    setDateIfPresent(object, "date", review.date);
    setIfPresent(object, "developerResponse", review.developerResponse);
    return object;
}

template <class Item, class Encode>
Json listJson(const std::vector<Item>& items, Encode encode)
{
    // An explicit array makes an empty vector come out as []; a default Json would stay null until
    // the first push_back.
    Json list = Json::array();
    for (const Item& item : items) {
        list.push_back(encode(item));
    }
    return list;
}

/// What a part failed for, in the shape the command line gives its incomplete answers.
Json failuresJson(const std::vector<PartFailure>& failures)
{
    Json list = Json::array();
    for (const PartFailure& failure : failures) {
        // A part that is still loading gets the wording of failedPartText, any other failure its
        // own message.
        list.push_back({{"part", partKey(failure.part)},
                        {"message", failure.stillLoading ? failedPartText(failure) : failure.message}});
    }
    return list;
}

} // namespace

std::string json(const Input& input, Date now)
{
    const ITunesApp& app = input.app;
    // The four lists are written whether or not they loaded, so a loaded list without entries
    // stays in the report as [].
    nlohmann::json report = {
        {"exportedAt", formatIso8601(now)},
        {"storefront", input.country},
        {"trackId", app.trackId},
        {"name", app.trackName},
        {"inAppPurchases", listJson(input.enrichment.inAppPurchases, purchaseJson)},
        {"versionHistory", listJson(input.enrichment.versions, versionJson)},
        {"reviews", listJson(input.enrichment.reviews, reviewJson)},
        {"priceHistory",
         listJson(input.priceHistory,
                  [](const PricePointData& point) {
                      return nlohmann::json{{"date", formatIso8601(point.date)}, {"price", point.price}};
                  })},
    };
    // A list that could not be loaded is unknown, not empty: it is left out and `failures` names it.
    for (const PartFailure& failure : input.failures) {
        // Erasing a key that is not there does nothing, so a failed part without a list needs no
        // special case. The text from partKey has to match the list keys above, or a failed list
        // would stay in the report.
        report.erase(partKey(failure.part));
    }
    if (!input.failures.empty()) {
        report["failures"] = failuresJson(input.failures);
    }
    // nlohmann::json keeps object keys sorted by name, so the order of these calls does not set
    // the order of the keys.
    setIfPresent(report, "developer", RecordRules::sellerOf(app));
    setIfPresent(report, "bundleId", app.bundleId);
    setIfPresent(report, "price", app.price);
    setIfPresent(report, "formattedPrice", app.formattedPrice);
    setIfPresent(report, "currency", app.currency);
    // A rating that could not be loaded is unknown: the record's placeholders are no answer.
    if (!failureOf(input, Part::rating)) {
        setIfPresent(report, "rating", app.averageUserRating);
        setIfPresent(report, "ratingCount", app.userRatingCount);
        setIfPresent(report, "ratingHistogram", app.ratingHistogram);
    }
    setIfPresent(report, "genre", app.primaryGenreName);
    setIfPresent(report, "version", app.version);
    setDateIfPresent(report, "releaseDate", app.releaseDate);
    setDateIfPresent(report, "lastUpdated", app.currentVersionReleaseDate);
    setIfPresent(report, "minimumOsVersion", app.minimumOsVersion);
    setIfPresent(report, "fileSizeBytes", app.fileSizeBytes);
    setIfPresent(report, "contentRating", app.contentAdvisoryRating);
    // A health value alone is not enough: when the version history failed, the summary is held
    // back along with the versionHistory list.
    if (input.health && !failureOf(input, Part::versionHistory)) {
        report["maintenance"] = input.health->summary();
    }
    setIfPresent(report, "hasInAppPurchases", app.hasInAppPurchases);
    setIfPresent(report, "hasSubscription", app.hasSubscription);
    setIfPresent(report, "appStoreUrl", app.trackViewUrl);
    setIfPresent(report, "description", app.description);
    // When prettyJsonText gives nothing, the caller still receives text that parses, an object
    // without keys.
    return prettyJsonText(report).value_or("{}");
}

} // namespace korvane::AppReportExporter
