/*
 * Checks how release dates become a maintenance verdict and how that verdict is put into words.
 * The helpers build dates and version lists around one fixed instant, and evaluated passes them on
 * with limits of 6, 12 and 24 months and that same instant as the current time, so no result
 * depends on the clock. Tests that need other limits call MaintenanceHealth::evaluate directly.
 * The limit, legend and month-text functions are static and are checked from plain month numbers.
 */
#include "models/MaintenanceHealth.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

const Date kHealthNow = Date::fromUnixTime(1717200000.0); // 2024-06-01 00:00:00 UTC

// A month is the fixed length kSecondsPerMonth, not a calendar month, so exact limits can be hit
// to the second. Fractions work too: 30.5 lands half a month past the thirtieth.
Date monthsAgo(double months)
{
    return kHealthNow.addingSeconds(-months * kSecondsPerMonth);
}

// Keeps the order of the dates, which matters because evaluate takes the first entry as the newest
// release. The entries share one version text since these tests depend on the dates alone.
std::vector<VersionEntry> releases(const std::vector<Date>& dates)
{
    std::vector<VersionEntry> list;
    for (const Date date : dates) {
        list.push_back({"1.0", date, std::nullopt});
    }
    return list;
}

// Newest first, starting at kHealthNow itself. With a count of 25 the oldest entry is 24 * 7 = 168
// days back, so the whole list lies inside one year.
std::vector<VersionEntry> weeklyReleases(int count)
{
    std::vector<Date> dates;
    for (int i = 0; i < count; ++i) {
        dates.push_back(kHealthNow.addingSeconds(-i * 7 * kSecondsPerDay));
    }
    return releases(dates);
}

// Leaving out lastUpdated makes the version list the only source of dates.
MaintenanceHealth evaluated(const std::vector<VersionEntry>& versions, std::optional<Date> lastUpdated = {})
{
    return MaintenanceHealth::evaluate(versions, lastUpdated, 6, 12, 24, kHealthNow);
}

TEST(MaintenanceHealthTest, MonthThresholdsAreInclusive)
{
    using Kind = MaintenanceHealth::Kind;

    struct Case
    {
        const char* name;
        Date released;
        Kind kind;
        std::string summary;
    };

    // A limit belongs to the later kind: exactly 6 months is slowing, and one second less is still
    // active. A date in the future has no negative age to report and counts as a fresh update.
    const std::vector<Case> cases = {
        {"six months to the second", monthsAgo(6), Kind::slowing, "Last updated 6 months ago"},
        {"one second short of six months", monthsAgo(6).addingSeconds(1), Kind::active, "1 update in the last year"},
        {"twelve months", monthsAgo(12), Kind::stale, "No update in 12 months"},
        {"thirty months", monthsAgo(30.5), Kind::abandoned, "No update in over 2 years"},
        {"eighteen months", monthsAgo(18), Kind::stale, "No update in 18 months"},
        {"released in the future", kHealthNow.addingSeconds(3 * kSecondsPerMonth), Kind::active,
         "1 update in the last year"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The version list is empty here, so the verdict has to come from the lastUpdated date.
        const auto health = evaluated({}, row.released);
        EXPECT_EQ(health.kind(), row.kind);
        EXPECT_EQ(health.summary(), row.summary);
    }
    // Part months are dropped, not rounded: 30.5 gives 30.
    EXPECT_EQ(evaluated({}, monthsAgo(30.5)).monthsSinceUpdate(), 30);
    // The first limit is lowered to 1 so that a one-month-old app is already slowing, which is the
    // kind whose summary names the months and needs the singular form.
    EXPECT_EQ(MaintenanceHealth::evaluate({}, monthsAgo(1), 1, 12, 24, kHealthNow).summary(),
              "Last updated 1 month ago");
}

TEST(MaintenanceHealthTest, ActiveCountsReleasesOfTheLastYear)
{
    // 25 weekly releases from the last year, followed by five that are 13 to 17 months old. The
    // old ones go at the end to keep the list newest first.
    auto thirty = weeklyReleases(25);
    for (int i = 0; i < 5; ++i) {
        thirty.push_back({"0.9", monthsAgo(13 + i), std::nullopt});
    }
    const auto partly = evaluated(thirty);
    EXPECT_EQ(partly.kind(), MaintenanceHealth::Kind::active);
    EXPECT_EQ(partly.updatesLastYear(), 25);
    // The list reaches back past one year, so the 25 counted releases are known to be the full
    // number and no plus sign is shown.
    EXPECT_FALSE(partly.isAtCap());
    EXPECT_EQ(partly.summary(), "25 updates in the last year");

    const auto capped = evaluated(weeklyReleases(25));
    EXPECT_EQ(capped.updatesLastYear(), 25);
    // The count is 25 as before, but now the list ends inside the year. Older releases may have
    // been cut off, so the summary says "25+".
    EXPECT_TRUE(capped.isAtCap());
    EXPECT_EQ(capped.summary(), "25+ updates in the last year");

    EXPECT_EQ(evaluated(weeklyReleases(4)).summary(), "4 updates in the last year");
    // Without a version list, a recent lastUpdated date counts as a single update.
    EXPECT_EQ(evaluated({}, kHealthNow.addingSeconds(-7 * kSecondsPerDay)).summary(), "1 update in the last year");

    // With neither versions nor a date there is nothing to measure, which is its own kind and not
    // an abandoned app.
    const auto unknown = evaluated({});
    EXPECT_EQ(unknown.kind(), MaintenanceHealth::Kind::unknown);
    EXPECT_EQ(unknown.summary(), "Update history unavailable");
}

TEST(MaintenanceHealthTest, OnlyTheNewestListedReleaseDecides)
{
    // The list's first entry is old and a later one recent; lastUpdated is ignored once versions exist.
    const auto health = evaluated(releases({monthsAgo(13), monthsAgo(1)}), kHealthNow);
    // 13 months falls between the limits 12 and 24. Reading the second entry or lastUpdated
    // instead would have given an active app.
    EXPECT_EQ(health.kind(), MaintenanceHealth::Kind::stale);
    EXPECT_EQ(health.monthsSinceUpdate(), 13);
}

TEST(MaintenanceHealthTest, ThresholdsFallBackAndStayInOrder)
{
    // Zero and negative values stand for "not set" and take the defaults 6, 12 and 24.
    EXPECT_EQ(MaintenanceHealth::thresholds(0, 0, 0), (MaintenanceThresholds{6, 12, 24}));
    // The last limit is capped at 120 months.
    EXPECT_EQ(MaintenanceHealth::thresholds(0, -3, 500), (MaintenanceThresholds{6, 12, 120}));
    // Each limit must be greater than the one before, so the 5 is raised to 10 + 1 = 11.
    EXPECT_EQ(MaintenanceHealth::thresholds(10, 5, 0), (MaintenanceThresholds{10, 11, 24}));
    // The first limit stops at 118, not 120, which leaves room for two larger ones below the cap.
    // The 64-bit input checks that the clamp happens before any narrowing.
    EXPECT_EQ(MaintenanceHealth::thresholds(9000000000000LL, 1, 1), (MaintenanceThresholds{118, 119, 120}));

    // evaluate clamps what it is given, without defaults: 0 becomes 1, so a two-month-old app is stale.
    const auto health = MaintenanceHealth::evaluate({}, monthsAgo(2), 0, 0, 500, kHealthNow);
    // The second limit also starts at 0 and is raised to 2, one above the first, so two months
    // reaches it exactly. With the defaults 6 and 12 the same app would be active.
    EXPECT_EQ(health.kind(), MaintenanceHealth::Kind::stale);
}

TEST(MaintenanceHealthTest, ExplanationsNameTheThresholds)
{
    EXPECT_TRUE(evaluated({}, monthsAgo(30))
                    .explanation(6, 12, 24)
                    .starts_with("Nothing has shipped in more than 2 years. The developer has likely moved on"));
    EXPECT_EQ(evaluated({}, monthsAgo(1)).explanation(6, 12, 24),
              "The developer is shipping updates regularly. Apps updated within the last 6 months are almost always "
              "still supported, so bugs and compatibility issues are likely to get fixed.");
    // The kind was settled by evaluated with a limit of 12, while explanation only words its text
    // from the limits it receives. That is why a 13-month-old app is described with "over 18
    // months".
    EXPECT_TRUE(evaluated({}, monthsAgo(13))
                    .explanation(6, 18, 24)
                    .starts_with("There's been no update in over 18 months. The app may"));
    EXPECT_TRUE(evaluated({}).explanation(6, 12, 24).starts_with("Korvane couldn't load"));
}

TEST(MaintenanceHealthTest, LegendAndMonthTexts)
{
    using Rows = std::array<std::pair<std::string, std::string>, 4>;
    // Rows run from the freshest kind to the oldest. A range is given in years only if both ends
    // are whole years, so 6 to 12 stays in months and 12 to 24 becomes 1 to 2 years.
    EXPECT_EQ(MaintenanceHealth::legend(6, 12, 24), (Rows{{
                                                        {"Actively updated", "Updated in the last 6 months"},
                                                        {"Slowing down", "6\u201312 months since an update"},
                                                        {"Stale", "1\u20132 years since an update"},
                                                        {"Likely abandoned", "Over 2 years since an update"},
                                                    }}));
    const auto wide = MaintenanceHealth::legend(12, 18, 24);
    EXPECT_EQ(wide[0].second, "Updated in the last year");
    EXPECT_EQ(wide[1].second, "12\u201318 months since an update");
    EXPECT_EQ(wide[2].second, "18\u201324 months since an update");
    // A limit of 1 drops the number altogether, as 12 does with "the last year".
    EXPECT_EQ(MaintenanceHealth::legend(1, 10, 24)[0].second, "Updated in the last month");
    EXPECT_EQ(MaintenanceHealth::legend(10, 11, 24)[0].second, "Updated in the last 10 months");

    struct Case
    {
        int months;
        const char* monthsText;
        const char* durationText;
    };

    // The two texts differ once a year is passed with months left over. monthsText uses years only
    // for exact multiples of 12, so 18 stays "18 months", while durationText drops the remainder:
    // 30 / 12 gives "2 years".
    for (const auto& row : std::vector<Case>{{1, "1 month", "1 month"},
                                             {6, "6 months", "6 months"},
                                             {12, "1 year", "1 year"},
                                             {18, "18 months", "1 year"},
                                             {24, "2 years", "2 years"},
                                             {30, "30 months", "2 years"}}) {
        SCOPED_TRACE(row.months);
        EXPECT_EQ(MaintenanceHealth::monthsText(row.months), row.monthsText);
        EXPECT_EQ(MaintenanceHealth::durationText(row.months), row.durationText);
    }
    EXPECT_EQ(MaintenanceHealth::rangeText(12, 24), "1\u20132 years");
    EXPECT_EQ(MaintenanceHealth::rangeText(12, 18), "12\u201318 months");
    EXPECT_EQ(MaintenanceHealth::rangeText(24, 36), "2\u20133 years");
    // Zero divides by 12 as well, but a range starting there is kept in months.
    EXPECT_EQ(MaintenanceHealth::rangeText(0, 12), "0\u201312 months");
}

} // namespace
} // namespace korvane
