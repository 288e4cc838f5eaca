/*
 * Narrows a list of apps to those that pass every criterion set. apply reads the clock once and
 * copies each app that matches accepts; matches stops at the first criterion that fails and hands
 * several of them to the small helpers above it, where a neutral filter value lets the app
 * through. The remaining methods describe the criteria themselves: how many are set, whether they
 * wait for facts from the catalog, and how many apps stayed unjudged because those facts failed to
 * arrive. A criterion added to matches must also be counted in activeCount.
 */
#include "models/AppFilters.h"

#include "models/CalendarDays.h"
#include "models/ITunesApp.h"
#include "models/MonetizationModel.h"
#include "models/StorePrice.h"
#include "models/WholeNumber.h"

#include <algorithm>

namespace korvane {

namespace {

bool passesPrice(PriceFilter filter, const ITunesApp& app)
{
    // A price the store gave unreadably is neither free nor paid: it passes no price filter.
    switch (filter) {
    case PriceFilter::any:
        return true;
    case PriceFilter::free:
        return StorePrice::isFree(app.price, app.formattedPrice);
    case PriceFilter::paid:
        // Paid needs a price that is present and above 0; an absent one must not slip through as
        // paid.
        return app.price && *app.price > 0;
    }
    // Reached only by a value that no case above names; such a filter tests nothing.
    return true;
}

bool passesUpdated(UpdatedFilter filter, const ITunesApp& app, Date now)
{
    const auto period = periodSeconds(filter);
    if (!period) {
        return true;
    }
    // The limit is inclusive: an update exactly one period old still passes. An app without an
    // update date fails once a period is set.
    return app.currentVersionReleaseDate && elapsedSeconds(*app.currentVersionReleaseDate, now) <= *period;
}

bool passesSize(SizeFilter filter, const ITunesApp& app)
{
    const auto limit = limitBytes(filter);
    if (!limit) {
        return true;
    }
    // The size arrives as text. When it is absent or does not parse, size stays empty and the app
    // fails, because its size cannot be shown to be within the limit.
    const auto size = app.fileSizeBytes ? parseWholeNumber(*app.fileSizeBytes) : std::nullopt;
    return size && *size <= *limit;
}

bool passesGenre(const std::optional<std::string>& genre, const ITunesApp& app)
{
    if (!genre) {
        return true;
    }
    // genre is known to be set here, so an app without a primary genre compares unequal and falls
    // through to its list of genres.
    if (app.primaryGenreName == genre) {
        return true;
    }
    return app.genres && std::find(app.genres->begin(), app.genres->end(), *genre) != app.genres->end();
}

bool passesPurchases(PurchaseFilter filter, const ITunesApp& app)
{
    switch (filter) {
    case PurchaseFilter::any:
        return true;
    case PurchaseFilter::hasSubscription:
        // An empty optional equals neither true nor false, so an app whose flag is unknown fails
        // both this case and its opposite. The two cases therefore do not split the list into
        // complementary halves.
        return app.hasSubscription == true;
    case PurchaseFilter::noSubscription:
        return app.hasSubscription == false;
    case PurchaseFilter::hasInAppPurchases:
        return app.hasInAppPurchases == true;
    case PurchaseFilter::noInAppPurchases:
        return app.hasInAppPurchases == false;
    case PurchaseFilter::buyOutright: {
        // monetizationModel gives an app a single value, so one that comes out as
        // subscriptionOrOneTime passes here and fails subscriptionOnly.
        const auto model = monetizationModel(app);
        return model == MonetizationModel::paidOnce || model == MonetizationModel::oneTimeOnly ||
               model == MonetizationModel::subscriptionOrOneTime;
    }
    case PurchaseFilter::subscriptionOnly:
        return monetizationModel(app) == MonetizationModel::subscriptionOnly;
    }
    return true;
}

// Whether the app carries every flag that the purchase criterion reads.
bool purchaseFactsKnown(PurchaseFilter filter, const ITunesApp& app)
{
    switch (filter) {
    case PurchaseFilter::any:
        return true;
    case PurchaseFilter::hasSubscription:
    case PurchaseFilter::noSubscription:
        return app.hasSubscription.has_value();
    case PurchaseFilter::hasInAppPurchases:
    case PurchaseFilter::noInAppPurchases:
        return app.hasInAppPurchases.has_value();
    // These two criteria go through monetizationModel, so both flags have to be present before the
    // app counts as known.
    case PurchaseFilter::buyOutright:
    case PurchaseFilter::subscriptionOnly:
        return app.hasSubscription.has_value() && app.hasInAppPurchases.has_value();
    }
    return true;
}

bool passesArchitecture(ArchitectureFilter filter, const ITunesApp& app)
{
    switch (filter) {
    case ArchitectureFilter::any:
        return true;
    case ArchitectureFilter::appleSilicon:
        // As with the purchase flags, an app whose needsRosetta is empty passes neither of the two
        // architectures.
        return app.needsRosetta == false;
    case ArchitectureFilter::needsRosetta:
        return app.needsRosetta == true;
    }
    return true;
}

} // namespace

std::vector<ITunesApp> AppFilters::apply(const std::vector<ITunesApp>& apps,
                                         const std::unordered_set<std::int64_t>& ownedIds) const
{
    const Date now = Date::now();
    std::vector<ITunesApp> kept;
    kept.reserve(apps.size());
    std::copy_if(apps.begin(), apps.end(), std::back_inserter(kept),
                 [&](const ITunesApp& app) { return matches(app, ownedIds, now); });
    return kept;
}

bool AppFilters::matches(const ITunesApp& app, const std::unordered_set<std::int64_t>& ownedIds, Date now) const
{
    if (hideOwned && !ownedIds.empty() && ownedIds.contains(app.trackId)) {
        return false;
    }
    if (!passesPrice(price, app)) {
        return false;
    }
    // A price that is absent but not unknown counts as 0. With a limit of 5, prices of 0 and 5
    // pass while 5.99 fails. The comparison is a negated <= so that a NaN on either side rejects
    // the app.
    if (maxPrice && (StorePrice::isUnknown(app.price, app.formattedPrice) || !(app.price.value_or(0) <= *maxPrice))) {
        return false;
    }
    // With a minimum of 4, a rating of 4.0 passes and 3.9 fails, and so does an app without a
    // rating. A minimum of 0 skips the test, which lets unrated apps through.
    if (minRating > 0 && !(app.averageUserRating && *app.averageUserRating >= minRating)) {
        return false;
    }
    if (minRatingCount > 0 && !(app.userRatingCount && *app.userRatingCount >= minRatingCount)) {
        return false;
    }
    if (!passesUpdated(updatedWithin, app, now) || !passesSize(maxSize, app) || !passesGenre(genre, app)) {
        return false;
    }
    if (!passesPurchases(purchases, app) || !passesArchitecture(architecture, app)) {
        return false;
    }
    // The release criterion reads the clock itself: its cutoff is a calendar date, not an age.
    return runsOn.matches(app) && released.matches(app);
}

int AppFilters::activeCount() const
{
    // One entry per criterion, each true under the condition that makes matches test it. A free
    // price filter together with a minimum rating of 4 gives 2.
    const bool set[] = {
        price != PriceFilter::any,
        maxPrice.has_value(),
        minRating > 0,
        minRatingCount >= 1,
        updatedWithin != UpdatedFilter::any,
        maxSize != SizeFilter::any,
        genre.has_value(),
        purchases != PurchaseFilter::any,
        runsOn.kind() != OSRequirement::Kind::any,
        architecture != ArchitectureFilter::any,
        released.kind() != ReleasedFilter::Kind::any,
        hideOwned,
    };
    return static_cast<int>(std::count(std::begin(set), std::end(set), true));
}

bool AppFilters::needsCatalogFlags() const
{
    return purchases != PurchaseFilter::any || architecture != ArchitectureFilter::any;
}

bool AppFilters::needsCatalogRatings(Platform platform) const
{
    return platform == Platform::mac && (minRating > 0 || minRatingCount >= 1);
}

std::size_t AppFilters::unjudgedCount(const std::vector<ITunesApp>& apps, Platform platform) const
{
    if (!waitsForCatalog(platform)) {
        return 0;
    }
    // Only an app that a failed catalog left without a fact some criterion reads: one judged from what it
    // already carries (a lookup's rating, say) was checked whether or not the catalog answered.
    const bool ratings = needsCatalogRatings(platform);
    return static_cast<std::size_t>(std::count_if(apps.begin(), apps.end(), [&](const ITunesApp& app) {
        // An app whose catalog request did not fail is left out of the count, even if some of its
        // facts are absent.
        if (!app.flagsFailure) {
            return false;
        }
        // A lookup on the Mac answers 0 from 0 ratings for every app: that is no rating.
        const bool rated = app.averageUserRating && app.userRatingCount && *app.userRatingCount > 0;
        const bool ratingUnknown = ratings && (minRating > 0 || minRatingCount >= 1) && !rated;
        // One missing fact is enough, and an app lacking several still counts once. With the
        // criterion hasInAppPurchases, a failed app that already carries that flag is not counted;
        // without it, it is.
        return ratingUnknown || !purchaseFactsKnown(purchases, app) ||
               (architecture != ArchitectureFilter::any && !app.needsRosetta);
    }));
}

} // namespace korvane
