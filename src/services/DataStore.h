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
#include <unordered_map>
#include <vector>

namespace korvane {

/// The one door through which background work reads and writes the persisted models. It owns a
/// context (and so a connection) of its own; its operations run one at a time under its lock. An
/// operation that changes rows reads them and saves them in one write unit, so that no other
/// connection writes in between; reads stay outside units. No operation throws: a failed read
/// counts as no rows, and a failed save is rolled back so that nothing of the operation stays behind.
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

    /// The apps a deal scan looks up: watched first, then collected, then the least recently updated.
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
    std::optional<ITunesApp> cachedApp(std::int64_t trackId, const std::string& country);
    /// Oldest first, published history included.
    std::vector<DatedPrice> priceHistory(std::int64_t trackId, const std::string& country);

    // Charts.
    void saveChartCache(const std::string& key, const std::vector<std::int64_t>& trackIds);
    bool hasChartSnapshot(const std::string& chartKey, Date day) override;
    void recordChartSnapshot(const std::string& chartKey, Platform platform, ChartType chart,
                             const std::string& country, std::int64_t genreId,
                             const std::vector<std::int64_t>& trackIds) override;
    /// The app's place (from 1) in each snapshot of the key on or after the earliest day, oldest first.
    std::vector<DayPosition> chartPositions(std::int64_t trackId, const std::string& chartKey,
                                            std::optional<Date> earliestDay = std::nullopt);
    void pruneChartSnapshots(Date cutoff) override;
    /// The number of snapshots deleted.
    int pruneChartSnapshotsCounted(Date cutoff);
    /// Movement of each app of the stored list against the list of an earlier day.
    std::map<std::int64_t, RankChange> chartCache(const std::string& key);
    /// The stored list rebuilt from the storefront's cached apps; nothing when none is cached.
    std::optional<std::vector<ITunesApp>> cachedChartApps(const std::string& key, const std::string& country);
    /// Records the position unless the app's newest rank point in the storefront says the same, and saves.
    void recordRankPoints(const ChartPosition& position, std::int64_t trackId, const std::string& country, Date date);
    std::vector<RankPointData> rankHistory(std::int64_t trackId, const std::string& country);

    // View history.
    void markViewed(std::int64_t trackId, const std::string& country);
    std::vector<RecentView> recentlyViewed(int limit);
    void clearViewHistory();
    void removeFromViewHistory(std::int64_t trackId, const std::string& country);

    // Deals.
    /// Largest drop first; ties by later change, then by track id.
    std::vector<Deal> deals(const std::string& country);
    DealCandidates dealCandidates(const std::string& country, int limit);
    std::int64_t cachedAppCount(const std::string& country);

    // Imports.
    std::optional<Date> importRecord(const std::string& key);
    void saveImportRecord(const std::string& key, Date stamp);
    void removeImportRecords(const std::string& key);
    /// Merges the document's new day prices into the stored ones, one storefront at a time; nothing
    /// when a storefront's stored prices could not be read or its new ones could not be saved (the
    /// storefronts saved before it keep theirs, which the next import finds stored).
    std::optional<SeedImportResult> importPriceSeed(const PriceSeed& seed);

    // Watchlist.
    /// Each storefront with a watched app once, in ascending order.
    std::vector<std::string> watchedStorefronts();
    std::vector<std::int64_t> watchedTrackIds(const std::string& country);
    std::map<std::int64_t, Platform> watchedPlatforms(const std::string& country);
    /// Applies fresh lookups to the watched apps of the storefront and returns the alerts they raise.
    /// An empty id list checks the apps of the results. When the changes cannot be saved, no events
    /// are returned, so that the next check finds the same changes again.
    std::vector<PriceAlertEvent> applyPriceCheck(const std::vector<ITunesApp>& apps,
                                                 const std::vector<std::int64_t>& ids, const std::string& country);
    /// Records changed in-app purchase prices of watched apps and returns the changes to announce;
    /// none when the points cannot be saved.
    std::vector<PriceAlertEvent>
    applyPurchasePrices(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                        const std::string& country);
    /// Per purchase key, the price before the latest recorded one.
    std::map<std::string, double> purchasePriceHistory(std::int64_t trackId, const std::string& country);
    void recordAlerts(const std::vector<PriceAlertEvent>& events, const std::string& country);
    /// One storefront's price check in one write unit: records the looked-up apps and their prices,
    /// applies them to the watched apps (as applyPriceCheck) and stores an alert per event. Throws
    /// StoreError, with nothing of it saved, when the unit cannot be had or saved.
    std::vector<PriceAlertEvent> savePriceCheck(const std::vector<ITunesApp>& apps,
                                                const std::vector<std::int64_t>& ids, const std::string& country);
    /// applyPurchasePrices() and the alerts of its events in one write unit; throws StoreError, with
    /// nothing of it saved, when the unit cannot be had or saved.
    std::vector<PriceAlertEvent> savePurchaseCheck(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                                                   const std::string& country);

    // Catalog flags.
    void recordFlags(const std::map<std::int64_t, AppFlags>& flags, const std::string& country) override;
    std::map<std::int64_t, AppFlags> cachedFlags(const std::vector<std::int64_t>& trackIds, const std::string& country,
                                                 Date cutoff) override;

private:
    /// Runs one operation alone; anything it throws leaves no pending change and gives the fallback.
    template <class Result, class Body>
    Result serial(Result fallback, Body body);
    template <class Body>
    void serial(Body body);
    /// Runs one operation that changes rows alone and as one write unit, committed when the body
    /// returns; the fallback when the unit cannot be had or committed.
    template <class Result, class Body>
    Result serialWrite(Result fallback, Body body);
    template <class Body>
    void serialWrite(Body body);
    /// serialWrite() that throws StoreError, with nothing of the unit written, when it fails.
    template <class Body>
    auto serialWriteOrThrow(Body body) -> decltype(body());

    // The bodies of the writes, for a write unit that is open.
    void writeApps(const std::vector<ITunesApp>& apps, const std::string& country);
    std::vector<PriceAlertEvent> priceCheckEvents(const std::vector<ITunesApp>& apps,
                                                  const std::vector<std::int64_t>& ids, const std::string& country);
    std::vector<PriceAlertEvent>
    purchaseCheckEvents(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                        const std::string& country);
    void writeAlerts(const std::vector<PriceAlertEvent>& events, const std::string& country);

    /// A failed read is no rows.
    template <PersistedModel M>
    std::vector<M> fetchRows(const FetchDescriptor& descriptor) const;
    template <PersistedModel M>
    std::optional<std::vector<M>> tryFetch(const FetchDescriptor& descriptor) const;
    /// The rows of the given apps of a storefront, fetched in groups of ids; nothing when a read failed.
    template <PersistedModel M>
    std::optional<std::vector<M>> fetchForApps(const std::vector<std::int64_t>& trackIds, const std::string& country,
                                               const std::vector<SortKey>& sortBy = {}) const;
    /// Saves; on failure forgets the pending changes and answers false.
    bool saveChanges();

    std::optional<PricePoint> appendPricePoint(const ITunesApp& app, const std::string& country, Date now,
                                               const PricePoint* latest);
    void insertRankPointIfChanged(const ChartPosition& position, std::int64_t trackId, const std::string& country,
                                  Date date);
    /// Adds the storefront's new day prices; returns the number of apps that received one, nothing
    /// when the storefront's stored points could not be read.
    std::optional<int> importStorefront(const PriceSeed::StorefrontSeed& storefront, int& pointsInserted);
    std::vector<ChartSnapshot> chartSnapshots(const std::string& chartKey, std::optional<Date> earliestDay) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<ModelContext> m_context;
    NowSource m_now;
};

template <class Result, class Body>
Result DataStore::serial(Result fallback, Body body)
{
    std::lock_guard lock(m_mutex);
    try {
        return body();
    } catch (const std::exception&) {
        m_context->rollback();
        return fallback;
    }
}

template <class Body>
void DataStore::serial(Body body)
{
    std::lock_guard lock(m_mutex);
    try {
        body();
    } catch (const std::exception&) {
        m_context->rollback();
    }
}

template <class Result, class Body>
Result DataStore::serialWrite(Result fallback, Body body)
{
    return serial(std::move(fallback), [&] {
        WriteUnit unit(*m_context);
        Result result = body();
        unit.commit();
        return result;
    });
}

template <class Body>
void DataStore::serialWrite(Body body)
{
    serial([&] {
        WriteUnit unit(*m_context);
        body();
        unit.commit();
    });
}

template <class Body>
auto DataStore::serialWriteOrThrow(Body body) -> decltype(body())
{
    std::lock_guard lock(m_mutex);
    try {
        WriteUnit unit(*m_context);
        auto result = body();
        unit.commit();
        return result;
    } catch (...) {
        m_context->rollback();
        throw;
    }
}

template <PersistedModel M>
std::optional<std::vector<M>> DataStore::tryFetch(const FetchDescriptor& descriptor) const
{
    try {
        return m_context->fetch<M>(descriptor);
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

template <PersistedModel M>
std::vector<M> DataStore::fetchRows(const FetchDescriptor& descriptor) const
{
    return tryFetch<M>(descriptor).value_or(std::vector<M>{});
}

template <PersistedModel M>
std::optional<std::vector<M>> DataStore::fetchForApps(const std::vector<std::int64_t>& trackIds,
                                                      const std::string& country,
                                                      const std::vector<SortKey>& sortBy) const
{
    std::vector<M> rows;
    for (const auto& group : Queries::idGroups(trackIds)) {
        auto part = tryFetch<M>(Queries::ofApps(group, country, sortBy));
        if (!part) {
            return std::nullopt;
        }
        if (rows.empty()) {
            rows = std::move(*part);
        } else {
            rows.insert(rows.end(), std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
        }
    }
    return rows;
}

} // namespace korvane
