/*
 * Checks the parsing and formatting of dates and the split between UTC days and local days. Each
 * accepted text is compared through its Unix time, so different spellings of one instant must
 * agree, and each refused text must give no value. The local day tests set the time zone
 * themselves, because the same two instants can fall on one day or on two.
 */
#include "models/Date.h"

#include "support/LocaleGuard.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace korvane {
namespace {

TEST(DateTest, ReadsIso8601DateTimes)
{
    struct Case
    {
        const char* text;
        // Passed on to the parser: with false, a text that carries a fraction of a second is
        // refused.
        bool fractional;
        std::optional<double> unixTime;
    };

    // Offsets are taken off to reach UTC, so 14:30:15+02:00 and 07:30:15-0500 both equal
    // 12:30:15Z. February 30 is refused, not rolled over into March, and so are a missing time, a
    // missing zone and a trailing space. The last row shows that -1 is a valid time before 1970,
    // not a failure mark.
    const std::vector<Case> cases = {
        {"2001-01-01T00:00:00Z", false, 978307200.0},
        {"2024-03-01T12:30:15Z", false, 1709296215.0},
        {"2024-03-01T14:30:15+02:00", false, 1709296215.0},
        {"2024-03-01T07:30:15-0500", false, 1709296215.0},
        {"2024-03-01T12:30:15.250Z", false, std::nullopt},
        {"2024-03-01T12:30:15.250Z", true, 1709296215.25},
        {"2024-02-30T00:00:00Z", false, std::nullopt},
        {"2024-03-01", false, std::nullopt},
        {"2024-03-01T12:30:15", false, std::nullopt},
        {"2024-03-01T12:30:15Z ", false, std::nullopt},
        {"", false, std::nullopt},
        {"1969-12-31T23:59:59Z", false, -1.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const auto date = parseIso8601(row.text, row.fractional);
        // Fatal on a mismatch, so the expected value is only dereferenced below when it exists.
        ASSERT_EQ(date.has_value(), row.unixTime.has_value());
        if (date) {
            EXPECT_DOUBLE_EQ(date->unixTime(), *row.unixTime);
        }
    }
}

TEST(DateTest, ReadsTheThreeHttpDateForms)
{
    // The first three rows write one instant in three forms. Two-digit years 94 and 25 read as
    // 1994 and 2025, and the third form pads a one-digit day with a space. Month names match by
    // exact case, the zone must be GMT, and hour 25 or a three-digit year is refused.
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777.0},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777.0},
        {"Sun Nov  6 08:49:37 1994", 784111777.0},
        {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199.0},
        {"Wed, 01-Jan-25 00:00:00 GMT", 1735689600.0},
        {"Thu, 30 Feb 2024 00:00:00 GMT", std::nullopt},
        {"Sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 06 Nov 1994 25:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 994 08:49:37 GMT", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, unixTime] : cases) {
        SCOPED_TRACE(text);
        const auto date = parseHttpDate(text);
        ASSERT_EQ(date.has_value(), unixTime.has_value());
        if (date) {
            EXPECT_DOUBLE_EQ(date->unixTime(), *unixTime);
        }
    }
}

TEST(DateTest, ReferenceTimeCountsFrom2001AndIsNegativeBefore)
{
    EXPECT_EQ(Date::fromUnixTime(978307200.0).referenceTime(), 0.0);
    EXPECT_EQ(parseIso8601("2000-12-31T23:59:00Z")->referenceTime(), -60.0);
    // The half second is dropped in the text, not rounded up.
    EXPECT_EQ(formatIso8601(Date::fromReferenceTime(86400.5)), "2001-01-02T00:00:00Z");
}

TEST(DateTest, UtcDaysRoundTrip)
{
    EXPECT_EQ(utcDayText(*parseIso8601("2024-02-29T23:59:59Z")), "2024-02-29");
    EXPECT_EQ(parseUtcDay("2024-02-29")->unixTime(), 1709164800.0);
    // 2023 is no leap year, and the next text lacks the leading zeros.
    EXPECT_FALSE(parseUtcDay("2023-02-29"));
    EXPECT_FALSE(parseUtcDay("2024-2-9"));
}

TEST(DateTest, LocalDaysFollowTheTimeZone)
{
    // These instants are 90 minutes apart across midnight UTC. New York is five hours behind on
    // this date, so there they are 18:30 and 20:00 on March 1, a day that began at 05:00 UTC.
    const Date lateEvening = *parseIso8601("2024-03-01T23:30:00Z");
    const Date nextMorning = *parseIso8601("2024-03-02T01:00:00Z");
    {
        // Each guard has its own block, so the two zones never overlap.
        test::LocaleGuard utc("en_US.UTF-8", "UTC");
        EXPECT_FALSE(isSameLocalDay(lateEvening, nextMorning));
        EXPECT_EQ(formatIso8601(startOfLocalDay(lateEvening)), "2024-03-01T00:00:00Z");
    }
    {
        test::LocaleGuard newYork("en_US.UTF-8", "America/New_York");
        EXPECT_TRUE(isSameLocalDay(lateEvening, nextMorning));
        EXPECT_EQ(formatIso8601(startOfLocalDay(nextMorning)), "2024-03-01T05:00:00Z");
    }
}

} // namespace
} // namespace korvane
