#include "models/CachedApp.h"
#include "models/CollectionEntry.h"
#include "models/PricePoint.h"
#include "models/WatchedApp.h"
#include "services/DataStoreFixture.h"

namespace korvane::test {

namespace {

struct History
{
    std::int64_t trackId;
    std::vector<std::pair<double, bool>> points; // price, backfill
};

} // namespace

TEST_F(DataStoreTest, DealsComeFromTheLastTwoPointsOfEachApp)
{
    const std::vector<History> histories = {
        {1, {{4.99, false}}},                               // one point: no deal
        {2, {{4.99, false}, {2.99, false}}},                // 40 %
        {3, {{4.99, false}, {2.99, false}, {4.99, false}}}, // undone by a rise
        {4, {{1.000, false}, {0.999, false}}},              // within the tolerance
        {5, {{1.000, false}, {0.998, false}}},              // 0 %
        {6, {{10.0, true}, {5.0, true}}},                   // published history: 50 %
        {7, {{10.0, false}, {1.0, false}}},                 // not cached here
        {8, {{10.0, false}, {8.0, false}}},                 // 20 %
    };
    for (const History& history : histories) {
        Date date = kNoon.addingSeconds(-30 * kSecondsPerDay);
        for (auto [price, backfill] : history.points) {
            date = date.addingSeconds(kSecondsPerDay);
            put(PricePoint(history.trackId, "us", price, "USD", date, backfill));
        }
        if (history.trackId != 7) {
            database->recordApps({app(history.trackId, std::nullopt)}, "us");
        }
    }
    put(PricePoint(8, "gb", 1.0, "GBP", kNoon, false)); // another storefront never counts
    database->recordApps({app(7, std::nullopt)}, "gb");

    auto deals = database->deals("us");
    std::vector<std::int64_t> ids;
    for (const Deal& deal : deals) {
        ids.push_back(deal.app.trackId);
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{6, 2, 8, 5}));
    EXPECT_EQ(deals[1].previousPrice, 4.99);
    EXPECT_EQ(deals[1].currentPrice, 2.99);
    EXPECT_EQ(deals[1].changedAt, kNoon.addingSeconds(-28 * kSecondsPerDay));
    EXPECT_TRUE(database->deals("de").empty());
}

TEST_F(DataStoreTest, DealCandidatesWatchedThenCollectedThenLeastRecentlyUpdated)
{
    for (std::int64_t id : {1, 2, 3}) {
        put(WatchedApp(app(id, 1.0), Platform::iphone, "us", now));
    }
    put(WatchedApp(app(9, 1.0), Platform::iphone, "gb", now));
    for (std::int64_t id : {3, 4, 4}) {
        put(CollectionEntry(app(id, 1.0), Platform::iphone, "us", ""));
    }
    for (std::int64_t id : {10, 1, 11, 12, 13}) {
        now = now.addingSeconds(60);
        database->recordApps({app(id, 1.0)}, "us");
    }
    auto candidates = database->dealCandidates("us", 7);
    EXPECT_EQ(candidates.trackIds, (std::vector<std::int64_t>{1, 2, 3, 4, 10, 11, 12}));
    EXPECT_EQ(candidates.watchedCount, 3);
    EXPECT_EQ(candidates.collectedCount, 1);
    EXPECT_EQ(candidates.knownApps, 5);

    auto crowded = database->dealCandidates("us", 2);
    EXPECT_EQ(crowded.trackIds, (std::vector<std::int64_t>{1, 2, 3, 4}));
}

} // namespace korvane::test
