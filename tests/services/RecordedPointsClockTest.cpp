/*
 * Runs price, purchase and rank checks against the data store while the wall clock is wrong, then
 * compares the dates as stored with the dates the history queries return. runChecks does the
 * writing: it moves the fixture's `now` for each check, hands back the times used and leaves `now`
 * at the right time of the last start. Both tests call it first and judge everything against that
 * final `now`. Stored points must keep the wrong dates, while histories must come out in recording
 * order with no date past `now`.
 */
#include "models/AlertRecord.h"
#include "models/PricePoint.h"
#include "models/PurchasePricePoint.h"
#include "models/RankPoint.h"
#include "models/WatchedApp.h"
#include "services/DataStoreFixture.h"

#include <gmock/gmock.h>
#include <ostream>

namespace korvane::test {

namespace {

/// Starts of the app, a check each, with the wall clock standing the given hours off the right time;
/// the right time moves a day from one start to the next unless the row says otherwise.
struct ClockStarts
{
    // Becomes the test name's suffix, so GoogleTest needs it unique and free of spaces and
    // punctuation.
    const char* name;
    // One entry per check; positive means the clock runs ahead, negative behind.
    std::vector<double> offHours;
    double hoursBetween = 24;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row prints its name instead of
// its raw bytes.
void PrintTo(const ClockStarts& starts, std::ostream* out)
{
    *out << starts.name;
}

// In the third row both checks fall on kNoon plus 24 hours, so dates alone cannot order them. In
// the last, the second check runs at kNoon minus 30 minutes, before the first one's time.
const ClockStarts kStarts[] = {
    {"aheadHundredDaysTwiceThenRight", {100 * 24, 100 * 24, 0}},
    {"backThirtyDaysThriceThenRight", {-30 * 24, -30 * 24, -30 * 24, 0}},
    {"aheadADayThenRight", {24, 0}},
    {"backAnHourBetweenTwoChecks", {0, -1}, 0.5},
};

class RecordedPointsClockTest : public DataStoreTest, public ::testing::WithParamInterface<ClockStarts>
{
protected:
    /// The checks' prices, the last a drop from the one before: every check records a change.
    static double priceOfCheck(std::size_t check, std::size_t checks)
    {
        // Counts back from the last check, which is always 4.99: three checks give 4.99, 9.99,
        // 4.99 and two give 9.99, 4.99.
        return (checks - 1 - check) % 2 == 0 ? 4.99 : 9.99;
    }

    /// Runs the starts; returns the clock time of each check.
    std::vector<Date> runChecks()
    {
        // With two or four checks the first price equals this 9.99, and a point is still expected
        // for it.
        put(WatchedApp(app(1, 9.99), Platform::mac, "us", kNoon.addingSeconds(-kSecondsPerDay)));
        const auto& starts = GetParam().offHours;
        std::vector<Date> checks;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const Date right = kNoon.addingSeconds(static_cast<double>(i) * GetParam().hoursBetween * 3600);
            // Must come before the recording calls: recordApps and savePurchaseCheck are given no
            // date of their own.
            now = right.addingSeconds(starts[i] * 3600);
            const double price = priceOfCheck(i, starts.size());
            database->recordApps({app(1, price)}, "us");
            database->savePurchaseCheck({{1, {test::purchaseRecord("Pro Pack", price)}}}, "us");
            // The position grows by one with each check, so every rank differs from the one
            // before.
            database->recordRankPoints(ChartPosition{"top-free", std::nullopt, static_cast<int>(10 + i), std::nullopt},
                                       1, "us", now);
            checks.push_back(now);
            // After the last start the clock is right.
            now = right;
        }
        return checks;
    }
};

TEST_P(RecordedPointsClockTest, EachPointKeepsItsChecksTimeAndNoneReadsAfterNow)
{
    const std::vector<Date> checks = runChecks();
    const std::size_t count = checks.size();

    std::vector<Date> stored;
    for (const PricePoint& point : saved<PricePoint>()) {
        stored.push_back(point.date);
    }
    // ElementsAreArray compares in order, so the rows must come back as recorded even where their
    // dates run backwards.
    EXPECT_THAT(stored, ::testing::ElementsAreArray(checks)) << "each price point dated by its own check";
    stored.clear();
    for (const RankPoint& point : saved<RankPoint>()) {
        stored.push_back(point.date);
    }
    EXPECT_THAT(stored, ::testing::ElementsAreArray(checks)) << "each rank point dated by its own check";
    stored.clear();
    for (const PurchasePricePoint& point : saved<PurchasePricePoint>()) {
        stored.push_back(point.date);
    }
    EXPECT_THAT(stored, ::testing::ElementsAreArray(checks)) << "each purchase point dated by its own check";

    // Unlike the stored rows, the history may not show a date after `now`: in the first row the
    // points stored at days 100 and 101 must read as day 2 or earlier.
    const auto prices = database->priceHistory(1, "us");
    // Stops the test here on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(prices.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("price point " + std::to_string(i));
        EXPECT_LE(prices[i].date, now) << "a point dated after now";
        EXPECT_EQ(prices[i].price, priceOfCheck(i, count)) << "points in the order recorded";
        if (i > 0) {
            EXPECT_GE(prices[i].date, prices[i - 1].date);
        }
    }
    const auto ranks = database->rankHistory(1, "us");
    ASSERT_EQ(ranks.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("rank point " + std::to_string(i));
        EXPECT_LE(ranks[i].date, now) << "a rank dated after now";
        EXPECT_EQ(ranks[i].position, static_cast<int>(10 + i)) << "ranks in the order recorded";
    }

    const auto deals = database->deals("us");
    ASSERT_EQ(deals.size(), 1u) << "the last check dropped the price";
    EXPECT_EQ(deals.front().previousPrice, 9.99);
    EXPECT_EQ(deals.front().currentPrice, 4.99);
    EXPECT_LE(deals.front().changedAt, now);

    // The first check has no earlier purchase price to differ from, hence one less than the
    // checks.
    EXPECT_EQ(saved<AlertRecord>().size(), count - 1) << "one purchase alert per change";
    // 9.99 is the price at the second-to-last check; the last one recorded 4.99.
    EXPECT_EQ(database->purchasePriceHistory(1, "us"), (std::map<std::string, double>{{"com.example.pro", 9.99}}));
}

TEST_P(RecordedPointsClockTest, ACheckAtTheSamePriceAddsNoPointWhateverTheClock)
{
    const std::vector<Date> checks = runChecks();
    const double last = priceOfCheck(checks.size() - 1, checks.size());
    // Two days back, a hundred days ahead and one hour ahead of the right time.
    for (const double hours : {-48.0, 2400.0, 1.0}) {
        now = now.addingSeconds(hours * 3600);
        database->recordApps({app(1, last)}, "us");
        database->savePurchaseCheck({{1, {test::purchaseRecord("Pro Pack", last)}}}, "us");
        database->recordRankPoints(
            ChartPosition{"top-free", std::nullopt, static_cast<int>(10 + checks.size() - 1), std::nullopt}, 1, "us",
            now);
        // Undoes the shift so the offsets do not add up from one round to the next.
        now = now.addingSeconds(-hours * 3600);
    }
    EXPECT_EQ(saved<PricePoint>().size(), checks.size());
    EXPECT_EQ(saved<PurchasePricePoint>().size(), checks.size());
    EXPECT_EQ(saved<RankPoint>().size(), checks.size());
    EXPECT_EQ(saved<AlertRecord>().size(), checks.size() - 1);
}

const auto kStartsName = [](const ::testing::TestParamInfo<ClockStarts>& info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(Clock, RecordedPointsClockTest, ::testing::ValuesIn(kStarts), kStartsName);

} // namespace

} // namespace korvane::test
