#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/StorePrice.h"
#include "models/StrictJson.h"

#include <optional>
#include <string_view>

namespace korvane {

/// The one list of a record's fields and their types, read through any JSON object view: the view of
/// nlohmann values (StrictJsonObject) for the system's own JSON and the simdjson view (SimdJsonObject)
/// for the store's large replies. A view offers, for a key, the StrictJson readers int64, int32,
/// number, boolean, text, texts and int32s: nothing when the member is missing or null, a throw when
/// it has the wrong type.
template <typename Object>
std::optional<Date> readITunesAppDate(const Object& object, std::string_view key, DateCoding dates)
{
    if (dates == DateCoding::referenceSeconds) {
        const auto seconds = object.number(key);
        return seconds ? std::optional<Date>(Date::fromReferenceTime(*seconds)) : std::nullopt;
    }
    const auto text = object.text(key);
    if (!text) {
        return std::nullopt;
    }
    const auto date = parseIso8601(*text);
    if (!date) {
        StrictJson::fail(key, "an ISO 8601 date");
    }
    return date;
}

template <typename Object>
ITunesApp decodeITunesAppFields(const Object& object, DateCoding dates)
{
    using StrictJson::required;
    ITunesApp app;
    app.trackId = required(object.int64("trackId"), "trackId");
    app.trackName = required(object.text("trackName"), "trackName");
    app.bundleId = object.text("bundleId");
    app.sellerName = object.text("sellerName");
    app.artistName = object.text("artistName");
    app.artistId = object.int64("artistId");
    app.kind = object.text("kind");
    const auto givenPrice = object.number("price");
    app.price = StorePrice::readable(givenPrice);
    app.formattedPrice = object.text("formattedPrice");
    if (!app.price && (givenPrice || app.formattedPrice)) {
        // The store named a price it gave no readable amount for: its text alone would read as the
        // price, and no amount as Free. The record holds it as unknown instead.
        app.formattedPrice = std::string(StorePrice::kUnknownText);
    }
    app.currency = object.text("currency");
    app.averageUserRating = object.number("averageUserRating");
    app.userRatingCount = object.int32("userRatingCount");
    app.version = object.text("version");
    app.releaseDate = readITunesAppDate(object, "releaseDate", dates);
    app.currentVersionReleaseDate = readITunesAppDate(object, "currentVersionReleaseDate", dates);
    app.releaseNotes = object.text("releaseNotes");
    app.description = object.text("description");
    app.primaryGenreName = object.text("primaryGenreName");
    app.genres = object.texts("genres");
    app.screenshotUrls = object.texts("screenshotUrls");
    app.ipadScreenshotUrls = object.texts("ipadScreenshotUrls");
    app.artworkUrl60 = object.text("artworkUrl60");
    app.artworkUrl100 = object.text("artworkUrl100");
    app.artworkUrl512 = object.text("artworkUrl512");
    app.minimumOsVersion = object.text("minimumOsVersion");
    app.fileSizeBytes = object.text("fileSizeBytes");
    app.contentAdvisoryRating = object.text("contentAdvisoryRating");
    app.trackViewUrl = object.text("trackViewUrl");
    app.sellerUrl = object.text("sellerUrl");
    app.artistViewUrl = object.text("artistViewUrl");
    app.languageCodesISO2A = object.texts("languageCodesISO2A");
    app.supportedDevices = object.texts("supportedDevices");
    app.ratingHistogram = object.int32s("ratingHistogram");
    app.deviceFamilies = object.texts("deviceFamilies");
    app.hasInAppPurchases = object.boolean("hasInAppPurchases");
    app.hasSubscription = object.boolean("hasSubscription");
    app.hasUnlockPurchase = object.boolean("hasUnlockPurchase");
    app.editorialBadge = object.text("editorialBadge");
    app.tagline = object.text("tagline");
    app.needsRosetta = object.boolean("needsRosetta");
    return app;
}

} // namespace korvane
