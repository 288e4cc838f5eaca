#pragma once

#include "models/AppFlags.h"
#include "models/ChartSnapshot.h"
#include "models/ChartType.h"
#include "models/Date.h"
#include "models/Deal.h"
#include "models/ITunesApp.h"
#include "models/InAppPurchase.h"
#include "models/Platform.h"
#include "models/PriceAlertEvent.h"
#include "models/PricePoint.h"
#include "models/PriceSeed.h"
#include "models/RankChange.h"
#include "models/RankPointData.h"
#include "models/SeedImportResult.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/WriteUnit.h"
#include "services/AppDatabase.h"
#include "services/DataStoreQueries.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace korvane {

/// The one door through which background work reads and writes the persisted models. It owns a
/// context (and so a connection) of its own; its operations run one at a time under its lock. An
/// operation that changes rows reads them and saves them in one write unit, so that no other
/// connection writes in between; reads stay outside units. Every operation that fails throws
/// StoreError with SQLite's reason: a read never answers a failure as no rows, not found or zero,
/// and a change whose read or save failed is rolled back whole, so that nothing of it stays behind.
class DataStore final : public AppDatabase
{
public:
    using NowSource = std::function<Date()>;

    /// An app of the view history.
    struct RecentView
    {
        ITunesApp app;
        Date viewedAt;
        std::string country;
    };

    /// The apps a deal scan looks up: watched first, then collected, then those stamped ahead of the
    /// clock, then the least recently updated.
    struct DealCandidates
    {
        std::vector<std::int64_t> trackIds;
        int watchedCount = 0;
        int collectedCount = 0;
        /// Every cached app of the storefront.
        std::int64_t knownApps = 0;
    };

    struct DayPosition
    {
        /// The calendar day the position was recorded on; from a store of before that was kept, the
        /// start of that day as it was stored.
        Date day;
        int position = 0;

        bool operator==(const DayPosition&) const = default;
    };

    struct DatedPrice
    {
        Date date;
        double price = 0;

        bool operator==(const DatedPrice&) const = default;
    };

    /// `now` gives the wall-clock time that every written date comes from.
    explicit DataStore(const Store& store, NowSource now = Date::now);
    ~DataStore() override;

    // App records and price points.
    void recordApps(const std::vector<ITunesApp>& apps, const std::string& country) override;
    /// Nothing when the app is not cached in the storefront.
    std::optional<ITunesApp> cachedApp(std::int64_t trackId, const std::string& country);
    /// Oldest first, published history included.
    std::vector<DatedPrice> priceHistory(std::int64_t trackId, const std::string& country);

    // Charts.
    void saveChartCache(const std::string& key, const std::vector<std::int64_t>& trackIds);
    bool hasChartSnapshot(const std::string& chartKey, Date day) override;
    void settleChartSnapshotsAhead(const std::string& chartKey) override;
    std::optional<Date> newestChartSnapshotDay(Date before) override;
    void recordChartSnapshot(const std::string& chartKey, Platform platform, ChartType chart,
                             const std::string& country, std::int64_t genreId,
                             const std::vector<std::int64_t>& trackIds) override;
    /// The app's place (from 1) in each snapshot of the key from the earliest day to today, oldest first.
    std::vector<DayPosition> chartPositions(std::int64_t trackId, const std::string& chartKey,
                                            std::optional<Date> earliestDay = std::nullopt);
    void pruneChartSnapshots(Date cutoff, std::size_t newestDaysKept) override;
    /// The number of snapshots deleted.
    int pruneChartSnapshotsCounted(Date cutoff, std::size_t newestDaysKept = 0);
    /// Movement of each app of the stored list against the list of an earlier day.
    std::map<std::int64_t, RankChange> chartCache(const std::string& key);
    /// The stored list rebuilt from the storefront's cached apps; nothing when none is cached.
    std::optional<std::vector<ITunesApp>> cachedChartApps(const std::string& key, const std::string& country);
    /// Records the position unless the app's newest rank point in the storefront says the same, and saves.
    void recordRankPoints(const ChartPosition& position, std::int64_t trackId, const std::string& country, Date date);
    std::vector<RankPointData> rankHistory(std::int64_t trackId, const std::string& country);

    // View history.
    /// Marks the app viewed now, and for `platform` when given.
    void markViewed(std::int64_t trackId, const std::string& country, std::optional<Platform> platform = std::nullopt);
    std::vector<RecentView> recentlyViewed(int limit);
    void clearViewHistory();
    void removeFromViewHistory(std::int64_t trackId, const std::string& country);

    // Deals.
    /// Largest drop first; ties by later change, then by track id.
    std::vector<Deal> deals(const std::string& country);
    DealCandidates dealCandidates(const std::string& country, int limit);
    std::int64_t cachedAppCount(const std::string& country);

    // Imports.
    void saveImportRecord(const std::string& key, Date stamp);
    void removeImportRecords(const std::string& key);
    /// Nothing when no import was recorded under the key.
    std::optional<Date> importRecord(const std::string& key);
    /// Merges the document's new day prices into the stored ones, one storefront at a time. Throws
    /// StoreError when a storefront's stored prices cannot be read or its new ones cannot be saved:
    /// the document is then no import, though the storefronts saved before it keep theirs, which the
    /// next import finds stored.
    SeedImportResult importPriceSeed(const PriceSeed& seed);

    // Watchlist.
    /// Each storefront with a watched app once, in ascending order.
    std::vector<std::string> watchedStorefronts();
    std::vector<std::int64_t> watchedTrackIds(const std::string& country);
    std::map<std::int64_t, Platform> watchedPlatforms(const std::string& country);
    /// Applies fresh lookups to the watched apps of the storefront and returns the alerts they raise.
    /// An empty id list checks the apps of the results. When the changes cannot be saved, the
    /// StoreError is thrown and no event is raised, so that the next check finds the same changes again.
    std::vector<PriceAlertEvent> applyPriceCheck(const std::vector<ITunesApp>& apps,
                                                 const std::vector<std::int64_t>& ids, const std::string& country);
    /// Records changed in-app purchase prices of watched apps and returns the changes to announce.
    std::vector<PriceAlertEvent>
    applyPurchasePrices(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                        const std::string& country);
    /// Per purchase key, the price before the latest recorded one.
    std::map<std::string, double> purchasePriceHistory(std::int64_t trackId, const std::string& country);
    void recordAlerts(const std::vector<PriceAlertEvent>& events, const std::string& country);
    /// One storefront's price check in one write unit: records the looked-up apps and their prices,
    /// applies them to the watched apps (as applyPriceCheck) and stores an alert per event. Throws
    /// StoreError, with nothing of it saved, when the unit cannot be had, read or saved.
    std::vector<PriceAlertEvent> savePriceCheck(const std::vector<ITunesApp>& apps,
                                                const std::vector<std::int64_t>& ids, const std::string& country);
    /// applyPurchasePrices() and the alerts of its events in one write unit; throws StoreError, with
    /// nothing of it saved, when the unit cannot be had, read or saved.
    std::vector<PriceAlertEvent> savePurchaseCheck(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                                                   const std::string& country);

    // Catalog flags.
    void recordFlags(const std::map<std::int64_t, AppFlags>& flags, const std::string& country) override;
    std::map<std::int64_t, AppFlags> cachedFlags(const std::vector<std::int64_t>& trackIds, const std::string& country,
                                                 Date cutoff) override;

private:
    /// Runs one operation alone; what it throws reaches the caller, with no pending change left.
    template <class Body>
    auto serial(Body body) -> decltype(body());
    /// Runs one operation that changes rows alone and as one write unit, committed when the body
    /// returns; throws StoreError, with nothing of the unit written, when a read or save fails.
    template <class Body>
    auto serialWrite(Body body) -> decltype(body());

    // The bodies of the writes, for a write unit that is open.
    void writeApps(const std::vector<ITunesApp>& apps, const std::string& country);
    std::vector<PriceAlertEvent> priceCheckEvents(const std::vector<ITunesApp>& apps,
                                                  const std::vector<std::int64_t>& ids, const std::string& country);
    std::vector<PriceAlertEvent>
    purchaseCheckEvents(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                        const std::string& country);
    void writeAlerts(const std::vector<PriceAlertEvent>& events, const std::string& country);

    /// The save order of a view saved now; read in the view's write unit, so no two views share one.
    std::int64_t nextViewOrder() const;

    /// Throws StoreError when the read fails.
    template <PersistedModel M>
    std::vector<M> fetchRows(const FetchDescriptor& descriptor) const;
    /// The rows of the given apps of a storefront, fetched in groups of ids.
    template <PersistedModel M>
    std::vector<M> fetchForApps(const std::vector<std::int64_t>& trackIds, const std::string& country,
                                const std::vector<SortKey>& sortBy = {}) const;

    std::optional<PricePoint> appendPricePoint(const ITunesApp& app, const std::string& country, Date now,
                                               const PricePoint* latest);
    void insertRankPointIfChanged(const ChartPosition& position, std::int64_t trackId, const std::string& country,
                                  Date date);
    /// Adds the storefront's new day prices; returns the number of apps that received one.
    int importStorefront(const PriceSeed::StorefrontSeed& storefront, int& pointsInserted);
    std::vector<ChartSnapshot> chartSnapshots(const std::string& chartKey, std::optional<Date> earliestDay) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<ModelContext> m_context;
    NowSource m_now;
};

template <class Body>
auto DataStore::serial(Body body) -> decltype(body())
{
    std::lock_guard lock(m_mutex);
    try {
        return body();
    } catch (...) {
        m_context->rollback();
        throw;
    }
}

template <class Body>
auto DataStore::serialWrite(Body body) -> decltype(body())
{
    return serial([&] {
        WriteUnit unit(*m_context);
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            m_context->save();
            unit.commit();
        } else {
            auto result = body();
            m_context->save();
            unit.commit();
            return result;
        }
    });
}

template <PersistedModel M>
std::vector<M> DataStore::fetchRows(const FetchDescriptor& descriptor) const
{
    return m_context->fetch<M>(descriptor);
}

template <PersistedModel M>
std::vector<M> DataStore::fetchForApps(const std::vector<std::int64_t>& trackIds, const std::string& country,
                                       const std::vector<SortKey>& sortBy) const
{
    std::vector<M> rows;
    for (const auto& group : Queries::idGroups(trackIds)) {
        auto part = fetchRows<M>(Queries::ofApps(group, country, sortBy));
        if (rows.empty()) {
            rows = std::move(part);
        } else {
            rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
    }
    return rows;
}

} // namespace korvane
