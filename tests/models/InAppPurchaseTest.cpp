/*
 * Checks how a subscription's period text becomes counts of years, months, weeks and days, how
 * those read in words, and how they scale a price to a year. Yearly prices rest on the parsed
 * period, so text that does not parse yields no yearly price either. Lengths in days use 365.25
 * for a year and 30.44 for a month.
 */
#include "models/InAppPurchase.h"

#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(InAppPurchaseTest, ParsesAndDescribesPeriods)
{
    using P = InAppPurchase::Period;

    struct Row
    {
        const char* text;
        std::optional<P> parsed;
        const char* description;
    };

    // Mixed periods are added up in days and rounded: P1Y2M is 365.25 + 60.88 = 426.13, so 426,
    // and P12M3D is 365.28 + 3 = 368.28, so 368. Whole years and weeks get their own words. A time
    // part after T is ignored when a date part precedes it. Zero lengths, overflowing counts and
    // digits outside ASCII are refused.
    const std::vector<Row> rows = {
        {"P1M", P{0, 1, 0, 0}, "per month"},
        {"p1m", P{0, 1, 0, 0}, "per month"},
        {"P3M", P{0, 3, 0, 0}, "every 3 months"},
        {"P12M", P{0, 12, 0, 0}, "per year"},
        {"P24M", P{0, 24, 0, 0}, "every 2 years"},
        {"P1Y", P{1, 0, 0, 0}, "per year"},
        {"P7D", P{0, 0, 0, 7}, "per week"},
        {"P14D", P{0, 0, 0, 14}, "every 2 weeks"},
        {"P30D", P{0, 0, 0, 30}, "every 30 days"},
        {"P1D", P{0, 0, 0, 1}, "per day"},
        {"P1DT12H", P{0, 0, 0, 1}, "per day"},
        {"P1Y2M", P{1, 2, 0, 0}, "every 426 days"},
        {"P1M1W", P{0, 1, 1, 0}, "every 37 days"},
        {"P12M3D", P{0, 12, 0, 3}, "every 368 days"},
        {"1M", std::nullopt, ""},
        {"P", std::nullopt, ""},
        {"PT", std::nullopt, ""},
        {"P1M2", std::nullopt, ""},
        {"PM", std::nullopt, ""},
        {"P1X", std::nullopt, ""},
        {"P0M", std::nullopt, ""},
        {"P99999999999999999999D", std::nullopt, ""},
        {"P١M", std::nullopt, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = InAppPurchase::parsePeriod(row.text);
        EXPECT_EQ(parsed, row.parsed);
        // Rows that do not parse have no description; their empty text is not compared.
        if (parsed) {
            EXPECT_EQ(InAppPurchase::periodDescription(*parsed), row.description);
        }
    }
}

TEST(InAppPurchaseTest, YearlyPriceOfSubscriptions)
{
    const test::LocaleGuard locale("en_US.UTF-8");
    InAppPurchase monthly{"Pro", std::nullopt, true, false, std::nullopt, "$9.99", 9.99, "USD", "P1M"};
    ASSERT_TRUE(monthly.yearlyPrice());
    // The factor is 11.999 rather than 12, which is why the text below says 119.87 and not 119.88.
    EXPECT_NEAR(*monthly.yearlyPrice(), 9.99 * (365.25 / 30.44), 1e-9);
    EXPECT_EQ(monthly.yearlyPriceText(), "$119.87/year");

    InAppPurchase yearly = monthly;
    yearly.recurringPeriod = "P1Y";
    EXPECT_EQ(yearly.yearlyPrice(), 9.99);
    EXPECT_EQ(yearly.yearlyPriceText(), std::nullopt) << "already a yearly price";
    // Eleven months are 334.84 days, short of a year, so a yearly text is useful again.
    yearly.recurringPeriod = "P11M";
    EXPECT_TRUE(yearly.yearlyPriceText());

    InAppPurchase noCurrency = monthly;
    noCurrency.currencyCode = std::nullopt;
    EXPECT_EQ(noCurrency.yearlyPriceText(), "119.87/year");

    // The plus turns each lambda into a plain function pointer, giving the list one element type.
    // Each change removes one thing a yearly price needs: the subscription, the price or a
    // readable period.
    for (auto change : {+[](InAppPurchase& p) { p.isSubscription = false; }, +[](InAppPurchase& p) { p.price.reset(); },
                        +[](InAppPurchase& p) {
                            p.recurringPeriod = "monthly";
                        }}) {
        InAppPurchase other = monthly;
        change(other);
        EXPECT_EQ(other.yearlyPrice(), std::nullopt);
        EXPECT_EQ(other.yearlyPriceText(), std::nullopt);
    }
    EXPECT_EQ(monthly.id(), "Pro|P1M|$9.99");
}

} // namespace
} // namespace korvane
