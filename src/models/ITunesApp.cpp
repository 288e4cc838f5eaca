/*
 * Converts app records to and from JSON, merges newer facts into them and derives what the
 * interface shows. Decoding goes through the shared field list in `decodeITunesAppFields`, and
 * encoding writes the same keys back. A record then changes in two ways: `apply` lays catalog
 * flags over it in place, while `updated` builds a new record from a fresh one and fills its gaps
 * from the old. The price, size, screenshot, age and Mac queries only read the record.
 */
#include "models/ITunesApp.h"

#include "models/ByteCountFormatter.h"
#include "models/CalendarDays.h"
#include "models/HashValues.h"
#include "models/ITunesAppFields.h"
#include "models/StrictJsonObject.h"
#include "models/Url.h"
#include "models/UserLocale.h"
#include "models/WholeNumber.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

constexpr std::string_view kMacSoftware = "mac-software";

// Writes a present value under its key and leaves an absent one out.
template <typename T>
void put(nlohmann::ordered_json& out, const char* key, const std::optional<T>& value)
{
    if (value) {
        out[key] = *value;
    }
}

// The two codings give different JSON types, a number or a string, so a record must be decoded
// with the same `DateCoding` it was encoded with; the strict reader throws on the other type.
void putDate(nlohmann::ordered_json& out, const char* key, const std::optional<Date>& value, DateCoding dates)
{
    if (!value) {
        return;
    }
    if (dates == DateCoding::referenceSeconds) {
        out[key] = value->referenceTime();
    } else {
        out[key] = formatIso8601(*value);
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test must come first, because this form of `std::equal` reads as many characters
    // from `b` as `a` has. The casts matter because `std::tolower` is undefined for negative
    // values, which a plain char can hold.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns a reference, either into the caller's optional, which must then outlive it, or to the
// static empty list. That static is why passing a temporary `std::nullopt` leaves nothing
// dangling.
const std::vector<std::string>& orEmpty(const std::optional<std::vector<std::string>>& list)
{
    static const std::vector<std::string> kEmpty;
    return list ? *list : kEmpty;
}

// The Mac list when the record is a Mac app, else the platform's own list with the other as fall-back.
const std::vector<std::string>& screenshotSource(const ITunesApp& app, Platform platform)
{
    switch (platform) {
    case Platform::mac:
        // Only `kind` counts here, not the wider test of `isMacApp`. Other records give an empty
        // list, which `previewScreenshots` takes as its cue to use the iPhone pictures.
        return app.kind == kMacSoftware ? orEmpty(app.screenshotUrls) : orEmpty(std::nullopt);
    case Platform::iphone:
        return app.screenshotUrls && !app.screenshotUrls->empty() ? *app.screenshotUrls
                                                                  : orEmpty(app.ipadScreenshotUrls);
    case Platform::ipad:
        return app.ipadScreenshotUrls && !app.ipadScreenshotUrls->empty() ? *app.ipadScreenshotUrls
                                                                          : orEmpty(app.screenshotUrls);
    }
    return orEmpty(std::nullopt);
}

std::vector<std::string> firstOf(std::vector<std::string> list, int limit)
{
    // Clamping before the cast matters: -1 as a `size_t` would be huge and keep the whole list.
    // With two entries, a limit of 3 keeps both and a limit of -1 keeps none.
    list.resize(std::min(list.size(), static_cast<size_t>(std::max(limit, 0))));
    return list;
}

} // namespace

ITunesApp decodeITunesApp(const nlohmann::json& object, DateCoding dates)
{
    return decodeITunesAppFields(StrictJsonObject(object, "app record"), dates);
}

nlohmann::ordered_json encodeITunesApp(const ITunesApp& app, DateCoding dates)
{
    // The ordered JSON type keeps insertion order, so the sequence of the lines below is the order
    // of the output. Each key must match the one read in `decodeITunesAppFields`, or the field is
    // lost on a round trip.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["trackId"] = app.trackId;
    out["trackName"] = app.trackName;
    put(out, "bundleId", app.bundleId);
    put(out, "sellerName", app.sellerName);
    put(out, "artistName", app.artistName);
    put(out, "artistId", app.artistId);
    put(out, "kind", app.kind);
    put(out, "price", app.price);
    put(out, "formattedPrice", app.formattedPrice);
    put(out, "currency", app.currency);
    put(out, "averageUserRating", app.averageUserRating);
    put(out, "userRatingCount", app.userRatingCount);
    put(out, "version", app.version);
    putDate(out, "releaseDate", app.releaseDate, dates);
    putDate(out, "currentVersionReleaseDate", app.currentVersionReleaseDate, dates);
    put(out, "releaseNotes", app.releaseNotes);
    put(out, "description", app.description);
    put(out, "primaryGenreName", app.primaryGenreName);
    put(out, "genres", app.genres);
    put(out, "screenshotUrls", app.screenshotUrls);
    put(out, "ipadScreenshotUrls", app.ipadScreenshotUrls);
    put(out, "artworkUrl60", app.artworkUrl60);
    put(out, "artworkUrl100", app.artworkUrl100);
    put(out, "artworkUrl512", app.artworkUrl512);
    put(out, "minimumOsVersion", app.minimumOsVersion);
    put(out, "fileSizeBytes", app.fileSizeBytes);
    put(out, "contentAdvisoryRating", app.contentAdvisoryRating);
    put(out, "trackViewUrl", app.trackViewUrl);
    put(out, "sellerUrl", app.sellerUrl);
    put(out, "artistViewUrl", app.artistViewUrl);
    put(out, "languageCodesISO2A", app.languageCodesISO2A);
    put(out, "supportedDevices", app.supportedDevices);
    put(out, "ratingHistogram", app.ratingHistogram);
    put(out, "deviceFamilies", app.deviceFamilies);
    put(out, "hasInAppPurchases", app.hasInAppPurchases);
    put(out, "hasSubscription", app.hasSubscription);
    put(out, "hasUnlockPurchase", app.hasUnlockPurchase);
    put(out, "editorialBadge", app.editorialBadge);
    put(out, "tagline", app.tagline);
    put(out, "needsRosetta", app.needsRosetta);
    return out;
}

std::string ITunesApp::priceText() const
{
    // Must stay ahead of the other tests, since further down a missing price reads as "Free".
    if (StorePrice::isUnknown(price, formattedPrice)) {
        return std::string(StorePrice::kUnknownText);
    }
    if (formattedPrice && !formattedPrice->empty()) {
        return *formattedPrice;
    }
    // Reached only without a store text: a price of 0 gives "Free", while 4.99 goes on to be
    // formatted, with its currency if one is known.
    if (!price || *price == 0) {
        return "Free";
    }
    if (currency) {
        return UserLocale::currencyText(*price, *currency);
    }
    return UserLocale::decimalText(*price);
}

std::optional<std::string> ITunesApp::sizeText() const
{
    if (!fileSizeBytes) {
        return std::nullopt;
    }
    const auto bytes = parseWholeNumber(*fileSizeBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return fileByteCountText(*bytes);
}

void ITunesApp::apply(const AppFlags& flags)
{
    // Leaves early so that a failed request keeps the rating and facts already known and changes
    // only the failure mark.
    if (flags.failure) {
        flagsFailure = flags.failure;
        return;
    }
    // An answer without a failure ends the earlier one, even if it brings no new facts.
    flagsFailure.reset();
    // Clearing comes before setting, so flags that carry both end with the new rating rather than
    // none.
    if (flags.clearsRating) {
        averageUserRating.reset();
        userRatingCount.reset();
        ratingHistogram.reset();
    }
    if (flags.rating) {
        averageUserRating = flags.rating->value;
        userRatingCount = flags.rating->count;
        ratingHistogram = flags.rating->histogram;
    }
    // A flag that is not set leaves the field alone, so partial answers can be applied one after
    // another without erasing each other.
    const auto overwrite = [](auto& field, const auto& flag) {
        if (flag) {
            field = flag;
        }
    };
    overwrite(hasInAppPurchases, flags.hasInAppPurchases);
    overwrite(hasSubscription, flags.hasSubscription);
    overwrite(hasUnlockPurchase, flags.hasUnlockPurchase);
    overwrite(editorialBadge, flags.editorialBadge);
    overwrite(tagline, flags.tagline);
    overwrite(needsRosetta, flags.needsRosetta);
}

ITunesApp ITunesApp::updated(const ITunesApp& fresh) const
{
    // Starting from the fresh copy means that a field not handled below takes the fresh value,
    // even an absent one; `flagsFailure` is among them.
    ITunesApp result = fresh;
    const bool freshHasNoRatings = !result.userRatingCount || *result.userRatingCount == 0;
    // Average and count move together so that they describe the same ratings. If this record has
    // 4.5 from 120 ratings and the fresh one has a count of 0 or none, the result keeps 4.5 and
    // 120. A fresh histogram survives only if there is no older one.
    if (freshHasNoRatings && userRatingCount && *userRatingCount > 0) {
        result.averageUserRating = averageUserRating;
        result.userRatingCount = userRatingCount;
        if (ratingHistogram) {
            result.ratingHistogram = ratingHistogram;
        }
    }
    // Tests whether the optional holds a value, not the value itself, so a fresh `false` is kept
    // and not replaced by an older `true`.
    const auto keepOlder = [](auto& field, const auto& older) {
        if (!field) {
            field = older;
        }
    };
    keepOlder(result.ratingHistogram, ratingHistogram);
    keepOlder(result.hasInAppPurchases, hasInAppPurchases);
    keepOlder(result.hasSubscription, hasSubscription);
    keepOlder(result.hasUnlockPurchase, hasUnlockPurchase);
    keepOlder(result.deviceFamilies, deviceFamilies);
    keepOlder(result.editorialBadge, editorialBadge);
    keepOlder(result.tagline, tagline);
    keepOlder(result.needsRosetta, needsRosetta);
    return result;
}

std::vector<std::string> ITunesApp::screenshotURLs(Platform platform) const
{
    std::vector<std::string> urls;
    // The source list is chosen before its entries are checked, so invalid addresses shorten the
    // result but do not trigger the fall-back to the other device's list.
    for (const auto& text : screenshotSource(*this, platform)) {
        if (isValidUrl(text)) {
            urls.push_back(text);
        }
    }
    return urls;
}

std::vector<std::string> ITunesApp::previewScreenshots(Platform platform, int limit) const
{
    if (platform == Platform::mac) {
        auto mac = screenshotURLs(Platform::mac);
        if (!mac.empty()) {
            // One Mac picture is returned whatever `limit` says; the limit applies only to the
            // iPhone pictures used when there is no Mac one, and to the other platforms.
            return firstOf(std::move(mac), 1);
        }
        return firstOf(screenshotURLs(Platform::iphone), limit);
    }
    return firstOf(screenshotURLs(platform), limit);
}

bool ITunesApp::isNew(int withinMonths, Date now) const
{
    // A window below one month or an unknown release date is not new.
    if (withinMonths < 1 || !releaseDate) {
        return false;
    }
    // Months have a fixed length in seconds here, and an app exactly at the limit still counts as
    // new.
    return elapsedSeconds(*releaseDate, now) <= static_cast<double>(withinMonths) * kSecondsPerMonth;
}

bool ITunesApp::isMacApp() const
{
    // An absent `kind` compares unequal, so such a record goes on to the device families and then
    // the supported devices; one match in either is enough.
    if (kind == kMacSoftware) {
        return true;
    }
    const auto& families = orEmpty(deviceFamilies);
    if (std::any_of(families.begin(), families.end(), [](const auto& f) { return equalsIgnoringCase(f, "mac"); })) {
        return true;
    }
    const auto& devices = orEmpty(supportedDevices);
    return std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d.starts_with("MacDesktop"); });
}

} // namespace korvane

std::size_t std::hash<korvane::ITunesApp>::operator()(const korvane::ITunesApp& a) const noexcept
{
    // `flagsFailure` takes part in equality but is left out here. Equal records still hash alike,
    // as a hash requires, and two that differ only in that field share a hash. The seed is mixed
    // field by field, so the order of the arguments affects the result.
    return korvane::hashValues(
        a.trackId, a.trackName, a.bundleId, a.sellerName, a.artistName, a.artistId, a.kind, a.price, a.formattedPrice,
        a.currency, a.averageUserRating, a.userRatingCount, a.version, a.releaseDate, a.currentVersionReleaseDate,
        a.releaseNotes, a.description, a.primaryGenreName, a.genres, a.screenshotUrls, a.ipadScreenshotUrls,
        a.artworkUrl60, a.artworkUrl100, a.artworkUrl512, a.minimumOsVersion, a.fileSizeBytes, a.contentAdvisoryRating,
        a.trackViewUrl, a.sellerUrl, a.artistViewUrl, a.languageCodesISO2A, a.supportedDevices, a.ratingHistogram,
        a.deviceFamilies, a.hasInAppPurchases, a.hasSubscription, a.hasUnlockPurchase, a.editorialBadge, a.tagline,
        a.needsRosetta);
}
