#include "models/CachedApp.h"

#include "models/RecordRules.h"
#include "models/StorePrice.h"
#include "models/UnicodeText.h"

#include <algorithm>
#include <limits>

namespace korvane {

namespace {

int clampedInt(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<std::int64_t> widened(const std::optional<int>& value)
{
    return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

std::optional<std::vector<std::int64_t>> widened(const std::optional<std::vector<int>>& values)
{
    if (!values) {
        return std::nullopt;
    }
    return std::vector<std::int64_t>(values->begin(), values->end());
}

std::optional<std::vector<int>> narrowed(const std::optional<std::vector<std::int64_t>>& values)
{
    if (!values) {
        return std::nullopt;
    }
    std::vector<int> result;
    result.reserve(values->size());
    for (std::int64_t value : *values) {
        result.push_back(clampedInt(value));
    }
    return result;
}

/// The device families the record is sold for: its own list, else the families of the devices it names
/// ("iPadPro-iPadPro" is an iPad); empty when it names none.
std::vector<std::string> familiesOf(const ITunesApp& app)
{
    if (app.deviceFamilies && !app.deviceFamilies->empty()) {
        return *app.deviceFamilies;
    }
    std::vector<std::string> families;
    for (const std::string& device : app.supportedDevices.value_or(std::vector<std::string>{})) {
        const std::string name = UnicodeText::lowercased(device);
        for (const char* family : {"iphone", "ipad", "ipod"}) {
            if (name.starts_with(family) && std::find(families.begin(), families.end(), family) == families.end()) {
                families.emplace_back(family);
            }
        }
    }
    return families;
}

} // namespace

CachedApp::CachedApp(const ITunesApp& app, std::string storefront, Date now)
    : trackId(app.trackId)
    , country(std::move(storefront))
    , name(app.trackName)
    , bundleId(app.bundleId)
    , sellerName(RecordRules::sellerOf(app))
    , artistId(app.artistId)
    , kind(app.kind)
    , price(app.price)
    , formattedPrice(app.formattedPrice)
    , currency(app.currency)
    , rating(app.averageUserRating)
    , ratingCount(widened(app.userRatingCount))
    , version(app.version)
    , releaseDate(app.releaseDate)
    , currentVersionReleaseDate(app.currentVersionReleaseDate)
    , releaseNotes(app.releaseNotes)
    , appDescription(app.description)
    , primaryGenreName(app.primaryGenreName)
    , genres(app.genres.value_or(std::vector<std::string>{}))
    , screenshotUrls(app.screenshotUrls.value_or(std::vector<std::string>{}))
    , ipadScreenshotUrls(app.ipadScreenshotUrls.value_or(std::vector<std::string>{}))
    , artworkUrl512(app.artworkUrl512)
    , minimumOsVersion(app.minimumOsVersion)
    , fileSizeBytes(app.fileSizeBytes)
    , contentAdvisoryRating(app.contentAdvisoryRating)
    , trackViewUrl(app.trackViewUrl)
    , languageCodes(app.languageCodesISO2A.value_or(std::vector<std::string>{}))
    , updatedAt(now)
    , deviceFamilies(familiesOf(app))
    , sellerUrl(app.sellerUrl)
    , artistViewUrl(app.artistViewUrl)
{}

void CachedApp::update(const ITunesApp& app, Date now)
{
    name = app.trackName;
    bundleId = app.bundleId;
    sellerName = RecordRules::sellerOf(app);
    artistId = app.artistId;
    kind = app.kind;
    price = app.price;
    formattedPrice = app.formattedPrice;
    currency = app.currency;
    bool freshRatings = (app.userRatingCount && *app.userRatingCount > 0) || !ratingCount || *ratingCount == 0;
    if (freshRatings) {
        rating = app.averageUserRating;
        ratingCount = widened(app.userRatingCount);
        if (app.ratingHistogram) {
            ratingHistogram = widened(app.ratingHistogram);
        }
    }
    version = app.version;
    releaseDate = app.releaseDate;
    currentVersionReleaseDate = app.currentVersionReleaseDate;
    releaseNotes = app.releaseNotes;
    appDescription = app.description;
    primaryGenreName = app.primaryGenreName;
    genres = app.genres.value_or(std::vector<std::string>{});
    screenshotUrls = app.screenshotUrls.value_or(std::vector<std::string>{});
    ipadScreenshotUrls = app.ipadScreenshotUrls.value_or(std::vector<std::string>{});
    artworkUrl512 = app.artworkUrl512;
    minimumOsVersion = app.minimumOsVersion;
    fileSizeBytes = app.fileSizeBytes;
    contentAdvisoryRating = app.contentAdvisoryRating;
    trackViewUrl = app.trackViewUrl;
    if (app.sellerUrl) {
        sellerUrl = app.sellerUrl;
    }
    if (app.artistViewUrl) {
        artistViewUrl = app.artistViewUrl;
    }
    languageCodes = app.languageCodesISO2A.value_or(std::vector<std::string>{});
    // A record that names no devices (a chart's, say) says nothing against the stored ones.
    if (auto families = familiesOf(app); !families.empty()) {
        deviceFamilies = std::move(families);
    }
    updatedAt = now;
}

void CachedApp::apply(const AppFlags& flags, Date now)
{
    if (flags.rating) {
        rating = flags.rating->value;
        ratingCount = flags.rating->count;
        ratingHistogram = widened(flags.rating->histogram);
    }
    if (flags.hasInAppPurchases) {
        hasInAppPurchases = flags.hasInAppPurchases;
    }
    if (flags.hasSubscription) {
        hasSubscription = flags.hasSubscription;
    }
    if (flags.hasUnlockPurchase) {
        hasUnlockPurchase = flags.hasUnlockPurchase;
    }
    if (flags.editorialBadge) {
        editorialBadge = flags.editorialBadge;
    }
    if (flags.tagline) {
        tagline = flags.tagline;
    }
    if (flags.needsRosetta) {
        needsRosetta = flags.needsRosetta;
    }
    ratingsUpdatedAt = now;
}

AppFlags CachedApp::flags() const
{
    AppFlags result;
    if (rating && ratingCount && *ratingCount > 0) {
        result.rating = AppRating{*rating, clampedInt(*ratingCount), narrowed(ratingHistogram)};
    }
    result.hasInAppPurchases = hasInAppPurchases;
    result.hasSubscription = hasSubscription;
    result.hasUnlockPurchase = hasUnlockPurchase;
    result.editorialBadge = editorialBadge;
    result.tagline = tagline;
    result.needsRosetta = needsRosetta;
    return result;
}

bool CachedApp::hasCompleteFlags() const
{
    if (kind == "mac-software" && !needsRosetta) {
        return false;
    }
    if (hasInAppPurchases != true) {
        return true;
    }
    return hasUnlockPurchase.has_value();
}

ITunesApp CachedApp::asITunesApp() const
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = name;
    app.bundleId = bundleId;
    app.sellerName = sellerName;
    app.artistName = sellerName;
    app.artistId = artistId;
    app.kind = kind;
    app.price = price;
    // A record saved with the store's text for a price it gave no amount for reads as unknown.
    app.formattedPrice =
        StorePrice::isUnknown(price, formattedPrice) ? std::string(StorePrice::kUnknownText) : formattedPrice;
    app.currency = currency;
    app.averageUserRating = rating;
    if (ratingCount) {
        app.userRatingCount = clampedInt(*ratingCount);
    }
    app.version = version;
    app.releaseDate = releaseDate;
    app.currentVersionReleaseDate = currentVersionReleaseDate;
    app.releaseNotes = releaseNotes;
    app.description = appDescription;
    app.primaryGenreName = primaryGenreName;
    app.genres = genres;
    app.screenshotUrls = screenshotUrls;
    app.ipadScreenshotUrls = ipadScreenshotUrls;
    app.artworkUrl512 = artworkUrl512;
    app.minimumOsVersion = minimumOsVersion;
    app.fileSizeBytes = fileSizeBytes;
    app.contentAdvisoryRating = contentAdvisoryRating;
    app.trackViewUrl = trackViewUrl;
    app.sellerUrl = sellerUrl;
    app.artistViewUrl = artistViewUrl;
    app.languageCodesISO2A = languageCodes;
    app.ratingHistogram = narrowed(ratingHistogram);
    if (!deviceFamilies.empty()) {
        app.deviceFamilies = deviceFamilies;
    }
    app.hasInAppPurchases = hasInAppPurchases;
    app.hasSubscription = hasSubscription;
    app.hasUnlockPurchase = hasUnlockPurchase;
    app.editorialBadge = editorialBadge;
    app.tagline = tagline;
    app.needsRosetta = needsRosetta;
    return app;
}

const ModelSchema<CachedApp>& CachedApp::schema()
{
    using M = CachedApp;
    static const ModelSchema<M> schema("CachedApp",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"name", &M::name},
                                           {"bundleId", &M::bundleId},
                                           {"sellerName", &M::sellerName},
                                           {"artistId", &M::artistId},
                                           {"kind", &M::kind},
                                           {"price", &M::price},
                                           {"formattedPrice", &M::formattedPrice},
                                           {"currency", &M::currency},
                                           {"rating", &M::rating},
                                           {"ratingCount", &M::ratingCount},
                                           {"version", &M::version},
                                           {"releaseDate", &M::releaseDate},
                                           {"currentVersionReleaseDate", &M::currentVersionReleaseDate},
                                           {"releaseNotes", &M::releaseNotes},
                                           {"appDescription", &M::appDescription},
                                           {"primaryGenreName", &M::primaryGenreName},
                                           {"genres", &M::genres},
                                           {"screenshotUrls", &M::screenshotUrls},
                                           {"ipadScreenshotUrls", &M::ipadScreenshotUrls},
                                           {"artworkUrl512", &M::artworkUrl512},
                                           {"minimumOsVersion", &M::minimumOsVersion},
                                           {"fileSizeBytes", &M::fileSizeBytes},
                                           {"contentAdvisoryRating", &M::contentAdvisoryRating},
                                           {"trackViewUrl", &M::trackViewUrl},
                                           {"languageCodes", &M::languageCodes},
                                           {"updatedAt", &M::updatedAt},
                                           {"ratingHistogram", &M::ratingHistogram},
                                           {"ratingsUpdatedAt", &M::ratingsUpdatedAt},
                                           {"deviceFamilies", &M::deviceFamilies},
                                           {"hasInAppPurchases", &M::hasInAppPurchases},
                                           {"hasSubscription", &M::hasSubscription},
                                           {"hasUnlockPurchase", &M::hasUnlockPurchase},
                                           {"lastViewedAt", &M::lastViewedAt},
                                           {"lastViewedPlatform", &M::lastViewedPlatform},
                                           {"editorialBadge", &M::editorialBadge},
                                           {"tagline", &M::tagline},
                                           {"sellerUrl", &M::sellerUrl},
                                           {"artistViewUrl", &M::artistViewUrl},
                                           {"needsRosetta", &M::needsRosetta},
                                           // Later columns go last, where a store of before them gains them.
                                           {"viewOrder", &M::viewOrder},
                                       },
                                       {{"trackId", "country"}, {"lastViewedAt"}, {"viewOrder"}});
    return schema;
}

} // namespace korvane
