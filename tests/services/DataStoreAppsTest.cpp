/*
 * Records given to recordApps become cached rows and price points here, and markViewed stamps
 * those rows for the view history. The tests set the fixture's clock `now` before a call, since
 * the store dates what it saves by it. Results are read back both through the store's own queries
 * and as raw rows through saved<>. The later tests run the clock ahead and back, because views
 * have to follow the order they were saved in rather than their stamps; the last one removes the
 * column holding that order and reopens the store.
 */
#include "models/CachedApp.h"
#include "models/PricePoint.h"
#include "services/DataStoreFixture.h"
#include "support/ClockJumps.h"

namespace korvane::test {

namespace {

// Keeps the order of the history, so one comparison with a literal list checks the prices, how
// many there are and how they are sorted.
std::vector<double> pointPrices(const std::vector<DataStore::DatedPrice>& history)
{
    std::vector<double> prices;
    for (const auto& point : history) {
        prices.push_back(point.price);
    }
    return prices;
}

} // namespace

TEST_F(DataStoreTest, PricePointsOnlyWhenThePriceMovesAndZeroOnlyWhenItReadsFree)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<std::optional<double>, std::optional<std::string>>> sightings;
        std::vector<double> points;
    };

    // A new point needs a move beyond the tolerance: 4.99 to 4.9905 differs by 0.0005 and adds
    // nothing, 4.99 to 5.0 differs by 0.01 and does. A price of 0 is also held against its text:
    // "Free", zero digits of another script or no text at all let it through, while "$4.99" beside
    // a 0 contradicts it and leaves the history at 4.99.
    const std::vector<Row> rows = {
        {"same price twice", {{4.99, "$4.99"}, {4.99, "$4.99"}}, {4.99}},
        {"within the tolerance", {{4.99, "$4.99"}, {4.9905, "$4.99"}}, {4.99}},
        {"a cent higher", {{4.99, "$4.99"}, {5.0, "$5.00"}}, {4.99, 5.0}},
        {"to free", {{4.99, "$4.99"}, {0.0, "Free"}}, {4.99, 0.0}},
        {"zero shown as zero in another script", {{0.0, "٠٫٠٠ US$"}}, {0.0}},
        {"zero shown as an amount", {{4.99, "$4.99"}, {0.0, "$4.99"}}, {4.99}},
        {"zero without a text", {{0.0, std::nullopt}}, {0.0}},
        {"no price", {{std::nullopt, "$1.99"}}, {}},
    };
    std::int64_t trackId = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh app for each row, from 101 on, because the rows share one store and an earlier
        // row's points would otherwise join the history.
        ++trackId;
        for (const auto& [price, text] : row.sightings) {
            now = now.addingSeconds(60);
            database->recordApps({app(trackId, price, text)}, "us");
        }
        EXPECT_EQ(pointPrices(database->priceHistory(trackId, "us")), row.points);
        // One cached row whatever the price did, even in the "no price" row, where the history
        // stays empty.
        EXPECT_EQ(saved<CachedApp>(Predicate::equal("trackId", trackId)).size(), 1u);
    }
}

TEST_F(DataStoreTest, AZeroShownAsAnAmountStillRefreshesTheCachedRecord)
{
    database->recordApps({app(1, 4.99, "$4.99", "Old")}, "us");
    now = now.addingSeconds(3600);
    // The 0 contradicts its text, so it makes no price point, yet the name and the update time
    // still have to be taken over from this record.
    database->recordApps({app(1, 0.0, "$4.99", "New")}, "us");
    auto cached = database->cachedApp(1, "us");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->trackName, "New");
    EXPECT_EQ(saved<CachedApp>().front().updatedAt, now);
}

TEST_F(DataStoreTest, OneBatchWithAnAppTwiceMakesOneRowRefreshedByTheSecond)
{
    // The three entries are handled in order within one save. 2.9905 is 0.0005 from 2.99 and adds
    // no point, 1.99 does, so the history is 2.99, 1.99. The last entry carries the default name
    // "App", and that is the name the single row ends with.
    database->recordApps({app(1, 2.99, "$2.99", "First"), app(1, 2.9905, "$2.99", "Second"), app(1, 1.99, "$1.99")},
                         "us");
    auto rows = saved<CachedApp>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, "App");
    EXPECT_EQ(pointPrices(database->priceHistory(1, "us")), (std::vector<double>{2.99, 1.99}));
}

TEST_F(DataStoreTest, ABackfillPointCountsAsTheLatestPoint)
{
    // The check at 3.99 is five days old and the backfill at 2.99 one day old. The new sighting at
    // 2.99 matches the later of the two and adds nothing; measured against the last check instead,
    // it would leave a third row.
    put(PricePoint(7, "us", 3.99, "USD", kNoon.addingSeconds(-5 * kSecondsPerDay), false));
    put(PricePoint(7, "us", 2.99, "USD", kNoon.addingSeconds(-kSecondsPerDay), true));
    database->recordApps({app(7, 2.99, "$2.99")}, "us");
    EXPECT_EQ(saved<PricePoint>().size(), 2u);
}

TEST_F(DataStoreTest, StorefrontsAreKeptApartAndTheirCodesUnchanged)
{
    database->recordApps({app(1, 1.99, "$1.99")}, "us");
    // Storefront codes are compared by case and stored as given, so "US" opens a second cached row
    // and a price history of its own beside "us".
    database->recordApps({app(1, 1.99, "$1.99")}, "US");
    EXPECT_EQ(saved<CachedApp>().size(), 2u);
    EXPECT_EQ(saved<PricePoint>(Predicate::equal("country", std::string("US"))).size(), 1u);
    EXPECT_FALSE(database->cachedApp(1, "gb"));
    EXPECT_TRUE(database->priceHistory(1, "gb").empty());
}

TEST_F(DataStoreTest, TwoContextsSeeEachOthersSaves)
{
    // A second DataStore over the same store. Its save has to find the row the first one wrote, or
    // app 1 would end up with two rows, and the first has to read 0.99 afterwards rather than a
    // copy it still holds.
    DataStore other(store, [this] { return now; });
    database->recordApps({app(1, 1.99, "$1.99")}, "us");
    other.recordApps({app(1, 0.99, "$0.99")}, "us");
    EXPECT_EQ(saved<CachedApp>().size(), 1u);
    EXPECT_EQ(pointPrices(database->priceHistory(1, "us")), (std::vector<double>{1.99, 0.99}));
    EXPECT_EQ(database->cachedApp(1, "us")->price, 0.99);
}

TEST_F(DataStoreTest, AFailedSaveKeepsNothingOfTheBatch)
{
    database->recordApps({app(1, 1.99, "$1.99")}, "us");
    // Only the price point table refuses writes. Both apps in the next batch need a new point, so
    // the save fails there, and the rename of app 1 and the new row for app 2 must go with it
    // although their own table accepts writes.
    refuseWrites("ZPRICEPOINT");
    now = now.addingSeconds(60);
    EXPECT_EQ(failureOf([&] {
                  database->recordApps({app(1, 0.99, "$0.99", "Renamed"), app(2, 5.0, "$5.00")}, "us");
              }),
              kRefusedWriteReason);
    EXPECT_EQ(saved<CachedApp>().size(), 1u);
    EXPECT_EQ(database->cachedApp(1, "us")->trackName, "App");
    EXPECT_EQ(saved<PricePoint>().size(), 1u);
    // The refused changes do not ride along with the next save either.
    database->markViewed(1, "us");
    EXPECT_EQ(database->cachedApp(1, "us")->trackName, "App");
}

// A view keeps the platform the page showed the app for; a view that names none leaves it.
TEST_F(DataStoreTest, AViewKeepsThePlatformItWasViewedFor)
{
    database->recordApps({app(1, 1.0)}, "fr");
    database->markViewed(1, "fr", Platform::ipad);
    ASSERT_EQ(saved<CachedApp>().size(), 1u);
    EXPECT_EQ(saved<CachedApp>().front().lastViewedPlatform, "ipad");
    database->markViewed(1, "fr");
    EXPECT_EQ(saved<CachedApp>().front().lastViewedPlatform, "ipad");
    database->markViewed(1, "fr", Platform::mac);
    EXPECT_EQ(saved<CachedApp>().front().lastViewedPlatform, "mac");
}

TEST_F(DataStoreTest, ViewHistoryNewestFirstPerStorefront)
{
    database->recordApps({app(1, 1.0), app(2, 2.0)}, "us");
    database->recordApps({app(1, 1.0)}, "gb");
    database->markViewed(3, "us"); // not cached: nothing happens
    // Four views, ten seconds apart, leave three entries: the second view of app 1 in "us" moves
    // its entry to the top instead of adding another. The list then reads 1 in "us", 1 in "gb", 2
    // in "us".
    for (auto [trackId, country] :
         std::vector<std::pair<std::int64_t, std::string>>{{1, "us"}, {2, "us"}, {1, "gb"}, {1, "us"}}) {
        now = now.addingSeconds(10);
        database->markViewed(trackId, country);
    }
    auto entries = database->recentlyViewed(100);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].app.trackId, 1);
    EXPECT_EQ(entries[0].country, "us");
    EXPECT_EQ(entries[0].viewedAt, now);
    EXPECT_EQ(entries[1].country, "gb");
    EXPECT_EQ(entries[2].app.trackId, 2);
    EXPECT_EQ(database->recentlyViewed(2).size(), 2u);

    // Takes out the "gb" entry alone; app 1 keeps its entry for "us".
    database->removeFromViewHistory(1, "gb");
    EXPECT_EQ(database->recentlyViewed(100).size(), 2u);
    database->clearViewHistory();
    EXPECT_TRUE(database->recentlyViewed(100).empty());
    // Clearing the history empties the view stamps and not the cache, so all three cached rows are
    // still there.
    EXPECT_TRUE(database->cachedApp(1, "gb"));
    EXPECT_EQ(saved<CachedApp>().size(), 3u);
}

// A view stamped while the clock ran ahead reads as now: it sorts with the time it shows, below a view
// made now and below any view saved after it, and never holds a later view out of a short list.
TEST_F(DataStoreTest, AViewStampedAheadSortsAsNow)
{
    database->recordApps({app(1, 1.0), app(2, 2.0), app(3, 3.0)}, "us");
    const Date real = now;
    for (const auto& jump : kClockJumps) {
        SCOPED_TRACE(jump.name);
        // Only app 1 is viewed under the advanced clock; the next line of the clock goes back to a
        // minute after the real time. Each pass views all three apps again, so no clearing is
        // needed between jumps.
        now = real.addingSeconds(jump.aheadSeconds);
        database->markViewed(1, "us");
        now = real.addingSeconds(60);
        database->markViewed(2, "us");
        now = real.addingSeconds(120);
        database->markViewed(3, "us");
        const auto entries = database->recentlyViewed(100);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].app.trackId, 3) << "the view made now comes first";
        EXPECT_EQ(entries[1].app.trackId, 2) << "a view saved after the one stamped ahead";
        EXPECT_EQ(entries[2].app.trackId, 1);
        // A limit of one must be applied to the corrected order. Cut by the raw stamps, the list
        // would hold app 1, whose stamp is the largest.
        const auto newest = database->recentlyViewed(1);
        ASSERT_EQ(newest.size(), 1u);
        EXPECT_EQ(newest[0].app.trackId, 3);
    }
}

namespace {

/// A view of an app at a time after the right one, the clock standing `ahead` seconds further on.
struct ViewAt
{
    std::int64_t trackId;
    double after;
    bool ahead = false;
};

/// The name of the index over a column of the cached apps.
std::string indexOn(SqliteConnection& raw, std::string_view column)
{
    // Looks for the column name in the CREATE INDEX text that sqlite_master keeps. Indexes SQLite
    // makes by itself have no such text and never match. The first match is returned.
    SqliteStatement statement = raw.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                            "tbl_name = 'ZCACHEDAPP' AND sql LIKE '%' || ? || '%'");
    statement.bind(1, column);
    return statement.step() ? std::string(statement.columnText(0)) : std::string();
}

std::vector<std::int64_t> viewedIds(const std::vector<DataStore::RecentView>& entries)
{
    std::vector<std::int64_t> ids;
    for (const auto& entry : entries) {
        ids.push_back(entry.app.trackId);
    }
    return ids;
}

} // namespace

// Views come in the order they were saved in, whatever the clock read when each was stamped.
TEST_F(DataStoreTest, ViewsSortInTheOrderTheyWereSaved)
{
    struct Row
    {
        const char* name;
        std::vector<ViewAt> views;
        std::vector<std::int64_t> expected;
    };

    // In "ahead, real, ahead" app 1 is saved first with a stamp ahead, app 2 at 30 seconds and app
    // 3 at 10 seconds plus the jump; the list is 3, 2, 1, the save order reversed.
    const std::vector<Row> rows = {
        {"ahead, then real", {{1, 0, true}, {2, 60}}, {2, 1}},
        {"real, then ahead", {{1, 60}, {2, 0, true}}, {2, 1}},
        {"two real", {{1, 30}, {2, 60}}, {2, 1}},
        {"ahead, real, ahead", {{1, 0, true}, {2, 30}, {3, 10, true}}, {3, 2, 1}},
    };
    database->recordApps({app(1, 1.0), app(2, 2.0), app(3, 3.0)}, "us");
    const Date real = now;
    for (const auto& jump : kClockJumps) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(jump.name) + ", " + row.name);
            // Without this, a row with two views would also list app 3 from a row before it.
            database->clearViewHistory();
            for (const ViewAt& view : row.views) {
                now = real.addingSeconds(view.after + (view.ahead ? jump.aheadSeconds : 0));
                database->markViewed(view.trackId, "us");
            }
            now = real.addingSeconds(120);
            const auto entries = database->recentlyViewed(100);
            EXPECT_EQ(viewedIds(entries), row.expected);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                // The first time shown may not pass now, and each later one may not pass the one
                // above it. Equal times are allowed, since stamps ahead of the clock are shown as
                // now.
                EXPECT_LE(entries[i].viewedAt, i == 0 ? now : entries[i - 1].viewedAt)
                    << "the times shown go back down the list";
            }
            EXPECT_EQ(viewedIds(database->recentlyViewed(1)), std::vector<std::int64_t>{row.expected.front()});
        }
    }
}

// Views saved by a version that kept no save order: the store opens, gains the column and orders them by
// the times they show, a stamp ahead of the clock at now; views saved since come in their order.
TEST_F(DataStoreTest, ViewsOfAStoreWithoutTheSaveOrderSortByTheirStamps)
{
    database->recordApps({app(1, 1.0), app(2, 2.0), app(3, 3.0)}, "us");
    const Date real = now;
    now = real.addingSeconds(kClockAhead.aheadSeconds);
    database->markViewed(1, "us");
    now = real.addingSeconds(60);
    database->markViewed(2, "us");
    // Lets go of the DataStore before another connection alters the table.
    database.reset();
    {
        SqliteConnection raw(store.file(), SqliteConnection::Mode::readWrite);
        // The index goes first, because SQLite refuses to drop a column that an index still uses.
        raw.execute("DROP INDEX IF EXISTS " + indexOn(raw, "ZVIEWORDER"));
        raw.execute("ALTER TABLE ZCACHEDAPP DROP COLUMN ZVIEWORDER");
    }
    store = Store::open();
    database = std::make_unique<DataStore>(store, [this] { return now; });
    now = real.addingSeconds(120);
    // At 120 seconds app 1's stamp is still ahead and reads as 120, above app 2's 60. The save
    // order would have given 2, 1.
    EXPECT_EQ(viewedIds(database->recentlyViewed(100)), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(viewedIds(database->recentlyViewed(1)), std::vector<std::int64_t>{1});

    database->markViewed(3, "us");
    now = real.addingSeconds(180);
    // App 3 was stamped at 120 and app 1 now reads as 180, yet app 3 leads: it was saved after the
    // column came back, and that order outranks the times.
    EXPECT_EQ(viewedIds(database->recentlyViewed(100)), (std::vector<std::int64_t>{3, 1, 2}));
}

} // namespace korvane::test
