#include "models/LocalTime.h"

#include "models/CivilDate.h"
#include "support/Fixtures.h"
#include "support/LocaleGuard.h"
#include "support/ShellRun.h"
#include "support/TempXdg.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

const fs::path kSystemZones = "/usr/share/zoneinfo";

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

long long unixSecondsOf(long long year, unsigned month, unsigned day)
{
    return CivilDate{year, month, day}.daysSinceEpoch() * 86400;
}

// A TZ (unset: nothing) and TZDIR under which LocalTime is compared with glibc.
struct ZoneSpelling
{
    std::string label;
    std::optional<std::string> tz;
    std::optional<std::string> zoneFolder = std::nullopt;
};

std::vector<ZoneSpelling> zoneSpellings(const fs::path& folder)
{
    std::vector<ZoneSpelling> spellings;
    for (const char* name :
         {"America/Mexico_City", "America/Bahia_Banderas", "Africa/Cairo",    "Asia/Almaty",
          "Asia/Qostanay",       "America/Asuncion",       "America/Nuuk",    "America/Ciudad_Juarez",
          "America/Coyhaique",   "Pacific/Fiji",           "Asia/Gaza",       "Antarctica/Vostok",
          "Antarctica/Casey",    "Europe/Berlin",          "Europe/London",   "America/New_York",
          "Europe/Dublin",       "America/Sao_Paulo",      "Asia/Kolkata",    "Europe/Moscow",
          "Asia/Tokyo",          "Australia/Lord_Howe",    "Pacific/Chatham", "Atlantic/Azores",
          "America/Havana",      "America/Santiago",       "Asia/Pyongyang",  "Pacific/Apia",
          "Europe/Volgograd",    "right/Europe/Berlin",    "EST5EDT",         "UTC"}) {
        if (fs::exists(kSystemZones / name)) {
            spellings.push_back({name, name});
        }
    }
    fs::create_directories(folder / "zones" / "Test");
    fs::copy_file(kSystemZones / "Europe/Dublin", folder / "localtime");
    fs::create_symlink(kSystemZones / "America/Sao_Paulo", folder / "linked-localtime");
    fs::copy_file(kSystemZones / "Asia/Almaty", folder / "zones" / "Test" / "Almaty");
    {
        std::ifstream whole(kSystemZones / "Europe/Berlin", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(folder / "cut-short", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::ofstream(folder / "no-zone-file", std::ios::binary) << "Europe/Berlin\n";
    }
    const std::vector<ZoneSpelling> others = {
        {"with a colon", ":Europe/Berlin"},
        {"by its path", (kSystemZones / "Europe/Berlin").string()},
        {"a copied file outside the zone folder", (folder / "localtime").string()},
        {"a link outside the zone folder", ":" + (folder / "linked-localtime").string()},
        {"the system's zone file", "/etc/localtime"},
        {"the system's zone file with a colon", ":/etc/localtime"},
        {"TZ unset", std::nullopt},
        {"in the folder TZDIR names", "Test/Almaty", (folder / "zones").string()},
        {"a version 1 file", (test::ownFixturesDir() / "zones/kolkata-version1.tzif").string()},
        {"a file that leaves all but its first change to its rule",
         (test::ownFixturesDir() / "zones/slim-version3-rule.tzif").string()},
        {"a zone file cut short", (folder / "cut-short").string()},
        {"a 60-byte file claiming 4294967295 changes",
         (test::ownFixturesDir() / "zones/claims-4294967295-transitions.tzif").string()},
        {"a file that is no zone file", (folder / "no-zone-file").string()},
        {"a name the zone folder lacks", "Nowhere/Unknown"},
        {"empty", ""},
        {"a colon alone", ":"},
        {"POSIX rule", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"POSIX rule", "EST5EDT,M3.2.0,M11.1.0"},
        {"POSIX rule", "<+0330>-3:30"},
        {"POSIX rule", "IST-5:30"},
        {"POSIX rule", "NZST-12NZDT,M9.5.0,M4.1.0/3"},
        {"POSIX rule", "<+13>-13<+14>,M9.5.0/3,M4.1.0/4"},
        {"POSIX rule", "<-03>3<-02>,J60/-1,J300/26"},
        {"POSIX rule", "AAA-2BBB-2:30,59/3,299/167"},
        {"POSIX rule", "EST5EDT,0/0,J365/25"},
        {"POSIX rule", "<+00>0<+01>-1,M3.5.0/1,M10.5.0"},
        {"POSIX rule", "IST-1GMT0,M10.5.0,M3.5.0/1"},
        {"POSIX rule", "XXX3:30"},
    };
    spellings.insert(spellings.end(), others.begin(), others.end());
    return spellings;
}

// What glibc says in a child process given the spelling, and how LocalTime differs from it.
struct GlibcComparison
{
    int compared = 0;
    int differing = 0;
    std::string examples;

    void differs(const std::string& what)
    {
        if (++differing <= 6) {
            examples += "  " + what + "\n";
        }
    }
};

GlibcComparison compareWithGlibc(const std::string& ranges)
{
    GlibcComparison comparison;
    const test::ShellRun run = test::ShellRun::of(shellQuoted(KORVANE_GLIBC_LOCAL_TIME) + " " + ranges);
    if (run.exitCode() != 0 || run.out.empty()) {
        comparison.differs("the glibc helper failed: " + run.out);
        return comparison;
    }
    std::istringstream lines(run.out);
    std::string kind;
    while (lines >> kind) {
        long long moment = 0;
        long long year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
        long long offset = 0;
        if (kind == "mk") {
            lines >> year >> month >> day >> hour >> minute >> second >> moment;
            const Date found = LocalTime::moment(year, month, day, hour, minute, second);
            ++comparison.compared;
            if (found.unixTime() != static_cast<double>(moment)) {
                char text[160];
                std::snprintf(text, sizeof text, "mktime %lld-%02d-%02d %02d:%02d:%02d gives %s, LocalTime %s", year,
                              month, day, hour, minute, second,
                              formatIso8601(Date::fromUnixTime(static_cast<double>(moment))).c_str(),
                              formatIso8601(found).c_str());
                comparison.differs(text);
            }
            continue;
        }
        lines >> moment >> year >> month >> day >> hour >> minute >> second >> offset;
        const Date date = Date::fromUnixTime(static_cast<double>(moment));
        const LocalTime local = LocalTime::of(date);
        ++comparison.compared;
        if (std::tie(local.year, local.month, local.day, local.hour, local.minute, local.second) !=
            std::tie(year, month, day, hour, minute, second)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "localtime_r %s gives %lld-%02d-%02d %02d:%02d:%02d (%+lld s), LocalTime %lld-%02d-%02d "
                          "%02d:%02d:%02d",
                          formatIso8601(date).c_str(), year, month, day, hour, minute, second, offset, local.year,
                          local.month, local.day, local.hour, local.minute, local.second);
            comparison.differs(text);
        }
        // The day that holds the moment starts at its first moment, the one after the day before ends.
        const Date start = startOfLocalDay(date);
        const LocalTime first = LocalTime::of(start);
        const LocalTime before = LocalTime::of(start.addingSeconds(-1));
        if (std::tie(first.year, first.month, first.day) != std::tie(local.year, local.month, local.day) ||
            std::tie(before.year, before.month, before.day) == std::tie(local.year, local.month, local.day)) {
            comparison.differs("the day of " + formatIso8601(date) + " starts at " + formatIso8601(start));
        }
    }
    return comparison;
}

// One moment in the zones the tests pin, in the spellings TZ takes, across the changes of the clocks.
TEST(LocalTimeTest, AMomentReadsInTheZoneTzNamesAndBack)
{
    struct Case
    {
        const char* zone;
        const char* moment;
        LocalTime local;
    };

    const std::vector<Case> cases = {
        {"UTC", "2024-03-01T23:30:00Z", {2024, 3, 1, 23, 30, 0}},
        {"", "2024-03-01T23:30:00Z", {2024, 3, 1, 23, 30, 0}},
        {"Europe/Berlin", "2024-03-01T23:30:00Z", {2024, 3, 2, 0, 30, 0}},
        {":Europe/Berlin", "2024-07-01T22:30:00Z", {2024, 7, 2, 0, 30, 0}},
        {"/usr/share/zoneinfo/Asia/Tokyo", "2024-12-31T15:00:00Z", {2025, 1, 1, 0, 0, 0}},
        {"America/New_York", "2024-03-10T06:59:59Z", {2024, 3, 10, 1, 59, 59}},
        {"America/New_York", "2024-03-10T07:00:00Z", {2024, 3, 10, 3, 0, 0}},
        {"America/Los_Angeles", "1969-12-31T00:00:00Z", {1969, 12, 30, 16, 0, 0}},
        {"Pacific/Kiritimati", "2024-02-28T10:00:00Z", {2024, 2, 29, 0, 0, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.moment);
        const test::LocaleGuard guard("en_US.UTF-8", row.zone);
        const Date moment = *parseIso8601(row.moment);
        const LocalTime local = LocalTime::of(moment);
        EXPECT_EQ(std::tie(local.year, local.month, local.day, local.hour, local.minute, local.second),
                  std::tie(row.local.year, row.local.month, row.local.day, row.local.hour, row.local.minute,
                           row.local.second));
        EXPECT_EQ(formatIso8601(
                      LocalTime::moment(local.year, local.month, local.day, local.hour, local.minute, local.second)),
                  row.moment);
    }
}

// As mktime: a day or month out of range carries over, and a time the clocks skip reads with the
// offset before the change.
TEST(LocalTimeTest, AWallClockTimeOutOfRangeCarriesOver)
{
    struct Case
    {
        const char* zone;
        long long year;
        int month;
        int day;
        int hour;
        const char* moment;
    };

    const std::vector<Case> cases = {
        {"UTC", 2024, 3, 0, 12, "2024-02-29T12:00:00Z"},
        {"UTC", 2024, 13, 1, 0, "2025-01-01T00:00:00Z"},
        {"UTC", 2024, -1, 31, 0, "2023-12-01T00:00:00Z"},
        {"Asia/Tokyo", 2024, 1, 1, 0, "2023-12-31T15:00:00Z"},
        {"America/New_York", 2024, 3, 10, 2, "2024-03-10T07:00:00Z"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.moment);
        const test::LocaleGuard guard("en_US.UTF-8", row.zone);
        EXPECT_EQ(formatIso8601(LocalTime::moment(row.year, row.month, row.day, row.hour)), row.moment);
    }
}

// The zone comes from where the tests set it, never from the process's TZ, which they leave alone.
TEST(LocalTimeTest, TheZoneFollowsTheOverlayAndLeavesTheProcessAlone)
{
    const auto processZone = [] {
        const char* value = std::getenv("TZ");
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto before = processZone();
    const Date noon = *parseIso8601("2024-06-01T12:00:00Z");
    {
        const test::LocaleGuard tokyo("en_US.UTF-8", "Asia/Tokyo");
        EXPECT_EQ(LocalTime::of(noon).hour, 21);
        {
            const test::LocaleGuard losAngeles("en_US.UTF-8", "America/Los_Angeles");
            EXPECT_EQ(LocalTime::of(noon).hour, 5);
            EXPECT_EQ(processZone(), before);
        }
        EXPECT_EQ(LocalTime::of(noon).hour, 21);
    }
    EXPECT_EQ(processZone(), before);
}

// Every zone and spelling of TZ reads as glibc reads it from the system's zone data (in a child process
// given the same TZ and TZDIR): a sample of moments a few years either side of now, around 2038 and
// 2100 where the files' tables end and their rules go on, and in history; a second before, at and
// after every change of the clocks; and back from wall-clock times as mktime reads them, those that
// the changes skip or repeat among them.
TEST(LocalTimeTest, EveryZoneReadsAsGlibcReadsTheSystemsZoneData)
{
    test::TempXdg folders;
    const long long now = static_cast<long long>(std::floor(Date::now().unixTime()));
    const long long year = 365 * 86400;
    const std::string recent =
        std::to_string(now - 4 * year) + " " + std::to_string(now + 3 * year) + " 25301 " +
        std::to_string(unixSecondsOf(2037, 1, 1)) + " " + std::to_string(unixSecondsOf(2040, 1, 1)) + " 86413 " +
        std::to_string(unixSecondsOf(2100, 1, 1)) + " " + std::to_string(unixSecondsOf(2101, 1, 1)) + " 259243";
    const std::string history =
        std::to_string(unixSecondsOf(2010, 1, 1)) + " " + std::to_string(unixSecondsOf(2020, 1, 1)) + " 608401 " +
        std::to_string(unixSecondsOf(1965, 1, 1)) + " " + std::to_string(unixSecondsOf(1975, 1, 1)) + " 867607";
    for (const ZoneSpelling& spelling : zoneSpellings(folders.root())) {
        const std::string name = spelling.label + ": TZ " + (spelling.tz ? "\"" + *spelling.tz + "\"" : "unset") +
                                 (spelling.zoneFolder ? ", TZDIR " + *spelling.zoneFolder : "");
        SCOPED_TRACE(name);
        const test::ScopedEnv tz("TZ", spelling.tz);
        const test::ScopedEnv zoneFolder("TZDIR", spelling.zoneFolder);
        const GlibcComparison comparison = compareWithGlibc(recent + " " + history);
        EXPECT_GT(comparison.compared, 1000);
        EXPECT_EQ(comparison.differing, 0)
            << comparison.differing << " of " << comparison.compared << " readings differ from glibc's, among them:\n"
            << comparison.examples;
    }
}

// The zone's file is read again once it changes, TZ unchanged: here a link pointed at another zone, as
// the desktop's settings change /etc/localtime.
TEST(LocalTimeTest, AChangeOfTheZoneFileShows)
{
    test::TempXdg folders;
    const fs::path link = folders.root() / "localtime";
    fs::create_symlink(kSystemZones / "Europe/Berlin", link);
    const test::ScopedEnv tz("TZ", link.string());
    const Date noon = *parseIso8601("2024-07-01T12:00:00Z");
    ASSERT_EQ(LocalTime::of(noon).hour, 14);
    fs::create_symlink(kSystemZones / "Asia/Tokyo", folders.root() / "next");
    fs::rename(folders.root() / "next", link);
    // The file is looked at again a second after it was last read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (LocalTime::of(noon).hour != 21 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(LocalTime::of(noon).hour, 21);
}

// TZ naming a FIFO reads at once as a zone the system lacks (UTC, as glibc falls back to), where opening
// it to read would wait for a writer for ever.
TEST(LocalTimeTest, AZoneNamedByAFifoReadsAsUtcAtOnce)
{
    test::TempXdg folders;
    const fs::path fifo = folders.root() / "zone-fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const test::ScopedEnv tz("TZ", fifo.string());
    const Date noon = *parseIso8601("2024-07-01T12:00:00Z");
    auto asked = std::async(std::launch::async, [noon] { return LocalTime::of(noon); });
    const bool answered = asked.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    // A reader that waits is let go by a writer, so that the test fails rather than hangs.
    while (asked.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
            ::close(writer);
        }
    }
    ASSERT_TRUE(answered) << "the time was asked for a minute without an answer: the FIFO's open waited for a writer";
    const LocalTime local = asked.get();
    EXPECT_EQ(std::tie(local.hour, local.utcOffset), std::tuple(12, 0LL));
}

// A day starts at its first moment: the first midnight where the clocks show midnight twice, the moment
// they jump past midnight where they skip it.
TEST(LocalTimeTest, ADayStartsAtItsFirstMoment)
{
    struct Case
    {
        const char* zone;
        const char* moment;
        const char* start;
    };

    const std::vector<Case> cases = {
        {"Atlantic/Azores", "2024-10-27T00:30:00Z", "2024-10-27T00:00:00Z"},
        {"Atlantic/Azores", "2024-10-27T01:30:00Z", "2024-10-27T00:00:00Z"},
        {"America/Havana", "2024-11-03T04:30:00Z", "2024-11-03T04:00:00Z"},
        {"America/Havana", "2024-11-03T05:30:00Z", "2024-11-03T04:00:00Z"},
        {"America/Havana", "2024-03-10T06:00:00Z", "2024-03-10T05:00:00Z"},
        {"America/Santiago", "2024-09-08T12:00:00Z", "2024-09-08T04:00:00Z"},
        {"America/Sao_Paulo", "2018-11-04T12:00:00Z", "2018-11-04T03:00:00Z"},
        {"Pacific/Apia", "2011-12-30T12:00:00Z", "2011-12-30T10:00:00Z"},
        {"Europe/Berlin", "2024-03-31T12:00:00Z", "2024-03-30T23:00:00Z"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.moment);
        const test::LocaleGuard guard("en_US.UTF-8", row.zone);
        EXPECT_EQ(formatIso8601(startOfLocalDay(*parseIso8601(row.moment))), row.start);
    }
}

} // namespace
} // namespace korvane
