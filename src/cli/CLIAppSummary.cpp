/*
 * Flattens one store record into the values the command line answers with, and formats the same
 * record as an aligned text row. The constructor settles the fallbacks, date texts and size once,
 * so toJson only has to write fields, while textLine reads the record directly. Both paths ask
 * hasShownRating whether a rating counts, which keeps the JSON and the text column in agreement.
 */
#include "cli/CLIAppSummary.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "models/StorePrice.h"
#include "models/WholeNumber.h"

namespace korvane {

bool hasShownRating(const ITunesApp& app)
{
    // The average is tested for presence, not for its value, so a true result also means both
    // optionals can be dereferenced, as ratingCell does.
    return app.userRatingCount && *app.userRatingCount > 0 && app.averageUserRating;
}

std::string ratingCell(const ITunesApp& app)
{
    if (hasShownRating(app)) {
        return CLICommands::ratingText(*app.averageUserRating, *app.userRatingCount);
    }
    return app.flagsFailure ? "rating not known" : "no ratings";
}

// The seller falls back to the artist name when the record names no seller.
CLIAppSummary::CLIAppSummary(const ITunesApp& app)
    : trackId(app.trackId)
    , name(app.trackName)
    , seller(app.sellerName ? app.sellerName : app.artistName)
    , bundleId(app.bundleId)
    , kind(app.kind)
    , price(app.price)
    , formattedPrice(app.formattedPrice)
    , currency(app.currency)
    , free(StorePrice::isFree(app.price, app.formattedPrice))
    , priceUnknown(StorePrice::isUnknown(app.price, app.formattedPrice))
    , genre(app.primaryGenreName)
    , genres(app.genres)
    , version(app.version)
    , minimumOS(app.minimumOsVersion)
    , hasInAppPurchases(app.hasInAppPurchases)
    , hasSubscription(app.hasSubscription)
    , needsRosetta(app.needsRosetta)
    , storeURL(app.trackViewUrl)
{
    // Rating and count are set together or not at all: an average of 0.0 with a count of 0 leaves
    // both empty.
    if (hasShownRating(app)) {
        rating = app.averageUserRating;
        ratingCount = app.userRatingCount;
    }
    if (app.releaseDate) {
        releaseDate = CLICommands::timestampText(*app.releaseDate);
    }
    if (app.currentVersionReleaseDate) {
        lastUpdated = CLICommands::timestampText(*app.currentVersionReleaseDate);
    }
    // The record holds the size as text; when it does not parse as a whole number, sizeBytes stays
    // empty.
    if (app.fileSizeBytes) {
        sizeBytes = parseWholeNumber(*app.fileSizeBytes);
    }
}

nlohmann::json CLIAppSummary::toJson() const
{
    nlohmann::json object = {{"trackId", trackId}, {"name", name}, {"free", free}};
    using CLICommands::setIfPresent;
    // This overrides the value written above, so it has to come after the object is built; the key
    // stays in the answer with null.
    if (priceUnknown) {
        // A price the store gave unreadably is not known to be free or paid, and has no text of its own.
        object["free"] = nullptr;
    }
    setIfPresent(object, "seller", seller);
    setIfPresent(object, "bundleId", bundleId);
    setIfPresent(object, "kind", kind);
    setIfPresent(object, "price", price);
    if (!priceUnknown) {
        setIfPresent(object, "formattedPrice", formattedPrice);
    }
    setIfPresent(object, "currency", currency);
    setIfPresent(object, "rating", rating);
    setIfPresent(object, "ratingCount", ratingCount);
    setIfPresent(object, "genre", genre);
    setIfPresent(object, "genres", genres);
    setIfPresent(object, "releaseDate", releaseDate);
    setIfPresent(object, "lastUpdated", lastUpdated);
    setIfPresent(object, "version", version);
    setIfPresent(object, "minimumOS", minimumOS);
    setIfPresent(object, "sizeBytes", sizeBytes);
    setIfPresent(object, "hasInAppPurchases", hasInAppPurchases);
    setIfPresent(object, "hasSubscription", hasSubscription);
    setIfPresent(object, "needsRosetta", needsRosetta);
    setIfPresent(object, "storeURL", storeURL);
    return object;
}

std::string CLIAppSummary::textLine(const ITunesApp& app)
{
    using namespace CLICommands;
    // The rating comes last and needs no padding, because no column follows it.
    return padCell(std::to_string(app.trackId), 12) + padCell(truncatedLine(app.trackName, 34, 33), 35) +
           padCell(terminalLine(app.priceText()), 10) + ratingCell(app);
}

} // namespace korvane
