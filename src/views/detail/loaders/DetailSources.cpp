/*
 * Builds the functions through which the detail page's loaders reach the database, the catalog,
 * the lookup client and the product page scraper. Each lambda captures a plain pointer to its
 * client, so copies of the result share the same clients, and those clients and the pool must
 * outlive every copy. Most calls pass their arguments straight on; the price and chart histories
 * are converted to the page's own types, and the two that record store answers turn a StoreError
 * into a warning.
 */
#include "views/detail/loaders/DetailSources.h"

#include "app/SharedClients.h"
#include "platform/StoreError.h"
#include "services/DataStore.h"

#include <QtGlobal>

namespace korvane {

DetailSources DetailSources::from(SharedClients& clients, QThreadPool& pool)
{
    DetailSources sources;
    // The pointer is taken once and used without a test, so the store must exist before this call
    // and must not be replaced while a copy is in use.
    DataStore* store = clients.dataStore.get();
    CatalogClient* catalog = &clients.catalog;
    // The database calls from here to recordRankPoints catch nothing, so an exception from the
    // store reaches the caller.
    sources.markViewed = [store](std::int64_t trackId, const std::string& country, Platform platform) {
        store->markViewed(trackId, country, platform);
    };
    sources.priceHistory = [store](std::int64_t trackId, const std::string& country) {
        // Only the date and the price are carried over, in the order the store returns them.
        std::vector<PricePointData> points;
        for (const auto& dated : store->priceHistory(trackId, country)) {
            points.push_back({dated.date, dated.price});
        }
        return points;
    };
    sources.purchasePriceHistory = [store](std::int64_t trackId, const std::string& country) {
        return store->purchasePriceHistory(trackId, country);
    };
    sources.rankHistory = [store](std::int64_t trackId, const std::string& country) {
        return store->rankHistory(trackId, country);
    };
    sources.chartPositions = [store](std::int64_t trackId, const std::string& chartKey) {
        // The order is the store's own; nothing here sorts the days.
        std::vector<DayPosition> positions;
        for (const auto& stored : store->chartPositions(trackId, chartKey)) {
            positions.push_back({stored.day, stored.position});
        }
        return positions;
    };
    sources.recordRankPoints = [store](const ChartPosition& position, std::int64_t trackId, const std::string& country,
                                       Date date) {
        store->recordRankPoints(position, trackId, country, date);
    };
    sources.enrichment = [catalog](std::int64_t trackId, Platform platform, const std::string& country,
                                   const CancelToken& cancel) {
        return catalog->enrichment(trackId, platform, country, cancel);
    };
    sources.editorialStories = [catalog](const std::vector<std::string>& ids, Platform platform,
                                         const std::string& country, const CancelToken& cancel) {
        return catalog->editorialStories(ids, platform, country, cancel);
    };
    ITunesClient* itunes = &clients.itunes;
    StoreScraper* scraper = &clients.scraper;
    sources.lookup = [itunes](const std::vector<std::int64_t>& ids, const std::string& country,
                              const CancelToken& cancel) {
        return itunes->lookup(ids, country, cancel);
    };
    sources.developerApps = [itunes](std::int64_t artistId, const std::string& entity, const std::string& country,
                                     const CancelToken& cancel) {
        return itunes->developerApps(artistId, entity, country, cancel);
    };
    sources.productPage = [scraper](std::int64_t trackId, const std::string& country, const CancelToken& cancel) {
        return scraper->productPage(trackId, country, cancel);
    };
    sources.bundles = [catalog](const std::vector<std::int64_t>& ids, const std::string& country,
                                const CancelToken& cancel) {
        return catalog->bundles(ids, country, cancel);
    };
    // loadFlags takes a missing id as an answer and an exception as a failure, so this call must
    // not turn an error into an empty map.
    sources.flags = [catalog](const std::vector<std::int64_t>& ids, bool isMac, const std::string& country,
                              const CancelToken& cancel) {
        return catalog->checkedFlags(ids, isMac, country, cancel);
    };
    // What the store answered is shown whether or not the library could keep it: a record only spares
    // a later request.
    sources.recordApps = [store](const std::vector<ITunesApp>& apps, const std::string& country) {
        // lookUpApp calls this in the worker step that returns the records, so a StoreError let
        // through would make a good answer look like a failed lookup.
        try {
            store->recordApps(apps, country);
        } catch (const StoreError& failure) {
            qWarning("Korvane: the app's records could not be kept: %s", failure.what());
        }
    };
    sources.recordFlags = [store](const std::map<std::int64_t, AppFlags>& flags, const std::string& country) {
        // loadFlags also records before it returns the flags, so the warning is the only trace of
        // a failed write.
        try {
            store->recordFlags(flags, country);
        } catch (const StoreError& failure) {
            qWarning("Korvane: the app's catalog flags could not be kept: %s", failure.what());
        }
    };
    // The service itself is handed over, because streamRatings() takes it and delivers its batches
    // through a callback.
    sources.ratings = &clients.ratings;
    // The loaders dereference the pool without a test, and it is null by default, so sources put
    // together by hand must set it too.
    sources.pool = &pool;
    return sources;
}

} // namespace korvane
