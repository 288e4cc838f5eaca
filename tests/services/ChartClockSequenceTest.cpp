#include "models/ChartSnapshot.h"
#include "services/ChartHistoryRecorder.h"
#include "services/ChartPages.h"
#include "services/DataStoreFixture.h"
#include "support/FakeStore.h"

#include <gmock/gmock.h>
#include <map>
#include <ostream>
#include <vector>

namespace korvane::test {

namespace {

using Ids = std::vector<std::int64_t>;

constexpr double kHour = 3600;
constexpr double kDay = kSecondsPerDay;
const std::string kChart = "chart-mac-topFree-us-0";

/// The list the charts page saved yesterday, and again at the last start.
const Ids kYesterdaysList = {1, 2, 3};
/// The list the charts page saves at every start but the last.
const Ids kOtherList = {3, 2, 1};

/// What the movement at the last start compares with.
enum class Baseline
{
    /// The list saved on the last day before on the right clock.
    lastRealDay,
    /// The list of the last start before it, of an earlier day by the clock of that start.
    earlierStart,
    /// The lists of the days before were pushed out of the stored list by saves on days ahead.
    none,
};

struct Start
{
    double fromEvening;
    bool rightClock;
};

struct ClockSequence
{
    const char* name;
    std::vector<Start> starts;
    Baseline baseline;
};

void PrintTo(const ClockSequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

// Each sequence ends with a start on the right clock.
const ClockSequence kSequences[] = {
    {"twoStartsMonthsAhead", {{100 * kDay, false}, {101 * kDay, false}, {0, true}}, Baseline::none},
    {"threeStartsAMonthBehind",
     {{-30 * kDay, false}, {-29 * kDay, false}, {-28 * kDay, false}, {0, true}},
     Baseline::earlierStart},
    {"aStartADayAhead", {{kDay, false}, {0, true}}, Baseline::lastRealDay},
    // The next start comes on the day taken ahead, earlier than the time it was stamped with.
    {"aStartADayAheadThenThatDay", {{kDay, false}, {kDay - 2 * kHour, true}}, Baseline::lastRealDay},
    // At 18:00, then at 00:30 the next day an hour ahead, corrected to 23:30.
    {"backAnHourBetweenTwoChecks", {{0, true}, {6.5 * kHour, false}, {5.5 * kHour, true}}, Baseline::none},
    // The recording loop runs every four hours and passes midnight with the clock ahead.
    {"theLoopPassesMidnightAhead",
     {{100 * kDay, false}, {100 * kDay + 4 * kHour, false}, {100 * kDay + 8 * kHour, false}, {0, true}},
     Baseline::none},
};

class ChartClockSequenceTest : public DataStoreTest, public ::testing::WithParamInterface<ClockSequence>
{
protected:
    ChartClockSequenceTest() { now = kEvening; }

    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.webBase = pages.baseUrl();
        return hosts;
    }

    /// A week recorded on the right clock up to yesterday, each day with a list of its own; the
    /// charts page saved a list the day before yesterday and yesterday.
    void recordAWeek()
    {
        for (int daysAgo = 7; daysAgo >= 1; --daysAgo) {
            now = kEvening.addingSeconds(-daysAgo * kDay);
            database->recordChartSnapshot(kChart, Platform::mac, ChartType::topFree, "us", 0, {1, 100 + daysAgo});
            recorded[utcDayText(now)] = {1, 100 + daysAgo};
        }
        now = kEvening.addingSeconds(-2 * kDay);
        database->saveChartCache(kChart, kOtherList);
        now = kEvening.addingSeconds(-kDay);
        database->saveChartCache(kChart, kYesterdaysList);
    }

    /// A start of the application: the recorder runs over pages that list ids of this start, and the
    /// charts page is opened.
    void start(std::size_t index, const Start& at, bool last)
    {
        now = kEvening.addingSeconds(at.fromEvening);
        const Ids listed = {1, 50 + static_cast<std::int64_t>(index)};
        pages.answerPrefix("/us/", FakeReply::html(freeAndPaidChartPage(listed, {9})));
        recorder.recordIfNeeded("us");
        if (at.rightClock && !recorded.contains(utcDayText(now))) {
            recorded[utcDayText(now)] = listed;
        }
        database->saveChartCache(kChart, last ? kYesterdaysList : kOtherList);
    }

    /// Each stored snapshot of the chart by its day ("2026-03-10").
    std::map<std::string, Ids> stored()
    {
        std::map<std::string, Ids> days;
        for (const auto& snapshot : saved<ChartSnapshot>(Predicate::equal("chartKey", kChart))) {
            days[utcDayText(snapshot.day)] = snapshot.trackIds;
        }
        return days;
    }

    static std::map<std::int64_t, RankChange> expectedMovement(Baseline baseline)
    {
        switch (baseline) {
        case Baseline::lastRealDay:
            return {{1, RankChange::same()}, {2, RankChange::same()}, {3, RankChange::same()}};
        case Baseline::earlierStart:
            return {{1, RankChange::up(2)}, {2, RankChange::same()}, {3, RankChange::down(2)}};
        case Baseline::none:
            break;
        }
        return {};
    }

    FakeStore pages;
    ChartsPageScraper scraper{hosts()};
    ChartHistoryRecorder recorder{scraper, *database, [this] {
                                      return now;
                                  }};
    /// The lists of the days recorded on the right clock, by day.
    std::map<std::string, Ids> recorded;
};

TEST_P(ChartClockSequenceTest, EveryRealDayStaysAndNoDayAheadIsShown)
{
    recordAWeek();
    const auto& starts = GetParam().starts;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        start(i, starts[i], i + 1 == starts.size());
    }

    const auto days = stored();
    for (const auto& [day, list] : recorded) {
        SCOPED_TRACE("the day " + day + ", recorded on the right clock");
        ASSERT_TRUE(days.contains(day)) << "the day is gone";
        EXPECT_EQ(days.at(day), list) << "the day holds the list of another day";
    }

    const std::string today = utcDayText(now);
    std::vector<std::string> shown;
    for (const auto& position : database->chartPositions(1, kChart)) {
        shown.push_back(utcDayText(position.day));
    }
    std::vector<std::string> upToToday;
    for (const auto& [day, list] : days) {
        if (day <= today) {
            upToToday.push_back(day);
        }
    }
    EXPECT_EQ(shown, upToToday) << "the days shown are the recorded days up to today";

    EXPECT_EQ(database->chartCache(kChart), expectedMovement(GetParam().baseline))
        << "the movement compares with a list that is not of the last day before";
}

const auto kSequenceName = [](const ::testing::TestParamInfo<ClockSequence>& info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(Clock, ChartClockSequenceTest, ::testing::ValuesIn(kSequences), kSequenceName);

} // namespace

} // namespace korvane::test
