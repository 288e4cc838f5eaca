// The chart recorder and the ratings stream over the real local database rather than a stand-in.
#include "models/CachedApp.h"
#include "models/CalendarDays.h"
#include "models/ChartSnapshot.h"
#include "services/CatalogClientFixture.h"
#include "services/ChartHistoryRecorder.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "services/RatingsService.h"
#include "services/StoreReplies.h"
#include "support/AppRecord.h"
#include "support/DamagedLibrary.h"
#include "support/LocaleGuard.h"
#include "support/TempXdg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// Runs the real scraper, recorder and database together, with only the web replies and the clock
// under the test's control. Members are built in the order declared: the scraper takes its address
// from `web`, and the database and recorder both read `now` through `this`, so moving `now` moves
// the day for both at once.
class RecorderOverDataStoreTest : public test::XdgTest
{
protected:
    RecorderOverDataStoreTest()
    {
        for (const char* platform : {"mac", "iphone", "ipad"}) {
            // The free chart starts at id 100 and the paid chart holds the single id 7, so a row's
            // length and an app's position tell which chart was stored.
            web.answer(std::string("/us/") + platform + "/charts/36",
                       test::FakeReply::html(test::freeAndPaidChartPage(test::idRange(100, 120), {7})));
        }
    }

    StoreHosts hosts() const
    {
        StoreHosts result;
        result.webBase = web.baseUrl();
        return result;
    }

    test::LocaleGuard locale{"en_US.UTF-8", "Europe/Berlin"};
    Date now = *parseIso8601("2024-03-01T10:00:00Z");
    test::FakeStore web;
    Store store = Store::open();
    DataStore database{store, [this] {
                           return now;
                       }};
    ChartsPageScraper scraper{hosts()};
    ChartHistoryRecorder recorder{scraper, database, [this] {
                                      return now;
                                  }};
};

TEST_F(RecorderOverDataStoreTest, RecordsOncePerDayAndPrunesWhatIsOlderThanNinetyDays)
{
    // Recorded every day until yesterday, and once more than ninety days ago: that one has ninety
    // newer days of its chart.
    const auto recordedDaysAgo = [&](int days) {
        // Whole days of 86400 seconds land on the same local hour each day, because no clock
        // change falls between 1 December and 2 March in Berlin. The row 91 days back is that of 1
        // December 2023.
        const Date then = now.addingSeconds(-days * kSecondsPerDay);
        ChartSnapshot snapshot("chart-mac-topFree-us-0", Platform::mac, ChartType::topFree, "us", 0,
                               startOfLocalDay(then), then, {1});
        store.mainContext().insert(snapshot);
    };
    // Leaves 91 rows of one chart, one for each day from 91 days ago to yesterday, and none for
    // today.
    for (int days = 91; days >= 1; --days) {
        recordedDaysAgo(days);
    }
    store.mainContext().save();

    recorder.recordIfNeeded("us");
    // Three platforms with two charts each add 6 rows, and the row of 91 days ago goes: 91 + 6 - 1
    // = 96.
    EXPECT_EQ(store.mainContext().fetch<ChartSnapshot>().size(), 90u + 6);
    auto rows = store.mainContext().fetch<ChartSnapshot>({Predicate::equal("day", startOfLocalDay(now)), {}, {}});
    ASSERT_EQ(rows.size(), 6u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.day, startOfLocalDay(now));
        // The free chart is cut to 50 entries, while the paid one keeps its single app.
        EXPECT_EQ(row.trackIds.size(), row.chartRaw == "topFree" ? 50u : 1u);
    }
    // Positions count from 1: the chart starts at id 100, so id 105 stands sixth.
    EXPECT_EQ(database.chartPositions(105, "chart-iphone-topFree-us-0"),
              (std::vector<DataStore::DayPosition>{{localCalendarDay(now), 6}}));

    web.clearRequests();
    // 14:00 UTC is 15:00 in Berlin, still 1 March, so today's snapshots exist and nothing may be
    // asked for.
    now = now.addingSeconds(4 * 3600);
    recorder.recordIfNeeded("us");
    EXPECT_EQ(web.requestCount(), 0u);

    // The day that was ninety days old is now older, with ninety newer days.
    now = now.addingSeconds(kSecondsPerDay);
    recorder.recordIfNeeded("us");
    // The 96 rows gain 6 for 2 March and lose the one that has just become 91 days old, which
    // leaves 101.
    EXPECT_EQ(store.mainContext().fetch<ChartSnapshot>().size(), 90u + 6 + 6 - 1);
}

// A library that cannot be read ends the run with its reason before any chart is asked for: taken
// for "no snapshot yet", it would record every chart again. The run is no last run.
TEST_F(RecorderOverDataStoreTest, ALibraryThatCannotBeReadEndsTheRunWithItsReason)
{
    // The fixture has already opened the library, so the damage is met by the recorder's reads and
    // not by `Store::open()`.
    test::damageTable(store.file(), ChartSnapshot::schema().info().table);
    try {
        recorder.recordIfNeeded("us");
        ADD_FAILURE() << "the run threw no StoreError";
    } catch (const StoreError& failure) {
        EXPECT_THAT(failure.what(), ::testing::HasSubstr("database disk image is malformed"));
    }
    EXPECT_EQ(web.requestCount(), 0u);
    EXPECT_EQ(recorder.lastRun(), std::nullopt);
    // Leaving by an exception must clear the running state as a normal end does.
    EXPECT_FALSE(recorder.isRecording());
}

// Here `store` is the fixture's fake web store and `dataStore` the local library. `xdg` is
// declared before `dataStore`, so it is set up before the library opens and outlives it. Both
// clocks stand still at `kNow`, so flags stored by one run have no age in the next.
class RatingsOverDataStoreTest : public test::CatalogClientFixture
{
protected:
    static constexpr double kNow = 1'750'000'000;

    test::TempXdg xdg;
    Store dataStore = Store::open();
    DataStore database{dataStore, [] {
                           return Date::fromUnixTime(kNow);
                       }};
    RatingsService service{client, database, [] {
                               return Date::fromUnixTime(kNow);
                           }};

    // Collects the batches in the order the service hands them over, so a test can check how many
    // came as well as what they hold.
    std::vector<RatingsService::Batch> run(const std::vector<ITunesApp>& apps)
    {
        std::vector<RatingsService::Batch> batches;
        service.ratings(apps, "us", Platform::iphone, [&](const RatingsService::Batch& batch) {
            batches.push_back(batch);
            return true;
        });
        return batches;
    }
};

TEST_F(RatingsOverDataStoreTest, FlagsFetchedOnceAreServedFromTheDatabaseWithinADay)
{
    std::vector<ITunesApp> apps;
    for (std::int64_t id : {1, 2}) {
        ITunesApp app = test::appRecord(id, "App");
        app.kind = "software";
        apps.push_back(app);
    }
    database.recordApps(apps, "us");
    store.answer(kApps,
                 test::FakeReply::json(R"({"data":[{"id":"1","attributes":{"userRating":{"value":4.0,"ratingCount":8},)"
                                       R"("platformAttributes":{"ios":{"hasInAppPurchases":false}}}},)"
                                       R"({"id":"2","attributes":{"userRating":{"value":3.0,"ratingCount":2},)"
                                       R"("platformAttributes":{"ios":{"hasInAppPurchases":false}}}}]})"));
    auto first = run(apps);
    // The first run may deliver its results in more than one batch, so only their presence is
    // checked here.
    ASSERT_FALSE(first.empty());
    // Both apps are asked for in one request.
    EXPECT_EQ(store.requestCount(), 1u);

    auto second = run(apps);
    EXPECT_EQ(store.requestCount(), 1u) << "the stored flags stand in for the catalog";
    // With nothing to fetch, both apps arrive in one batch. The assertion also guards the calls to
    // `front()` below.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.front().at(1).rating->count, 8);
    EXPECT_EQ(second.front().at(2).rating->value, 3.0);
}

// Stored flags only spare requests: flags the library cannot give are asked of the catalog, and
// flags it cannot keep are still sent.
TEST_F(RatingsOverDataStoreTest, FlagsTheLibraryCannotGiveOrKeepAreAskedOfTheCatalog)
{
    ITunesApp app = test::appRecord(1, "App");
    app.kind = "software";
    store.answer(kApps,
                 test::FakeReply::json(R"({"data":[{"id":"1","attributes":{"userRating":{"value":4.0,"ratingCount":8},)"
                                       R"("platformAttributes":{"ios":{"hasInAppPurchases":false}}}}]})"));
    // Damaged before the first run, so the table fails both when the flags are looked up and when
    // the fetched ones are to be stored.
    test::damageTable(dataStore.file(), CachedApp::schema().info().table);
    const auto batches = run({app});
    EXPECT_EQ(store.requestCount(), 1u);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches.front().at(1).rating->count, 8);
    // The library's failure is not passed off as a failure of the app's rating.
    EXPECT_EQ(batches.front().at(1).failure, std::nullopt);
}

} // namespace
} // namespace korvane
