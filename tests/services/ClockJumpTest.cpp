#include "models/AlertRecord.h"
#include "models/ChartSnapshot.h"
#include "models/WatchedApp.h"
#include "services/ChartHistoryRecorder.h"
#include "services/ChartPages.h"
#include "services/DataStoreFixture.h"
#include "support/AppRecord.h"
#include "support/ClockJumps.h"
#include "support/FakeStore.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <ostream>

namespace korvane::test {

void PrintTo(const ClockJump& jump, std::ostream* out)
{
    *out << jump.name;
}

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kJumpedChart = "chart-mac-topFree-us-0";

class ClockJumpTest : public DataStoreTest, public ::testing::WithParamInterface<ClockJump>
{
protected:
    ClockJumpTest() { now = kEvening; }

    /// The moment the clock stood at when the time was stored.
    Date ahead() const { return kEvening.addingSeconds(GetParam().aheadSeconds); }

    /// Runs `step` with the clock at `when`; the clock stays there.
    template <class Step>
    void at(Date when, Step step)
    {
        now = when;
        step();
    }

    WatchedApp watchedWithPurchaseAlerts()
    {
        WatchedApp row(app(1, 49.99), Platform::mac, "us", kEvening.addingSeconds(-kSecondsPerDay));
        row.alertOnPurchasePrices = true;
        return row;
    }

    std::vector<double> pricesOf(std::int64_t trackId)
    {
        std::vector<double> prices;
        Date previous = Date::distantPast();
        for (const auto& point : database->priceHistory(trackId, "us")) {
            EXPECT_GE(point.date, previous) << "a point dated before the one recorded before it";
            previous = point.date;
            prices.push_back(point.price);
        }
        return prices;
    }
};

TEST_P(ClockJumpTest, PricesCompareWithTheLastPointRecorded)
{
    at(ahead(), [&] { database->recordApps({app(1, 49.99)}, "us"); });
    at(kEvening, [&] { database->recordApps({app(1, 2.99)}, "us"); });
    const auto deals = database->deals("us");
    ASSERT_EQ(deals.size(), 1u) << "a price down 94% is a deal";
    EXPECT_EQ(deals.front().currentPrice, 2.99);
    at(kEvening.addingSeconds(2 * 3600), [&] { database->recordApps({app(1, 2.99)}, "us"); });
    at(kEvening.addingSeconds(4 * 3600), [&] { database->recordApps({app(1, 49.99)}, "us"); });

    EXPECT_THAT(pricesOf(1), ElementsAre(49.99, 2.99, 49.99));
    EXPECT_TRUE(database->deals("us").empty());
}

TEST_P(ClockJumpTest, APurchaseChangeAlertsOnce)
{
    put(watchedWithPurchaseAlerts());
    at(ahead(), [&] { database->savePurchaseCheck({{1, {test::purchaseRecord("Pro Pack", 9.99)}}}, "us"); });
    for (double hours : {0.0, 2.0, 4.0}) {
        at(kEvening.addingSeconds(hours * 3600), [&] {
            database->savePurchaseCheck({{1, {test::purchaseRecord("Pro Pack", 4.99)}}}, "us");
        });
    }

    const auto alerts = saved<AlertRecord>();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().oldPriceText, "$9.99");
    EXPECT_EQ(alerts.front().newPriceText, "$4.99");
    // The price before the latest one, for "was" in the purchase history.
    EXPECT_EQ(database->purchasePriceHistory(1, "us"), (std::map<std::string, double>{{"com.example.pro", 9.99}}));
}

TEST_P(ClockJumpTest, RankPointsCompareWithTheLastPositionRecorded)
{
    const auto place = [&](int position) {
        database->recordRankPoints(ChartPosition{"top-free", std::nullopt, position, std::nullopt}, 1, "us", now);
    };
    at(ahead(), [&] { place(5); });
    at(kEvening, [&] { place(3); });
    at(kEvening.addingSeconds(2 * 3600), [&] { place(3); });
    at(kEvening.addingSeconds(4 * 3600), [&] { place(5); });

    std::vector<int> positions;
    for (const auto& point : database->rankHistory(1, "us")) {
        positions.push_back(point.position);
    }
    EXPECT_THAT(positions, ElementsAre(5, 3, 5));
}

TEST_P(ClockJumpTest, ChartMovementNeverComparesWithALaterDay)
{
    at(kEvening.addingSeconds(-kSecondsPerDay), [&] { database->saveChartCache(kJumpedChart, {1, 2, 3}); });
    at(ahead(), [&] { database->saveChartCache(kJumpedChart, {3, 2, 1}); });
    at(kEvening, [&] { database->saveChartCache(kJumpedChart, {2, 1, 3}); });

    const auto changes = database->chartCache(kJumpedChart);
    EXPECT_EQ(changes.at(2), RankChange::up(1));
    EXPECT_EQ(changes.at(1), RankChange::down(1));
    EXPECT_EQ(changes.at(3), RankChange::same());
}

TEST_P(ClockJumpTest, FlagsStampedAheadAreDueNow)
{
    AppFlags flags;
    flags.hasInAppPurchases = false;
    flags.rating = AppRating{4.5, 10, std::vector<int>{1, 2, 3, 4, 5}};
    database->recordApps({app(1, 1.0)}, "us");
    at(ahead(), [&] { database->recordFlags({{1, flags}}, "us"); });

    now = kEvening;
    EXPECT_TRUE(database->cachedFlags({1}, "us", now.addingSeconds(-kSecondsPerDay)).empty());
    database->recordFlags({{1, flags}}, "us");
    EXPECT_EQ(database->cachedFlags({1}, "us", now.addingSeconds(-kSecondsPerDay)).size(), 1u);
}

TEST_P(ClockJumpTest, TheDealScanLooksUpAppsStampedAheadFirst)
{
    at(kEvening.addingSeconds(-10 * kSecondsPerDay), [&] { database->recordApps({app(1, 1.0)}, "us"); });
    at(ahead(), [&] { database->recordApps({app(2, 1.0)}, "us"); });
    at(kEvening.addingSeconds(-kSecondsPerDay), [&] { database->recordApps({app(3, 1.0)}, "us"); });

    now = kEvening;
    EXPECT_THAT(database->dealCandidates("us", 2).trackIds, ElementsAre(2, 1));
}

/// The chart recorder over the real store, its pages served on loopback.
class ClockJumpRecorderTest : public ClockJumpTest
{
protected:
    void answerTheCharts() { pages.answerPrefix("/us/", FakeReply::html(freeAndPaidChartPage({1, 2}, {3}))); }

    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.webBase = pages.baseUrl();
        return hosts;
    }

    /// The days of the chart's snapshots ("2026-03-10": the store's tests keep UTC), oldest first.
    std::vector<std::string> days()
    {
        std::vector<std::string> result;
        for (const auto& snapshot : saved<ChartSnapshot>(Predicate::equal("chartKey", kJumpedChart))) {
            result.push_back(utcDayText(snapshot.day));
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    /// A week of daily snapshots up to yesterday.
    std::vector<std::string> recordAWeek()
    {
        std::vector<std::string> week;
        for (int daysAgo = 7; daysAgo >= 1; --daysAgo) {
            at(kEvening.addingSeconds(-daysAgo * kSecondsPerDay), [&] {
                database->recordChartSnapshot(kJumpedChart, Platform::mac, ChartType::topFree, "us", 0, {1, 2});
            });
            week.push_back(utcDayText(now));
        }
        return week;
    }

    FakeStore pages;
    ChartsPageScraper scraper{hosts()};
    ChartHistoryRecorder recorder{scraper, *database, [this] {
                                      return now;
                                  }};
};

/// Only months ahead put the recorded days out of the retention.
class ClockAheadRecorderTest : public ClockJumpRecorderTest
{};

TEST_P(ClockAheadRecorderTest, ARunAheadOfTheClockRemovesNoRecordedDay)
{
    const auto week = recordAWeek();
    for (const bool pagesAnswer : {false, true}) {
        SCOPED_TRACE(pagesAnswer ? "the chart pages answer" : "no chart page answers");
        if (pagesAnswer) {
            answerTheCharts();
        }
        at(ahead(), [&] { recorder.recordIfNeeded("us"); });
        std::vector<std::string> expected = week;
        if (pagesAnswer) {
            expected.push_back(utcDayText(ahead()));
        }
        EXPECT_THAT(days(), ElementsAreArray(expected));
    }
}

TEST_P(ClockJumpRecorderTest, ASnapshotTakenAheadIsNotTodaysAndItsOwnDayIsRecordedAgain)
{
    answerTheCharts();
    at(ahead(), [&] { recorder.recordIfNeeded("us"); });
    pages.clearRequests();

    at(kEvening, [&] { recorder.recordIfNeeded("us"); });
    EXPECT_THAT(days(), ElementsAre(utcDayText(kEvening), utcDayText(ahead())));
    EXPECT_EQ(pages.requestCount(), 6u) << "the snapshot taken ahead stands for no day";
    EXPECT_EQ(database->chartPositions(1, kJumpedChart).size(), 1u) << "only today is shown";

    pages.clearRequests();
    at(ahead(), [&] { recorder.recordIfNeeded("us"); });
    EXPECT_THAT(days(), ElementsAre(utcDayText(kEvening), utcDayText(ahead())));
    EXPECT_EQ(pages.requestCount(), 6u);
}

TEST_P(ClockJumpRecorderTest, SnapshotsTakenOnSeveralDaysAheadAreRecordedAgainOnTheirDays)
{
    answerTheCharts();
    const Date dayAfter = ahead().addingSeconds(kSecondsPerDay);
    at(ahead(), [&] { recorder.recordIfNeeded("us"); });
    at(dayAfter, [&] { recorder.recordIfNeeded("us"); });
    at(kEvening, [&] { recorder.recordIfNeeded("us"); });
    EXPECT_THAT(days(), ElementsAre(utcDayText(kEvening), utcDayText(ahead()), utcDayText(dayAfter)));

    pages.clearRequests();
    at(ahead(), [&] { recorder.recordIfNeeded("us"); });
    EXPECT_EQ(pages.requestCount(), 6u) << "a snapshot taken before its day stands for no day";
}

const auto kJumpName = [](const ::testing::TestParamInfo<ClockJump>& info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(Clock, ClockJumpTest, ::testing::ValuesIn(kClockJumps), kJumpName);

INSTANTIATE_TEST_SUITE_P(Clock, ClockJumpRecorderTest, ::testing::ValuesIn(kClockJumps), kJumpName);
INSTANTIATE_TEST_SUITE_P(Clock, ClockAheadRecorderTest, ::testing::Values(kClockAhead), kJumpName);

} // namespace

} // namespace korvane::test
