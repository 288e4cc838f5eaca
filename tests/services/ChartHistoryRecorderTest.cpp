/*
 * Runs the recorder against a fake store and an in-memory database, with a clock the tests move by
 * assigning to now. Each test calls recordIfNeeded and then reads the request paths, the snapshot
 * keys and the prune dates to see what was asked for, stored and pruned. Snapshots stay in the
 * database between runs of a test, so a later run on the same local day asks only for the charts
 * still missing. Request hooks and a database callback let tests act in the middle of a run.
 */
#include "services/ChartHistoryRecorder.h"

#include "services/ChartPages.h"
#include "services/InMemoryAppDatabase.h"
#include "services/StoreReplies.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"

#include <algorithm>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ids = std::vector<std::int64_t>;

// In the order a run records them, which tests rely on when they compare with part of the list:
// the first three after a cancelled run, the first five when the last chart is missing.
const std::vector<std::string> kSixKeys = {"chart-mac-topFree-us-0",    "chart-mac-topPaid-us-0",
                                           "chart-iphone-topFree-us-0", "chart-iphone-topPaid-us-0",
                                           "chart-ipad-topFree-us-0",   "chart-ipad-topPaid-us-0"};

class ChartHistoryRecorderTest : public ::testing::Test
{
protected:
    // Each page carries both the free and the paid chart of its platform, with different ids, so a
    // snapshot filled from the wrong segment or platform shows.
    ChartHistoryRecorderTest()
    {
        store.answer("/us/mac/charts/36", FakeReply::html(test::freeAndPaidChartPage({1, 2}, {3})));
        store.answer("/us/iphone/charts/36", FakeReply::html(test::freeAndPaidChartPage(test::idRange(100, 180), {4})));
        store.answer("/us/ipad/charts/36", FakeReply::html(test::freeAndPaidChartPage({5}, {6, 7})));
    }

    // Called while scraper is being initialised, so store has to be declared above scraper for its
    // address to exist by then.
    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.webBase = store.baseUrl();
        return hosts;
    }

    std::vector<std::string> keys() const
    {
        std::vector<std::string> result;
        for (const auto& snapshot : database.snapshots) {
            result.push_back(snapshot.chartKey);
        }
        return result;
    }

    std::vector<std::string> paths() const
    {
        std::vector<std::string> result;
        for (const auto& request : store.requests()) {
            result.push_back(request.path);
        }
        return result;
    }

    // Days are counted in Berlin time in these tests. Declared first, so the zone is set before
    // the other members are built and is restored after they are gone.
    test::LocaleGuard locale{"en_US.UTF-8", "Europe/Berlin"};
    // This is 11:00 in Berlin, the same date as in UTC. The database and the recorder read this
    // member through their lambdas at each call, so assigning to it moves the clock of both.
    Date now = *parseIso8601("2024-03-01T10:00:00Z");
    FakeStore store;
    ChartsPageScraper scraper{hosts()};
    test::InMemoryAppDatabase database{[this] {
        return now;
    }};
    ChartHistoryRecorder recorder{scraper, database, [this] {
                                      return now;
                                  }};
};

TEST_F(ChartHistoryRecorderTest, FirstRunOfTheDayRecordsSixChartsThenPrunes)
{
    recorder.recordIfNeeded("us");

    // Each page is fetched twice, once for its free and once for its paid chart.
    EXPECT_THAT(paths(), ElementsAre("/us/mac/charts/36", "/us/mac/charts/36", "/us/iphone/charts/36",
                                     "/us/iphone/charts/36", "/us/ipad/charts/36", "/us/ipad/charts/36"));
    EXPECT_EQ(keys(), kSixKeys);
    const auto& iphoneFree = database.snapshots[2];
    EXPECT_EQ(iphoneFree.platform, Platform::iphone);
    EXPECT_EQ(iphoneFree.chart, ChartType::topFree);
    EXPECT_EQ(iphoneFree.country, "us");
    EXPECT_EQ(iphoneFree.genreId, 0);
    // The whole ranking goes to the database, which keeps the first 50.
    EXPECT_EQ(iphoneFree.trackIds, test::idRange(100, 180));
    EXPECT_EQ(database.snapshots[5].trackIds, (Ids{6, 7}));
    // 7,776,000 seconds are 90 days of 86,400 seconds.
    EXPECT_THAT(database.prunes, ElementsAre(now.addingSeconds(-7'776'000)));
    EXPECT_EQ(recorder.lastRun(), now);
    EXPECT_FALSE(recorder.isRecording());
}

// A run asked for while another is under way starts nothing and says so, rather than answering as a
// run that recorded without a failure; the run under way tells its own outcome.
TEST_F(ChartHistoryRecorderTest, ARunAskedForDuringAnotherStartsNothingAndSaysSo)
{
    // The failing page gives the held run an outcome of its own, which must not turn up in the
    // answer to the refused call.
    store.answer("/us/mac/charts/36", FakeReply::withStatus(503));
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> held;
    std::once_flag first;
    store.setOnRequest([&](const test::RecordedRequest&) {
        // Only the first request waits; the later ones of the run pass straight through.
        std::call_once(first, [&] {
            held.set_value();
            released.wait();
        });
    });
    ChartHistoryRecorder::Run underWay;
    std::thread running([&] { underWay = recorder.recordIfNeeded("us"); });
    // Returns once the first run is inside a request, so the second call is certain to come while
    // that run is under way.
    held.get_future().wait();

    const ChartHistoryRecorder::Run asked = recorder.recordIfNeeded("us");
    // Has to come before the join: the held request waits for it, and the thread cannot end until
    // that request is answered.
    release.set_value();
    running.join();
    store.setOnRequest({});

    EXPECT_FALSE(asked.started);
    EXPECT_FALSE(asked.unread);
    EXPECT_TRUE(underWay.started);
    EXPECT_EQ(underWay.unread, std::optional<std::string>("Apple's server returned an error (HTTP 503)."));
    // The charts of the other pages could be read, yet one unread page is enough to leave the last
    // run unset.
    EXPECT_FALSE(recorder.lastRun());
}

TEST_F(ChartHistoryRecorderTest, LaterRunsOfTheDayOnlyFillInWhatWasMissed)
{
    // This page lists no paid segment, so the first run stores five charts and leaves out the last
    // key.
    store.answer("/us/ipad/charts/36", FakeReply::html(test::chartPage("top-free", {5})));
    recorder.recordIfNeeded("us");
    EXPECT_EQ(keys(), std::vector<std::string>(kSixKeys.begin(), kSixKeys.end() - 1));

    store.clearRequests();
    store.answer("/us/ipad/charts/36", FakeReply::html(test::freeAndPaidChartPage({5}, {6, 7})));
    // 14:00 UTC is still 1 March in Berlin, so the five stored charts count for today and one
    // request remains.
    now = now.addingSeconds(4 * 3600);
    recorder.recordIfNeeded("us");
    EXPECT_THAT(paths(), ElementsAre("/us/ipad/charts/36"));
    EXPECT_EQ(keys(), kSixKeys);
    EXPECT_EQ(recorder.lastRun(), now);

    store.clearRequests();
    // At 18:00 UTC nothing is missing, so no request goes out, but the last run still moves to
    // this time.
    now = now.addingSeconds(4 * 3600);
    recorder.recordIfNeeded("us");
    EXPECT_THAT(paths(), IsEmpty());
    EXPECT_EQ(database.snapshots.size(), 6u);
    // A run that recorded nothing prunes nothing.
    EXPECT_EQ(database.prunes.size(), 2u);
    EXPECT_EQ(recorder.lastRun(), now);
}

TEST_F(ChartHistoryRecorderTest, NextLocalDayRecordsAgain)
{
    // 23:30 UTC is already the next day in Berlin.
    recorder.recordIfNeeded("us");
    now = *parseIso8601("2024-03-01T23:30:00Z");
    store.clearRequests();
    recorder.recordIfNeeded("us");
    // Both runs fall on 1 March in UTC. If days were counted that way, the second run would find
    // all six charts present and request none.
    EXPECT_EQ(store.requestCount(), 6u);
    EXPECT_EQ(database.snapshots.size(), 12u);
}

TEST_F(ChartHistoryRecorderTest, KeysNameTheStorefrontAndNeverTopGrossing)
{
    store.answerPrefix("/de/", FakeReply::html(test::freeAndPaidChartPage({1}, {2})));
    recorder.recordIfNeeded("de");
    EXPECT_THAT(keys(), ::testing::Contains("chart-iphone-topFree-de-0"));
    // The ending checks the storefront and the genre number 0 together, for every key.
    for (const auto& key : keys()) {
        EXPECT_THAT(key, ::testing::Not(::testing::HasSubstr("topGrossing")));
        EXPECT_TRUE(key.ends_with("-de-0")) << key;
    }
}

TEST_F(ChartHistoryRecorderTest, CallDuringARunReturnsAtOnce)
{
    std::optional<bool> sawRecording;
    // Starts with a value so that finding it empty afterwards proves the hook ran and read the
    // recorder's state during the run.
    std::optional<Date> lastRunAfterRefusal = now;
    store.setOnRequest([&](const test::RecordedRequest&) {
        // The hook acts on the first request only. sawRecording is set before the nested call, so
        // requests sent by that call would stop here instead of nesting further.
        if (sawRecording) {
            return;
        }
        sawRecording = recorder.isRecording();
        recorder.recordIfNeeded("gb");
        lastRunAfterRefusal = recorder.lastRun();
    });
    recorder.recordIfNeeded("us");
    EXPECT_EQ(sawRecording, true);
    EXPECT_EQ(lastRunAfterRefusal, std::nullopt);
    EXPECT_TRUE(store.requestsFor("/gb/mac/charts/36").empty());
    EXPECT_EQ(keys(), kSixKeys);
    // The one prune belongs to the outer run; the refused call adds none.
    EXPECT_EQ(database.prunes.size(), 1u);
}

TEST_F(ChartHistoryRecorderTest, ObserversHearEveryChangeOfTheRunStateAndTheLastRun)
{
    std::vector<std::string> notices;
    recorder.setObserver({[&](bool recording) { notices.push_back(recording ? "recording" : "idle"); },
                          [&](const std::optional<Date>& lastRun) {
                              notices.push_back(lastRun ? formatIso8601(*lastRun) : "none");
                              // The values are in place when observers hear of them.
                              EXPECT_EQ(recorder.lastRun(), lastRun);
                              EXPECT_FALSE(recorder.isRecording());
                          }});
    recorder.recordIfNeeded("us");
    EXPECT_THAT(notices, ElementsAre("recording", "idle", "2024-03-01T10:00:00Z"));

    // A refused call changes nothing and says nothing.
    notices.clear();
    store.setOnRequest([&](const test::RecordedRequest&) { recorder.recordIfNeeded("gb"); });
    // A day later all six charts are missing again, so the run sends requests and the hook has
    // occasions to make its refused calls.
    now = now.addingSeconds(86'400);
    recorder.recordIfNeeded("us");
    EXPECT_THAT(notices, ElementsAre("recording", "idle", "2024-03-02T10:00:00Z"));

    // A run that ends at the same moment leaves the last run as it was: no notice for it.
    notices.clear();
    store.setOnRequest({});
    recorder.recordIfNeeded("us");
    EXPECT_THAT(notices, ElementsAre("recording", "idle"));
}

TEST_F(ChartHistoryRecorderTest, CancellationStopsAtTheNextChartWithoutPruning)
{
    CancelToken cancel;
    database.onRecordChartSnapshot = [&] {
        // The callback comes after the snapshot is in the list, so the token is cancelled with the
        // third chart stored and before the fourth is requested.
        if (database.snapshots.size() == 3) {
            cancel.cancel();
        }
    };
    recorder.recordIfNeeded("us", cancel);
    EXPECT_EQ(keys(), std::vector<std::string>(kSixKeys.begin(), kSixKeys.begin() + 3));
    EXPECT_EQ(store.requestCount(), 3u);
    EXPECT_THAT(database.prunes, IsEmpty());
    EXPECT_FALSE(recorder.isRecording());
    // A cancelled run still sets the last run, unlike a run with an unread page.
    EXPECT_EQ(recorder.lastRun(), now);

    // The next run goes on where this one stopped.
    store.clearRequests();
    recorder.recordIfNeeded("us");
    EXPECT_EQ(store.requestCount(), 3u);
    EXPECT_EQ(keys(), kSixKeys);
}

TEST_F(ChartHistoryRecorderTest, AChartPageThatCannotBeReadIsToldAndAskedForAgainAtTheNextRun)
{
    struct Row
    {
        const char* name;
        FakeReply reply;
        const char* reason;
    };

    const std::vector<Row> rows = {
        {"an error status", FakeReply::withStatus(503), "Apple's server returned an error (HTTP 503)."},
        {"a page without chart data", FakeReply::html("<html><body>Down for maintenance</body></html>"),
         "Apple's reply could not be read."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs its own database and recorder: the snapshots of the row before would
        // leave the next run nothing to request, and its last run would already be set.
        test::InMemoryAppDatabase fresh{[this] {
            return now;
        }};
        ChartHistoryRecorder run{scraper, fresh, [this] {
                                     return now;
                                 }};
        // Both iPhone charts come from this page, so one bad reply costs two of the six snapshots.
        store.answer("/us/iphone/charts/36", row.reply);
        EXPECT_EQ(run.recordIfNeeded("us").unread, std::optional<std::string>(row.reason));
        // The other charts are recorded, and the run is not the day's recording.
        EXPECT_EQ(fresh.snapshots.size(), 4u);
        EXPECT_EQ(run.lastRun(), std::nullopt);

        store.answer("/us/iphone/charts/36", FakeReply::html(test::freeAndPaidChartPage({8}, {9})));
        store.clearRequests();
        EXPECT_EQ(run.recordIfNeeded("us").unread, std::nullopt);
        EXPECT_THAT(paths(), ElementsAre("/us/iphone/charts/36", "/us/iphone/charts/36"));
        EXPECT_EQ(fresh.snapshots.size(), 6u);
        EXPECT_EQ(run.lastRun(), now);
    }
}

TEST_F(ChartHistoryRecorderTest, PrunesSnapshotsOlderThanNinetyDaysOfAnyStorefrontButTheNewestNinetyDaysOfEachChart)
{
    // Puts the snapshot straight into the list, without a recorder run, so a test can give it any
    // age.
    const auto old = [&](const std::string& key, double secondsAgo) {
        test::InMemoryAppDatabase::Snapshot snapshot;
        snapshot.chartKey = key;
        snapshot.day = now.addingSeconds(-secondsAgo);
        database.snapshots.push_back(snapshot);
    };
    // Ninety newer days of the chart, then the one that goes.
    for (int day = 1; day <= 90; ++day) {
        // Day 90 lies exactly 7,776,000 seconds back, on the cutoff and not past it.
        old("chart-mac-topFree-gb-0", day * 86'400.0);
    }
    // One second past the cutoff and the 91st newest of its chart, so it meets both conditions for
    // going.
    old("chart-mac-topFree-gb-0", 7'776'001);
    old("chart-mac-topPaid-gb-0", 7'776'001);
    // One second short of the cutoff, so its age alone keeps it.
    old("chart-mac-topFree-us-0", 7'775'999);
    recorder.recordIfNeeded("us");
    const auto kept = keys();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "chart-mac-topFree-gb-0"), 90);
    EXPECT_THAT(kept, ::testing::Contains("chart-mac-topPaid-gb-0")) << "the only day of its chart stays";
    // Ninety free and one paid for gb, the older us snapshot, and the six of this run make 98.
    EXPECT_EQ(database.snapshots.size(), 90u + 1 + 1 + 6);
}

} // namespace
} // namespace korvane
