#pragma once

#include "models/AppFlags.h"
#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/PersistedModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The system's own copy of an app's store record in one storefront, refreshed on later sightings
/// and carrying the catalog's flags.
struct CachedApp
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    std::string name;
    std::optional<std::string> bundleId;
    std::optional<std::string> sellerName;
    std::optional<std::int64_t> artistId;
    std::optional<std::string> kind;
    std::optional<double> price;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> currency;
    std::optional<double> rating;
    std::optional<std::int64_t> ratingCount;
    std::optional<std::string> version;
    std::optional<Date> releaseDate;
    std::optional<Date> currentVersionReleaseDate;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> appDescription;
    std::optional<std::string> primaryGenreName;
    std::vector<std::string> genres;
    std::vector<std::string> screenshotUrls;
    std::vector<std::string> ipadScreenshotUrls;
    std::optional<std::string> artworkUrl512;
    std::optional<std::string> minimumOsVersion;
    std::optional<std::string> fileSizeBytes;
    std::optional<std::string> contentAdvisoryRating;
    std::optional<std::string> trackViewUrl;
    std::vector<std::string> languageCodes;
    Date updatedAt;
    std::optional<std::vector<std::int64_t>> ratingHistogram;
    std::optional<Date> ratingsUpdatedAt;
    std::vector<std::string> deviceFamilies;
    std::optional<bool> hasInAppPurchases;
    std::optional<bool> hasSubscription;
    std::optional<bool> hasUnlockPurchase;
    std::optional<Date> lastViewedAt;
    /// The platform the app's page was last viewed for ("iphone", "ipad", "mac"); none in a store of
    /// before it was kept.
    std::optional<std::string> lastViewedPlatform;
    /// Where the last view stands in the order views were saved in, higher for a later one: a stamp
    /// taken while the clock ran ahead cannot tell it. None in a store of before it was kept.
    std::optional<std::int64_t> viewOrder;
    std::optional<std::string> editorialBadge;
    std::optional<std::string> tagline;
    std::optional<std::string> sellerUrl;
    std::optional<std::string> artistViewUrl;
    std::optional<bool> needsRosetta;

    CachedApp() = default;
    /// A record of the app as seen in the storefront at the given time.
    CachedApp(const ITunesApp& app, std::string country, Date now);

    /// Refreshes the store attributes from a newer app record; a record without ratings keeps the
    /// stored ones.
    void update(const ITunesApp& app, Date now);
    /// Writes the catalog's flags; an absent flag leaves the stored value.
    void apply(const AppFlags& flags, Date now);
    AppFlags flags() const;
    /// Whether the stored flags can stand in for the catalog's.
    bool hasCompleteFlags() const;
    ITunesApp asITunesApp() const;

    bool operator==(const CachedApp& other) const { return id == other.id; }

    static const ModelSchema<CachedApp>& schema();
};

} // namespace korvane
