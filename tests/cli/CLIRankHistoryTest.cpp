/*
 * Runs the rank-history command against a local store filled with known rows and compares its exit
 * code, JSON and text with what those rows must give. Chart snapshots hold one day's ordered list
 * of app IDs, from which the command derives daily ranks; rank points hold a single noted position
 * and are reported apart, as observed. The store has to be written before the command runs, and
 * where a test reads in another time zone, that zone is set after the writing. Exit code 0 goes
 * with a rank found, 1 with none, 2 with wrong usage and 3 with an unreadable store.
 */
#include "LocalStoreFixture.h"
#include "models/CachedApp.h"
#include "models/ChartSnapshot.h"
#include "models/LocalTime.h"
#include "models/RankPoint.h"

namespace korvane {
namespace {

using test::runCLI;

// 2024-01-05 00:00 UTC in seconds since 2001.
constexpr double kFirstDay = 726105600.0;

// Both helpers count days from kFirstDay, so dayIndex 3 is 2024-01-08. They insert through the
// context that writeStore passes to its lambda.
class CLIRankHistoryTest : public test::LocalStoreTest
{
protected:
    // The order of ids is the ranking: in {7, 8, 42} app 42 is third. A repeated ID counts at its
    // first place, so {7, 42, 42} gives rank 2. The genre is fixed at 0.
    static void snapshot(ModelContext& context, Platform platform, ChartType chart, int dayIndex,
                         std::vector<std::int64_t> ids, const std::string& country = "us")
    {
        const Date day = Date::fromReferenceTime(kFirstDay + dayIndex * kSecondsPerDay);
        ChartSnapshot row(chartKey(platform, chart, country, 0), platform, chart, country, 0, day, day, std::move(ids));
        context.insert(row);
    }

    // A genre of nullopt stands for the store-wide chart. The default trackId is 42, the app most
    // runs ask about, so a test passes another ID only to add a row that must not show up.
    static void point(ModelContext& context, const std::string& chart, std::optional<std::string> genre,
                      std::int64_t position, int dayIndex, std::int64_t trackId = 42)
    {
        // The extra 3600 seconds put the point at 01:00 UTC, which lets the JSON check below tell
        // a noted time from a bare day.
        RankPoint row(trackId, "us", chart, std::move(genre), position,
                      Date::fromReferenceTime(kFirstDay + dayIndex * kSecondsPerDay + 3600));
        context.insert(row);
    }
};

TEST_F(CLIRankHistoryTest, DailyRecordAndNotedRanks)
{
    writeStore([](ModelContext& context) {
        // Even days rank app 42 third and odd days second, so the best rank is 2, the first day
        // (0) gives 3 and the last day (19, 2024-01-24) gives 2.
        for (int day = 0; day < 20; ++day) {
            snapshot(context, Platform::iphone, ChartType::topFree, day, {7, day % 2 ? 42 : 8, 42});
        }
        snapshot(context, Platform::mac, ChartType::topPaid, 3, {42});
        // This chart is recorded without app 42: it must be listed in recordedCharts but get no
        // entry in daily.
        snapshot(context, Platform::iphone, ChartType::topPaid, 1, {9});
        // A row of another storefront, which must not raise the mac top-paid count for us above 1
        // of 1.
        snapshot(context, Platform::mac, ChartType::topPaid, 4, {42}, "gb");
        // Positions 30 to 41 on twelve days: JSON must return all twelve, while text shows the
        // last ten, from 2024-01-07 (#32) to 2024-01-16 (#41).
        for (int day = 0; day < 12; ++day) {
            point(context, "top-free", std::nullopt, 30 + day, day);
        }
        point(context, "top-free", std::string("Games"), 2, 5);
        // Same chart, genre and day as the point above but app 43, so its #9 must stay out of the
        // output.
        point(context, "top-free", std::string("Games"), 9, 5, 43);
        // The name is cached for gb while the runs ask for us, so the command has to find it
        // whatever the storefront.
        CachedApp cached(test::makeApp(42, "Notes"), "gb", Date::fromReferenceTime(kFirstDay));
        context.insert(cached);
    });
    // The upper-case US must match rows stored as us, and the JSON gives the lower-case form back.
    auto run = runCLI({"rank-history", "42", "-c", "US", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["name"], "Notes");
    EXPECT_EQ(json["country"], "us");
    EXPECT_EQ(json["depth"], 50);
    EXPECT_EQ(json["recordedFrom"], "2024-01-05");
    EXPECT_EQ(json["recordedCharts"], nlohmann::json({"iphone top-free", "iphone top-paid", "mac top-paid"}));
    ASSERT_EQ(json["daily"].size(), 2u);
    const auto& free = json["daily"][0];
    EXPECT_EQ(free["chart"], "top-free");
    EXPECT_EQ(free["platform"], "iphone");
    EXPECT_EQ(free["recordedDays"], 20);
    EXPECT_EQ(free["daysPlaced"], 20);
    EXPECT_EQ(free["best"], 2);
    EXPECT_EQ(free["points"][0], nlohmann::json({{"date", "2024-01-05"}, {"rank", 3}}));
    EXPECT_EQ(free["latest"], nlohmann::json({{"date", "2024-01-24"}, {"rank", 2}}));
    ASSERT_EQ(json["observed"].size(), 2u);
    EXPECT_FALSE(json["observed"][0].contains("genre")) << "the store-wide chart sorts first";
    EXPECT_EQ(json["observed"][0]["points"].size(), 12u);
    EXPECT_EQ(json["observed"][0]["points"][0]["date"], "2024-01-05T01:00:00Z");
    EXPECT_EQ(json["observed"][1]["genre"], "Games");

    // The platform option narrows the daily charts only. The observed points carry no platform and
    // are still printed.
    run = runCLI({"rank-history", "42", "-p", "mac"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "Notes (42)\n\n"
                       "mac top-paid, us: in the top 50 on 1 of 1 recorded days, best #1\n"
                       "  2024-01-08  #1\n\n"
                       "top-free, seen when the app page was opened:\n"
                       "  2024-01-07  #32\n  2024-01-08  #33\n  2024-01-09  #34\n  2024-01-10  #35\n"
                       "  2024-01-11  #36\n  2024-01-12  #37\n  2024-01-13  #38\n  2024-01-14  #39\n"
                       "  2024-01-15  #40\n  2024-01-16  #41\n\n"
                       "top-free in Games, seen when the app page was opened:\n"
                       "  2024-01-10  #2\n");
    run = runCLI({"rank-history", "42"});
    // Of twenty days the text keeps the last fourteen, day 6 to day 19. Day 6 is even, hence
    // 2024-01-11 with #3, and the six days before it are only counted.
    EXPECT_NE(run.out.find("  2024-01-11  #3\n"), std::string::npos) << "the last 14 days";
    // The Games point also prints as 2024-01-10 #2, so the search includes the start of the next
    // line to match only the daily list.
    EXPECT_EQ(run.out.find("  2024-01-10  #2\n  2024-01-11"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  (6 earlier days in --json)\n"), std::string::npos) << run.out;
}

// An app without a rank is an answer, not an error: the message goes to standard output with exit
// code 1. With no cached name, the heading is the bare ID.
TEST_F(CLIRankHistoryTest, NeverPlacedAndNothingRecordedExitOne)
{
    writeStore([](ModelContext& context) {
        snapshot(context, Platform::iphone, ChartType::topFree, 0, {7});
        snapshot(context, Platform::iphone, ChartType::topPaid, 1, {8});
    });
    auto run = runCLI({"rank-history", "42"});
    EXPECT_EQ(run.code, 1);
    // With no platform given, each recorded chart of the storefront is named, and the date is the
    // earlier of their two first days.
    EXPECT_EQ(run.out, "42\nNever in the top 50 of iphone top-free, iphone top-paid (us) since 2024-01-05.\n");
    run = runCLI({"rank-history", "42", "-c", "de", "--json"});
    EXPECT_EQ(run.code, 1);
    // With nothing recorded, daily is still present as an empty array, so a reader of the JSON
    // need not test for the key.
    EXPECT_EQ(nlohmann::json::parse(run.out)["daily"], nlohmann::json::array());
    run = runCLI({"rank-history", "42", "-c", "de"});
    EXPECT_EQ(run.out, "42\nKorvane has not recorded any charts for the de storefront yet.\n");
}

TEST_F(CLIRankHistoryTest, NeverPlacedNamesOnlyTheChartsWithoutARank)
{
    writeStore([](ModelContext& context) {
        // App 1111 is placed on the mac only, from day 0. The iphone charts start on day 2 and day
        // 5, so their message must say 2024-01-07 and not 2024-01-05.
        for (int day = 0; day < 20; ++day) {
            snapshot(context, Platform::mac, ChartType::topFree, day, {1111});
        }
        snapshot(context, Platform::iphone, ChartType::topPaid, 2, {8});
        snapshot(context, Platform::mac, ChartType::topPaid, 3, {8});
        snapshot(context, Platform::iphone, ChartType::topGrossing, 5, {8});
    });
    // The day is the first recorded day of the charts named, not of the storefront's whole record.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-p", "iphone"}, "Never in the top 50 of iphone top-grossing, iphone top-paid (us) since 2024-01-07."},
        {{"-p", "ipad"}, "Korvane has not recorded any ipad charts for the us storefront yet."},
    };
    for (const auto& [options, line] : cases) {
        SCOPED_TRACE(options.back());
        std::vector<std::string> words = {"rank-history", "1111"};
        words.insert(words.end(), options.begin(), options.end());
        const auto run = runCLI(words);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "1111\n" + line + "\n");
        words.push_back("--json");
        // recordedCharts ignores the platform option: both cases must list all four charts, even
        // for ipad, which has none.
        EXPECT_EQ(nlohmann::json::parse(runCLI(words).out)["recordedCharts"],
                  nlohmann::json({"iphone top-grossing", "iphone top-paid", "mac top-free", "mac top-paid"}));
    }
    // One chart with a rank is enough for exit code 0, although mac top-paid never held the app.
    const auto placed = runCLI({"rank-history", "1111", "-p", "mac"});
    EXPECT_EQ(placed.code, 0);
    EXPECT_NE(placed.out.find("mac top-free, us: in the top 50 on 20 of 20 recorded days, best #1\n"),
              std::string::npos)
        << placed.out;
}

TEST_F(CLIRankHistoryTest, DaysAheadOfTheClockAreNeitherShownNorCounted)
{
    // Recorded while the clock ran ahead; today's stays, since a day counts from its start.
    const Date today = startOfLocalDay(Date::now());
    writeStore([today](ModelContext& context) {
        snapshot(context, Platform::iphone, ChartType::topFree, 0, {42});
        snapshot(context, Platform::iphone, ChartType::topFree, 1, {7, 42});
        // Together with days 0 and 1 this makes five rows, of which the two ahead of today must
        // drop out: recordedDays is 3.
        for (const double daysAhead : {0.0, 2.0, 100.0}) {
            const Date day = today.addingSeconds(daysAhead * kSecondsPerDay);
            // Built by hand because snapshot() can only count days from kFirstDay, not from today.
            ChartSnapshot row(chartKey(Platform::iphone, ChartType::topFree, "us", 0), Platform::iphone,
                              ChartType::topFree, "us", 0, day, day, {42});
            context.insert(row);
        }
        // This chart has no day but a future one, so it must be missing from recordedCharts
        // altogether.
        const Date ahead = today.addingSeconds(3 * kSecondsPerDay);
        ChartSnapshot onlyAhead(chartKey(Platform::mac, ChartType::topPaid, "us", 0), Platform::mac, ChartType::topPaid,
                                "us", 0, ahead, ahead, {42});
        context.insert(onlyAhead);
    });
    const auto json = nlohmann::json::parse(runCLI({"rank-history", "42", "--json"}).out);
    EXPECT_EQ(json["recordedCharts"], nlohmann::json({"iphone top-free"}));
    ASSERT_EQ(json["daily"].size(), 1u);
    EXPECT_EQ(json["daily"][0]["recordedDays"], 3);
    EXPECT_EQ(json["daily"][0]["latest"]["date"], utcDayText(today));
}

// Days recorded where the zone was UTC are those days wherever the user reads them.
TEST_F(CLIRankHistoryTest, RecordedDaysAreTheirDaysInEveryZone)
{
    writeStore([](ModelContext& context) {
        for (int day = 0; day < 3; ++day) {
            snapshot(context, Platform::iphone, ChartType::topFree, day, {7, 42});
        }
    });
    // The zones lie on both sides of UTC. The rows are written before a zone is set, so only the
    // reading changes.
    for (const char* zone : {"America/St_Johns", "UTC", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(zone);
        const test::LocaleGuard guard("en_US.UTF-8", zone);
        const auto run = runCLI({"rank-history", "42", "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["recordedFrom"], "2024-01-05");
        ASSERT_EQ(json["daily"].size(), 1u);
        EXPECT_EQ(json["daily"][0]["recordedDays"], 3);
        EXPECT_EQ(json["daily"][0]["latest"]["date"], "2024-01-07");
    }
}

// A day recorded in a zone more than twelve hours from UTC starts at the same moment as the day before
// in another: it reads as the day it was recorded on, and a store of before that day was kept still
// opens and reads each start as its nearest day.
TEST_F(CLIRankHistoryTest, ADayRecordedFarFromUtcIsThatDayElsewhere)
{
    struct Row
    {
        const char* name;
        const char* recordedIn;
        const char* readIn;
        bool storeKeepsTheDay;
        const char* day;
    };

    // The start of 2024-01-05 in Kiritimati (UTC+14) is 2024-01-04 10:00 UTC, which is also the
    // start of 2024-01-04 in Honolulu (UTC-10). The instant alone cannot tell the two days apart,
    // so the stored calendar day has to decide.
    const Row rows[] = {
        {"Kiritimati read in St John's", "Pacific/Kiritimati", "America/St_Johns", true, "2024-01-05"},
        {"Kiritimati read in Honolulu", "Pacific/Kiritimati", "Pacific/Honolulu", true, "2024-01-05"},
        {"Honolulu read in Kiritimati", "Pacific/Honolulu", "Pacific/Kiritimati", true, "2024-01-05"},
        {"St John's read in UTC", "America/St_Johns", "UTC", true, "2024-01-05"},
        {"older store, St John's read in UTC", "America/St_Johns", "UTC", false, "2024-01-05"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case needs a fresh store; a row left by the case before would be counted too.
        std::filesystem::remove_all(AppPaths::storeFile().parent_path());
        {
            // The inner block ends the recording zone before the reading zone is set. startOfDay
            // has to run inside it, since it depends on the zone in force.
            const test::LocaleGuard recorded("en_US.UTF-8", row.recordedIn);
            writeStore([](ModelContext& context) {
                const Date day = LocalTime::startOfDay(2024, 1, 5);
                ChartSnapshot snapshot(chartKey(Platform::iphone, ChartType::topFree, "us", 0), Platform::iphone,
                                       ChartType::topFree, "us", 0, day, day.addingSeconds(3600), {42});
                context.insert(snapshot);
            });
        }
        // Without this column only the instant is left. Midnight in St John's is 03:30 UTC on
        // 2024-01-05, whose nearest day start is that same day.
        if (!row.storeKeepsTheDay) {
            test::executeOnStore("ALTER TABLE ZCHARTSNAPSHOT DROP COLUMN ZCALENDARDAY");
        }
        const test::LocaleGuard reading("en_US.UTF-8", row.readIn);
        const auto run = runCLI({"rank-history", "42", "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["recordedFrom"], std::string(row.day));
        ASSERT_EQ(json["daily"].size(), 1u);
        EXPECT_EQ(json["daily"][0]["latest"]["date"], std::string(row.day));
    }
}

// The order matters: the usage errors and the "no data yet" case need a store that does not exist,
// and writeStore creates it afterwards. Usage is checked first, as it gives exit code 2 even
// without a store.
TEST_F(CLIRankHistoryTest, ErrorTable)
{
    const std::string usage = "korvane: rank-history needs one numeric track ID.\n"
                              "  try: korvane rank-history 1024640650 --json\n  try: korvane search <name> --json\n";
    auto run = runCLI({"rank-history"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, usage);
    EXPECT_NE(runCLI({"rank-history", "--json"}).err.find("\"MISSING_REQUIRED\""), std::string::npos);
    for (const auto& words :
         std::vector<std::vector<std::string>>{{"rank-history", "123", "456"}, {"rank-history", "12a"}}) {
        run = runCLI(words);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, usage);
    }
    run = runCLI({"rank-history", "42"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.starts_with("korvane: Korvane has no data yet.")) << run.err;
    // An empty store that opens, but then lacks a table the command reads, gives exit code 3
    // rather than 1.
    writeStore([](ModelContext&) {});
    test::executeOnStore("DROP TABLE ZRANKPOINT");
    run = runCLI({"rank-history", "42"});
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.err.starts_with("korvane: Could not read Korvane's database: ")) << run.err;
    // Counted after the failing run, so an early exit must leave nothing behind either.
    EXPECT_EQ(scratchFolders(), 0);
}

TEST_F(CLIRankHistoryTest, UnreadableRowsAreSkipped)
{
    writeStore([](ModelContext& context) { snapshot(context, Platform::mac, ChartType::topFree, 0, {42}); });
    // Raw SQL gets past the model to store rows it could not write itself. The first names the
    // same chart one day later with a broken ID list: if it counted, recordedDays would be 2.
    test::executeOnStore("INSERT INTO ZCHARTSNAPSHOT (ZPLATFORMRAW, ZCHARTRAW, ZCOUNTRY, ZGENREID, ZDAY, ZTRACKIDS) "
                         "VALUES ('mac', 'topFree', 'us', 0, 726105600.0 + 86400, x'00ff'), "
                         "('mac', NULL, 'us', 0, 726105600.0 + 172800, NULL)");
    const auto json = nlohmann::json::parse(runCLI({"rank-history", "42", "--json"}).out);
    EXPECT_EQ(json["daily"][0]["recordedDays"], 1);
}

} // namespace
} // namespace korvane
