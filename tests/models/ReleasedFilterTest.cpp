/*
 * Checks a release date filter that is one of four things: any time, within some months back,
 * before a year, or from a year on. The tests cover its label and its matches call, which takes an
 * app and, where the result depends on it, the current time. Calendar arithmetic and the year of a
 * date follow the local time zone, so tests near a boundary set the zone first.
 */
#include "models/ReleasedFilter.h"

#include "models/ITunesApp.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

ITunesApp releasedAt(const char* iso)
{
    ITunesApp app = test::appRecord(1);
    app.releaseDate = parseIso8601(iso);
    return app;
}

TEST(ReleasedFilterTest, Labels)
{
    // Multiples of twelve read as years, so 24 becomes "Last 2 Years" while 18 stays in months,
    // and a single month or year drops its number. Years are written without a thousands
    // separator, as 12345 shows.
    const std::vector<std::pair<ReleasedFilter, std::string>> cases = {
        {ReleasedFilter(), "Any Time"},
        {ReleasedFilter::within(1), "Last Month"},
        {ReleasedFilter::within(12), "Last Year"},
        {ReleasedFilter::within(24), "Last 2 Years"},
        {ReleasedFilter::within(3), "Last 3 Months"},
        {ReleasedFilter::within(18), "Last 18 Months"},
        {ReleasedFilter::within(120), "Last 10 Years"},
        {ReleasedFilter::before(2020), "Before 2020"},
        {ReleasedFilter::from(2020), "2020 or later"},
        {ReleasedFilter::from(12345), "12345 or later"},
    };
    for (const auto& [filter, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(filter.label(), text);
    }
}

TEST(ReleasedFilterTest, WithinCountsCalendarMonthsBack)
{
    // Stepping back by months happens in local time, so the zone is fixed to keep the boundaries
    // below exact to the second.
    test::LocaleGuard guard("en_US.UTF-8", "UTC");

    struct Case
    {
        const char* now;
        int months;
        const char* released;
        bool passes;
    };

    // The boundary itself passes and one second earlier fails. A day missing from the target month
    // becomes its last day: 29 February 2024 less twelve months is 28 February 2023. There is no
    // upper bound, so a release in 2030 passes as well.
    const std::vector<Case> cases = {
        // The last day of March minus a month is the last day of February, not 30 days back.
        {"2024-03-31T12:00:00Z", 1, "2024-02-29T12:00:00Z", true},
        {"2024-03-31T12:00:00Z", 1, "2024-02-29T11:59:59Z", false},
        {"2024-02-29T00:00:00Z", 12, "2023-02-28T00:00:00Z", true},
        {"2024-02-29T00:00:00Z", 12, "2023-02-27T23:59:59Z", false},
        {"2024-05-15T08:00:00Z", 6, "2023-11-15T08:00:00Z", true},
        {"2024-05-15T08:00:00Z", 6, "2023-11-15T07:59:59Z", false},
        {"2024-05-15T08:00:00Z", 1, "2030-01-01T00:00:00Z", true},
        // Months far past any real calendar date: everything released counts, nothing overflows.
        {"2024-05-15T08:00:00Z", INT_MAX, "1990-01-01T00:00:00Z", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.now) + " within " + std::to_string(row.months) + " of " + row.released);
        EXPECT_EQ(ReleasedFilter::within(row.months).matches(releasedAt(row.released), *parseIso8601(row.now)),
                  row.passes);
    }
}

TEST(ReleasedFilterTest, YearsAreThoseOfTheUsersTimeZone)
{
    // This moment is still 2019 in UTC but 05:00 on 1 January 2020 in Tokyo. One app is used under
    // both zones, so its year has to be worked out at each call.
    const ITunesApp app = releasedAt("2019-12-31T20:00:00Z");
    {
        test::LocaleGuard guard("en_US.UTF-8", "UTC");
        EXPECT_TRUE(ReleasedFilter::before(2020).matches(app));
        EXPECT_FALSE(ReleasedFilter::from(2020).matches(app));
        EXPECT_TRUE(ReleasedFilter::from(2019).matches(app));
    }
    {
        test::LocaleGuard guard("en_US.UTF-8", "Asia/Tokyo");
        EXPECT_FALSE(ReleasedFilter::before(2020).matches(app));
        EXPECT_TRUE(ReleasedFilter::from(2020).matches(app));
    }
}

TEST(ReleasedFilterTest, OnlyAnyKeepsAnAppWithoutReleaseDate)
{
    // Built directly instead of through releasedAt, which leaves the release date unset.
    ITunesApp app;
    app.trackName = "App";
    const Date now = Date::fromUnixTime(1'700'000'000);
    EXPECT_TRUE(ReleasedFilter().matches(app, now));
    // Before 3000 and from 0 would accept any ordinary date, so these refusals come from the
    // missing date and not from the bounds.
    for (const auto& filter : {ReleasedFilter::within(12), ReleasedFilter::before(3000), ReleasedFilter::from(0)}) {
        SCOPED_TRACE(filter.label());
        EXPECT_FALSE(filter.matches(app, now));
    }
}

} // namespace
} // namespace korvane
