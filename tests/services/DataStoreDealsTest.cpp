/*
 * Price histories are laid down point by point with put, which fixes the date, the currency and
 * whether a point is published history, and are then read back as deals. Calling recordApps
 * without a price caches the app and adds no point, so the histories stay as written; an app
 * without a cached record gives no deal. The tests cover which drops count, how deals are sorted
 * and which apps are offered as candidates for a check, and the last one compares deals against
 * the price history.
 */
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
        // The date moves on before each point is saved, so the first point lies 29 days back and
        // the second 28, which is the change date expected of app 2 below.
        Date date = kNoon.addingSeconds(-30 * kSecondsPerDay);
        for (auto [price, backfill] : history.points) {
            date = date.addingSeconds(kSecondsPerDay);
            put(PricePoint(history.trackId, "us", price, "USD", date, backfill));
        }
        // App 7 has a large drop in "us" but gets a record in "gb" only, so there is nothing to
        // list it with.
        if (history.trackId != 7) {
            database->recordApps({app(history.trackId, std::nullopt)}, "us");
        }
    }
    // This would be app 8's newest point if storefronts were mixed, turning its drop from 10 to 8
    // into one from 8 to 1.
    put(PricePoint(8, "gb", 1.0, "GBP", kNoon, false)); // another storefront never counts
    database->recordApps({app(7, std::nullopt)}, "gb");

    auto deals = database->deals("us");
    std::vector<std::int64_t> ids;
    for (const Deal& deal : deals) {
        ids.push_back(deal.app.trackId);
    }
    // Largest drop first: 50, 40, 20 and 0 percent. App 5 fell by 0.002, which rounds to 0 percent
    // but exceeds the tolerance and stays listed; app 4 fell by 0.001 and does not.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{6, 2, 8, 5}));
    EXPECT_EQ(deals[1].previousPrice, 4.99);
    EXPECT_EQ(deals[1].currentPrice, 2.99);
    EXPECT_EQ(deals[1].changedAt, kNoon.addingSeconds(-28 * kSecondsPerDay));
    EXPECT_TRUE(database->deals("de").empty());
}

// Two drops of one size: the one published for a day counts from that day's start on the user's clock,
// so west of UTC it is newer than a check made late on the evening before.
TEST_F(DataStoreTest, DropsOfOneSizeComeNewestFirstByTheUsersDays)
{
    struct Row
    {
        const char* zone;
        std::vector<std::int64_t> expected;
    };

    // The published drop is dated Mar 5. In St. John's that day starts at 03:30 UTC, after the
    // check at 02:00 UTC, so app 1 is newer. In UTC it starts at 00:00 and in Kiritimati at 10:00
    // UTC on Mar 4, both before the check, so app 2 is.
    const Row rows[] = {
        {"America/St_Johns", {1, 2}},
        {"UTC", {2, 1}},
        {"Pacific/Kiritimati", {2, 1}},
    };
    const Date published = *parseUtcDay("2026-03-05");
    put(PricePoint(1, "us", 10.0, "USD", published.addingSeconds(-kSecondsPerDay), true));
    put(PricePoint(1, "us", 5.0, "USD", published, true));
    put(PricePoint(2, "us", 10.0, "USD", published.addingSeconds(-kSecondsPerDay), false));
    // 02:00 UTC: the evening of Mar 4 west of UTC.
    put(PricePoint(2, "us", 5.0, "USD", published.addingSeconds(2 * 3600.0), false));
    database->recordApps({app(1, std::nullopt), app(2, std::nullopt)}, "us");
    // Nothing is saved between the passes; only the zone changes, so the order has to be worked
    // out when the deals are read.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        const LocaleGuard zone("en_US.UTF-8", row.zone);
        std::vector<std::int64_t> ids;
        for (const Deal& deal : database->deals("us")) {
            ids.push_back(deal.app.trackId);
        }
        EXPECT_EQ(ids, row.expected);
    }
}

TEST_F(DataStoreTest, DealCandidatesWatchedThenCollectedThenLeastRecentlyUpdated)
{
    for (std::int64_t id : {1, 2, 3}) {
        put(WatchedApp(app(id, 1.0), Platform::iphone, "us", now));
    }
    // Watched in another storefront, so it must not appear among the candidates for "us".
    put(WatchedApp(app(9, 1.0), Platform::iphone, "gb", now));
    // App 3 is already taken as watched and app 4 is collected twice, so the collection adds a
    // single candidate.
    for (std::int64_t id : {3, 4, 4}) {
        put(CollectionEntry(app(id, 1.0), Platform::iphone, "us", ""));
    }
    // A minute apart, which makes app 10 the least recently updated. App 1 is in the list already
    // as a watched app.
    for (std::int64_t id : {10, 1, 11, 12, 13}) {
        now = now.addingSeconds(60);
        database->recordApps({app(id, 1.0)}, "us");
    }
    auto candidates = database->dealCandidates("us", 7);
    // Three watched apps, one collected and then the oldest updates until the limit of seven is
    // reached; app 13, updated last, falls out.
    EXPECT_EQ(candidates.trackIds, (std::vector<std::int64_t>{1, 2, 3, 4, 10, 11, 12}));
    EXPECT_EQ(candidates.watchedCount, 3);
    EXPECT_EQ(candidates.collectedCount, 1);
    // All apps cached for "us" count, including app 13, which did not fit.
    EXPECT_EQ(candidates.knownApps, 5);

    auto crowded = database->dealCandidates("us", 2);
    // The limit holds back only the cached apps that fill the list up. Watched and collected apps
    // come in full, here four against a limit of two.
    EXPECT_EQ(crowded.trackIds, (std::vector<std::int64_t>{1, 2, 3, 4}));
}

namespace {

/// One stored price of an app, in the order of saving.
struct Saved
{
    double daysFromNow;
    double price;
    bool backfill;
    // No value stands for a price saved without a currency, which is never one of the two points
    // of a deal.
    std::optional<std::string> currency = "USD";
};

struct LatestRow
{
    const char* name;
    std::vector<Saved> saved;
    /// The deal's price before and its price now, or none.
    std::optional<std::pair<double, double>> deal;
    // Days from now at which the deal's second price applies. It is read only for rows with a
    // deal, and 0 means the point counts as of now.
    double changedDaysFromNow = 0;
};

} // namespace

// The deals read each app's last two points from the ends of its runs in the indexes; the price
// history reads the whole history. Both must name the same two, whatever order the points were saved
// in: same dates, times ahead of the clock, published days saved before or after the checks.
TEST_F(DataStoreTest, DealsReadTheSameLatestPointsAsTheWholeHistory)
{
    const std::optional<std::string> none;
    // A check is read no later than the checks saved after it. In "a check saved after one dated
    // later" the 10 dated -1 is pulled back to -3, so the drop to 8 is dated -3. The same holds
    // for a check without a currency: the 10 dated 5 is pulled back to -2, before the published 12
    // at -1, and the last step is a rise. Points on one date follow the order of saving.
    const std::vector<LatestRow> rows = {
        {"checks in date order", {{-2, 10, false}, {-1, 8, false}}, {{10, 8}}, -1},
        {"one date, saved later reads later", {{-1, 10, false}, {-1, 8, false}}, {{10, 8}}, -1},
        {"one date, a rise saved later", {{-1, 8, false}, {-1, 10, false}}, std::nullopt},
        {"a check saved after one dated later", {{-1, 10, false}, {-3, 8, false}}, {{10, 8}}, -3},
        {"a check ahead of the clock, then one now", {{5, 10, false}, {-1, 8, false}}, {{10, 8}}, -1},
        {"a check ahead of the clock reads as now", {{-2, 12, true}, {5, 10, false}}, {{12, 10}}, 0},
        {"published days saved after the checks", {{-10, 10, false}, {-9, 9, false}, {-1, 5, true}}, {{9, 5}}, -1},
        {"a check ahead of the clock before two checks, older published days saved last",
         {{5, 12, false}, {-3, 10, false}, {-2, 8, false}, {-20, 3, true}, {-19, 4, true}},
         {{10, 8}},
         -2},
        {"older published days saved last", {{-3, 10, false}, {-2, 8, false}, {-20, 3, true}}, {{10, 8}}, -2},
        {"published days ahead of the clock tie at now", {{3, 7, true}, {2, 10, true}}, std::nullopt},
        {"published days ahead of the clock, a drop saved last", {{2, 10, true}, {3, 7, true}}, {{10, 7}}, 0},
        {"a published day and a check on one date", {{-1, 10, false}, {-1, 8, true}}, {{10, 8}}, -1},
        {"a check and a published day on one date", {{-1, 8, true}, {-1, 10, false}}, std::nullopt},
        {"a price without a currency between", {{-3, 10, false}, {-2, 5, false, none}, {-1, 8, false}}, {{10, 8}}, -1},
        {"a price without a currency last", {{-3, 10, false}, {-2, 5, false, none}}, std::nullopt},
        {"a published day without a currency last",
         {{-3, 10, false}, {-2, 8, false}, {-1, 1, true, none}},
         {{10, 8}},
         -2},
        {"a check without a currency still dates the checks before it",
         {{-1, 12, true}, {5, 10, false}, {-2, 7, false, none}},
         std::nullopt},
        {"two currencies", {{-2, 10, false}, {-1, 8, false, "EUR"}}, std::nullopt},
        {"a long history ends in a rise",
         {{-9, 9, false}, {-8, 8, false}, {-7, 7, false}, {-6, 9, false}},
         std::nullopt},
    };
    std::int64_t trackId = 100;
    for (const LatestRow& row : rows) {
        SCOPED_TRACE(row.name);
        ++trackId;
        for (const Saved& point : row.saved) {
            // Points are saved in the order the row lists them, independent of their dates; that
            // order settles ties, so sorting a row would change its case.
            put(PricePoint(trackId, "us", point.price, point.currency,
                           now.addingSeconds(point.daysFromNow * kSecondsPerDay), point.backfill));
        }
        database->recordApps({app(trackId, std::nullopt)}, "us");

        std::optional<std::pair<double, double>> listed;
        Date changedAt;
        // Apps of earlier rows stay in the store and may have deals of their own, so the one for
        // this row is picked out by its id.
        for (const Deal& deal : database->deals("us")) {
            if (deal.app.trackId == trackId) {
                listed = std::pair(deal.previousPrice, deal.currentPrice);
                changedAt = deal.changedAt;
            }
        }
        EXPECT_EQ(listed, row.deal);
        const auto history = database->priceHistory(trackId, "us");
        std::optional<std::pair<double, double>> read;
        // Rebuilds the deal from the end of the full history. Fewer than two points, or no drop
        // between the last two, gives no value, just as an app missing from the deals does.
        if (history.size() >= 2 && priceDropped(history[history.size() - 2].price, history.back().price)) {
            read = std::pair(history[history.size() - 2].price, history.back().price);
        }
        EXPECT_EQ(read, row.deal) << "the price history reads other latest points";
        if (row.deal) {
            EXPECT_EQ(changedAt, now.addingSeconds(row.changedDaysFromNow * kSecondsPerDay));
            // The history must show the adjusted date too, so a point stamped ahead of the clock
            // has now as its date in both readings.
            EXPECT_EQ(history.back().date, changedAt);
        }
    }
}

} // namespace korvane::test
