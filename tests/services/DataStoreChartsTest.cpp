/*
 * Chart lists are saved here day by day and read back as movement, daily snapshots, positions of
 * one app and rank points. Movement compares the current list with the last one of an earlier day,
 * so the tests push `now` over day boundaries and save several times within a day. A day is the
 * user's local day, which is why some tests switch the time zone with LocaleGuard around a save or
 * a read.
 */
#include "models/CalendarDays.h"
#include "models/ChartCache.h"
#include "models/ChartSnapshot.h"
#include "models/RankPoint.h"
#include "services/DataStoreFixture.h"

#include <numeric>

namespace korvane::test {

namespace {

using Ids = std::vector<std::int64_t>;
const std::string kKey = "chart-iphone-topFree-us-0";

} // namespace

TEST_F(DataStoreTest, ChartMovementComparesWithTheLastListOfAnEarlierDay)
{
    database->saveChartCache(kKey, {1, 2, 3});
    // With no list from an earlier day there is nothing to compare with, so the result is empty
    // rather than full of new entries.
    EXPECT_TRUE(database->chartCache(kKey).empty());
    const Date firstSave = now;

    now = now.addingSeconds(kSecondsPerDay);
    database->saveChartCache(kKey, {2, 1, 4});
    // Reloads within a day must replace the current list only. If one of them moved the day's own
    // list into the previous place, the comparison with {1, 2, 3} would be lost.
    for (int reload = 0; reload < 3; ++reload) {
        now = now.addingSeconds(600);
        database->saveChartCache(kKey, {2, 1, 4, 2});
    }
    auto changes = database->chartCache(kKey);
    // App 2 stood second and now stands first and fourth; the fourth place counts, hence down 2.
    // App 1 went from first to second, app 4 was not there before, and app 3 has left the list and
    // gets no entry.
    EXPECT_EQ(changes.at(2), RankChange::down(2)); // its last place wins
    EXPECT_EQ(changes.at(1), RankChange::down(1));
    EXPECT_EQ(changes.at(4), RankChange::newEntry());
    EXPECT_FALSE(changes.contains(3));
    auto rows = saved<ChartCache>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().previousUpdatedAt, firstSave);
    EXPECT_EQ(rows.front().previousTrackIds, (Ids{1, 2, 3}));

    now = now.addingSeconds(kSecondsPerDay);
    database->saveChartCache(kKey, {1, 2, 4});
    changes = database->chartCache(kKey);
    // The list compared with is now {2, 1, 4, 2}: app 1 rises from second to first, and app 4
    // stays third.
    EXPECT_EQ(changes.at(1), RankChange::up(1));
    EXPECT_EQ(changes.at(4), RankChange::same());
}

TEST_F(DataStoreTest, TheChartDayFollowsTheUsersTimeZone)
{
    LocaleGuard tokyo("en_US.UTF-8", "Asia/Tokyo");
    now = Date::fromUnixTime(1773144000.0 - 4 * 3600); // 17:00 in Tokyo
    database->saveChartCache(kKey, {1, 2});
    now = now.addingSeconds(8 * 3600); // 01:00 the next day in Tokyo, the same day in UTC
    database->saveChartCache(kKey, {2, 1});
    // Counted in Tokyo days the first list belongs to the day before, so app 2 rises from second
    // to first. Counted in UTC days both saves share a day, the result would be empty and at()
    // would throw.
    EXPECT_EQ(database->chartCache(kKey).at(2), RankChange::up(1));
}

TEST_F(DataStoreTest, SnapshotsKeepTheFirstFiftyOncePerDay)
{
    Ids long_(120);
    // Ids run from 1 to 120, so each id equals its place and a cut after fifty shows as a last id
    // of 50.
    std::iota(long_.begin(), long_.end(), 1);
    // An empty list leaves no row at all.
    database->recordChartSnapshot(kKey, Platform::iphone, ChartType::topFree, "us", 0, {});
    EXPECT_TRUE(saved<ChartSnapshot>().empty());

    database->recordChartSnapshot(kKey, Platform::iphone, ChartType::topFree, "us", 0, long_);
    now = now.addingSeconds(3600);
    // Same key and same day, so this replaces the list and the capture time of the existing row.
    // Platform and country stay those of the first recording, although other values are passed.
    database->recordChartSnapshot(kKey, Platform::mac, ChartType::topPaid, "gb", 6014, {9, 8});
    auto rows = saved<ChartSnapshot>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().trackIds, (Ids{9, 8}));
    EXPECT_EQ(rows.front().capturedAt, now);
    EXPECT_EQ(rows.front().platformRaw, "iphone");
    EXPECT_EQ(rows.front().country, "us");
    EXPECT_EQ(rows.front().day, startOfLocalDay(now));
    EXPECT_TRUE(database->hasChartSnapshot(kKey, startOfLocalDay(now)));
    EXPECT_FALSE(database->hasChartSnapshot(kKey, startOfLocalDay(now).addingSeconds(kSecondsPerDay)));

    now = now.addingSeconds(kSecondsPerDay);
    database->recordChartSnapshot(kKey, Platform::iphone, ChartType::topFree, "us", 0, long_);
    rows = saved<ChartSnapshot>();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.back().trackIds.size(), 50u);
    EXPECT_EQ(rows.back().trackIds.back(), 50);
}

// A chart is recorded on a day of the zone the user had then; read in any other zone, it is that day.
// Zones more than twelve hours from UTC start some days at the same moment as others start the day before.
TEST_F(DataStoreTest, ARecordedChartDayIsItsDayInEveryZone)
{
    struct Row
    {
        const char* recordedIn;
        const char* readIn;
        const char* recordedAt;
        const char* day;
    };

    // Honolulu read in Kiritimati shows the difficulty: 20:00 UTC is 10:00 on Dec 18 in Honolulu,
    // whose day began at 10:00 UTC. That same moment begins Dec 19 in Kiritimati, so a bare start
    // time read there would name the wrong day. The expected day is always the one of the
    // recording zone.
    const Row rows[] = {
        {"Pacific/Kiritimati", "America/St_Johns", "2026-12-18T01:00:00Z", "2026-12-18"},
        {"America/St_Johns", "Pacific/Kiritimati", "2026-12-18T12:00:00Z", "2026-12-18"},
        {"Pacific/Kiritimati", "Pacific/Honolulu", "2026-12-18T01:00:00Z", "2026-12-18"},
        {"Pacific/Honolulu", "Pacific/Kiritimati", "2026-12-18T20:00:00Z", "2026-12-18"},
        {"Pacific/Honolulu", "UTC", "2026-12-18T20:00:00Z", "2026-12-18"},
        {"UTC", "America/St_Johns", "2026-12-18T12:00:00Z", "2026-12-18"},
        {"UTC", "Pacific/Kiritimati", "2026-12-18T23:00:00Z", "2026-12-18"},
    };
    std::int64_t genre = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.recordedIn) + " read in " + row.readIn);
        // A key of its own for each row, so that a query finds exactly one snapshot.
        const std::string key = "chart-iphone-topFree-us-" + std::to_string(++genre);
        now = *parseIso8601(row.recordedAt);
        {
            // The block ends the recording zone before the reading zone is set.
            const LocaleGuard recorded("en_US.UTF-8", row.recordedIn);
            database->recordChartSnapshot(key, Platform::iphone, ChartType::topFree, "us", genre, {5});
        }
        // Read days later, once that day has begun everywhere.
        now = now.addingSeconds(2 * kSecondsPerDay);
        const LocaleGuard reading("en_US.UTF-8", row.readIn);
        const auto positions = database->chartPositions(5, key);
        ASSERT_EQ(positions.size(), 1u);
        EXPECT_EQ(utcDayText(dayStartingAt(positions.front().day)), row.day);
        const auto snapshots = saved<ChartSnapshot>(Predicate::equal("chartKey", key));
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(utcDayText(snapshots.front().recordedDay()), row.day);
    }
}

TEST_F(DataStoreTest, PositionsPerDayAndTheNinetyDayPrune)
{
    const Date start = now;
    for (int day = 0; day < 4; ++day) {
        // App 7 is missing on the third day, so it has positions on three of the four days, while
        // app 5 has four.
        Ids ids = day == 2 ? Ids{5, 6} : Ids{5, 7, 6};
        database->recordChartSnapshot(kKey, Platform::iphone, ChartType::topFree, "us", 0, ids);
        now = now.addingSeconds(kSecondsPerDay);
    }
    auto positions = database->chartPositions(7, kKey);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions.front(), (DataStore::DayPosition{startOfLocalDay(start), 2}));
    // The start day is included: from the second day on, app 5 has three positions.
    EXPECT_EQ(database->chartPositions(5, kKey, startOfLocalDay(start).addingSeconds(kSecondsPerDay)).size(), 3u);
    EXPECT_TRUE(database->chartPositions(99, kKey).empty());

    // The recorder prunes with now less 90 days; a snapshot of exactly the cut-off day stays.
    now = startOfLocalDay(start).addingSeconds(91 * kSecondsPerDay);
    // 7776000 seconds are 90 days, so the cut-off is the start of the second day. Only the first
    // day's snapshot lies before it, and the same call repeated finds nothing more.
    EXPECT_EQ(database->pruneChartSnapshotsCounted(now.addingSeconds(-7776000)), 1);
    EXPECT_EQ(saved<ChartSnapshot>().size(), 3u);
    EXPECT_EQ(database->pruneChartSnapshotsCounted(now.addingSeconds(-7776000)), 0);
    database->pruneChartSnapshots(now, 0);
    EXPECT_TRUE(saved<ChartSnapshot>().empty());
}

TEST_F(DataStoreTest, CachedChartAppsInChartOrderSkippingUncachedOnes)
{
    database->saveChartCache(kKey, {1, 2, 3, 1});
    // No app of the list is cached yet, which gives no value instead of an empty list.
    EXPECT_FALSE(database->cachedChartApps(kKey, "us"));
    database->recordApps({app(3, 1.0), app(1, 1.0)}, "us");
    database->recordApps({app(2, 1.0)}, "gb");
    auto apps = database->cachedChartApps(kKey, "us");
    ASSERT_TRUE(apps);
    Ids ids;
    for (const auto& record : *apps) {
        ids.push_back(record.trackId);
    }
    // The order is the chart's, not the one the records were saved in, and app 1 appears twice as
    // it does in the list. App 2 is cached for "gb" only and is left out.
    EXPECT_EQ(ids, (Ids{1, 3, 1}));
    EXPECT_FALSE(database->cachedChartApps("chart-mac-topFree-us-0", "us"));
}

TEST_F(DataStoreTest, RankPointsOnlyWhenTheNewestOneDiffers)
{
    const ChartPosition free{"top-free", std::nullopt, 3, std::nullopt};
    const ChartPosition games{"top-free", "Games", 3, std::nullopt};
    const ChartPosition paid{"top-paid", std::nullopt, 3, std::nullopt};
    // The place is 3 throughout, so only chart and genre can differ. Each repeat is skipped, and
    // the last `free` is written although it equals the first, because the newest point by then is
    // `paid`: four points in "us".
    for (const ChartPosition& position : {free, free, games, games, paid, free}) {
        now = now.addingSeconds(60);
        database->recordRankPoints(position, 1, "us", now);
    }
    database->recordRankPoints(free, 1, "gb", now);
    auto history = database->rankHistory(1, "us");
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[1].genreName, "Games");
    EXPECT_EQ(history[2].chart, "top-paid");
    EXPECT_EQ(history[3].date, now);
    EXPECT_EQ(saved<RankPoint>().size(), 5u);
}

} // namespace korvane::test
