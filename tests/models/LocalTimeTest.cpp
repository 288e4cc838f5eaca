#include "models/LocalTime.h"

#include "support/LocaleGuard.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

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

} // namespace
} // namespace korvane
