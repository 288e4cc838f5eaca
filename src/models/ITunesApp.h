#pragma once

#include "models/AppFlags.h"
#include "models/Date.h"
#include "models/Platform.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The system's one description of a store app, shaped like one element of the search service's
/// reply. The first 34 fields are the store's; the next six are facts the catalog adds later, and the
/// last is not a fact at all but why the catalog could not be asked for them. Identity is `trackId`;
/// equality covers every field.
struct ITunesApp
{
    std::int64_t trackId = 0;
    std::string trackName;
    std::optional<std::string> bundleId;
    std::optional<std::string> sellerName;
    std::optional<std::string> artistName;
    std::optional<std::int64_t> artistId;
    std::optional<std::string> kind;
    std::optional<double> price;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> currency;
    std::optional<double> averageUserRating;
    std::optional<int> userRatingCount;
    std::optional<std::string> version;
    std::optional<Date> releaseDate;
    std::optional<Date> currentVersionReleaseDate;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> description;
    std::optional<std::string> primaryGenreName;
    std::optional<std::vector<std::string>> genres;
    std::optional<std::vector<std::string>> screenshotUrls;
    std::optional<std::vector<std::string>> ipadScreenshotUrls;
    std::optional<std::string> artworkUrl60;
    std::optional<std::string> artworkUrl100;
    std::optional<std::string> artworkUrl512;
    std::optional<std::string> minimumOsVersion;
    std::optional<std::string> fileSizeBytes;
    std::optional<std::string> contentAdvisoryRating;
    std::optional<std::string> trackViewUrl;
    std::optional<std::string> sellerUrl;
    std::optional<std::string> artistViewUrl;
    std::optional<std::vector<std::string>> languageCodesISO2A;
    std::optional<std::vector<std::string>> supportedDevices;
    std::optional<std::vector<int>> ratingHistogram;
    std::optional<std::vector<std::string>> deviceFamilies;
    std::optional<bool> hasInAppPurchases;
    std::optional<bool> hasSubscription;
    std::optional<bool> hasUnlockPurchase;
    std::optional<std::string> editorialBadge;
    std::optional<std::string> tagline;
    std::optional<bool> needsRosetta;
    /// Why the catalog's facts (the rating of a Mac app among them) could not be read the last time they
    /// were asked for, until they are: so that a rating not known never reads as "No ratings yet". Never
    /// coded, stored or hashed.
    std::optional<std::string> flagsFailure;

    std::int64_t id() const { return trackId; }

    bool operator==(const ITunesApp&) const = default;

    /// The price as printed everywhere an app's price is shown.
    std::string priceText() const;
    /// The download size in decimal units; nothing when `fileSizeBytes` is not a whole number.
    std::optional<std::string> sizeText() const;
    /// Merges the catalog's flags into the record; flags that tell a failure only mark it.
    void apply(const AppFlags& flags);
    /// The fresh record with what only this older record knows carried over.
    ITunesApp updated(const ITunesApp& fresh) const;
    std::vector<std::string> screenshotURLs(Platform platform) const;
    std::vector<std::string> previewScreenshots(Platform platform, int limit) const;
    bool isNew(int withinMonths, Date now = Date::now()) const;
    bool isMacApp() const;
};

/// How dates of a record are read from and written to JSON.
enum class DateCoding
{
    /// ISO 8601 text in whole seconds, as the search service sends them.
    iso8601,
    /// Seconds since 2001-01-01 as a number, the platform coders' default.
    referenceSeconds,
};

/// Decodes one record strictly: a missing id or name, or a value of the wrong type, throws.
ITunesApp decodeITunesApp(const nlohmann::json& object, DateCoding dates = DateCoding::iso8601);

/// Encodes a record with its fields in declaration order, leaving absent fields out.
nlohmann::ordered_json encodeITunesApp(const ITunesApp& app, DateCoding dates = DateCoding::iso8601);

} // namespace korvane

template <>
struct std::hash<korvane::ITunesApp>
{
    std::size_t operator()(const korvane::ITunesApp& app) const noexcept;
};
