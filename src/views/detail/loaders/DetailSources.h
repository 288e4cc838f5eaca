#pragma once

#include "models/AppBundleInfo.h"
#include "models/AppEnrichment.h"
#include "models/AppFlags.h"
#include "models/EditorialStory.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/PricePointData.h"
#include "models/RankPointData.h"
#include "platform/CancelToken.h"
#include "services/StoreScraper.h"

#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class RatingsService;
struct SharedClients;

/// The database and store reads of the detail page's loaders; every call runs on the pool. The store
/// calls throw on failure unless their line says otherwise.
struct DetailSources
{
    /// One recorded position a day in a daily chart, oldest first.
    struct DayPosition
    {
        Date day;
        int position = 0;
    };

    std::function<void(std::int64_t trackId, const std::string& country, Platform platform)> markViewed;
    std::function<std::vector<PricePointData>(std::int64_t trackId, const std::string& country)> priceHistory;
    std::function<std::map<std::string, double>(std::int64_t trackId, const std::string& country)> purchasePriceHistory;
    std::function<std::vector<RankPointData>(std::int64_t trackId, const std::string& country)> rankHistory;
    std::function<std::vector<DayPosition>(std::int64_t trackId, const std::string& chartKey)> chartPositions;
    /// Records the position unless the newest stored one says the same, and saves.
    std::function<void(const ChartPosition& position, std::int64_t trackId, const std::string& country, Date date)>
        recordRankPoints;
    std::function<AppEnrichment(std::int64_t trackId, Platform platform, const std::string& country,
                                const CancelToken& cancel)>
        enrichment;
    std::function<std::vector<EditorialStory>(const std::vector<std::string>& ids, Platform platform,
                                              const std::string& country, const CancelToken& cancel)>
        editorialStories;
    std::function<std::vector<ITunesApp>(const std::vector<std::int64_t>& ids, const std::string& country,
                                         const CancelToken& cancel)>
        lookup;
    std::function<std::vector<ITunesApp>(std::int64_t artistId, const std::string& entity, const std::string& country,
                                         const CancelToken& cancel)>
        developerApps;
    /// Shared with every other reader of the same page: it is fetched once per app and storefront.
    std::function<StoreScraper::ProductPage(std::int64_t trackId, const std::string& country,
                                            const CancelToken& cancel)>
        productPage;
    std::function<std::vector<AppBundleInfo>(const std::vector<std::int64_t>& ids, const std::string& country,
                                             const CancelToken& cancel)>
        bundles;
    /// Throws when the catalog could not be asked: a failure is never an answer without the apps.
    std::function<std::map<std::int64_t, AppFlags>(const std::vector<std::int64_t>& ids, bool isMac,
                                                   const std::string& country, const CancelToken& cancel)>
        flags;
    /// Never throws.
    std::function<void(const std::vector<ITunesApp>& apps, const std::string& country)> recordApps;
    /// Never throws.
    std::function<void(const std::map<std::int64_t, AppFlags>& flags, const std::string& country)> recordFlags;
    /// The flags of a list in batches, streamed with streamRatings().
    const RatingsService* ratings = nullptr;
    QThreadPool* pool = nullptr;

    /// The application's database and catalog.
    static DetailSources from(SharedClients& clients, QThreadPool& pool);
};

} // namespace korvane
