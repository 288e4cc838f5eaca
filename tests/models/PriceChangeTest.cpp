#include "models/PriceChange.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Each change as a whole percentage and to one digit. Only a price that became free reads -100,
// however close to 0 another came; a change of nothing is 0, never -0.
TEST(PriceChangeTest, OnlyAFreePriceHasDroppedByAHundredPercent)
{
    struct Row
    {
        const char* name;
        double previous;
        double current;
        std::optional<double> whole;
        std::optional<double> oneDigit;
    };

    const std::vector<Row> rows = {
        {"a third", 3, 2, -33, -33.3},
        {"half away from zero", 8, 7, -13, -12.5},
        {"a rise", 0.99, 1.99, 101, 101},
        {"went free", 1234567.89, 0, -100, -100},
        {"nearly free", 1234567.89, 1299.50, -99, -99.9},
        {"a cent left", 9.99, 0.01, -99, -99.9},
        {"rounds to 99.5", 200, 1, -99, -99.5},
        {"rounds to 99.95", 2000, 1, -99, -99.9},
        {"a tiny drop", 10.04, 10, 0, -0.4},
        {"a drop of nothing", 1e9, 1e9 - 1e-6, 0, 0},
        {"no change", 5, 5, 0, 0},
        {"from free", 0, 1.99, std::nullopt, std::nullopt},
        {"no former price", -1, 5, std::nullopt, std::nullopt},
        {"not a price", 5, std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<double> whole = PriceChange::percent(row.previous, row.current, 0);
        const std::optional<double> oneDigit = PriceChange::percent(row.previous, row.current, 1);
        EXPECT_EQ(whole, row.whole);
        EXPECT_EQ(oneDigit, row.oneDigit);
        const std::optional<double> drop = PriceChange::dropPercent(row.previous, row.current, 1);
        ASSERT_EQ(drop.has_value(), row.oneDigit.has_value());
        if (drop) {
            EXPECT_EQ(*drop, 0 - *row.oneDigit);
            EXPECT_FALSE(std::signbit(*drop) && *drop == 0) << "-0";
            EXPECT_FALSE(std::signbit(*oneDigit) && *oneDigit == 0) << "-0";
        }
    }
}

// A drop worked out before, as a text rounds it: short of 100 unless the price is free.
TEST(PriceChangeTest, AShownDropIsAHundredOnlyForAFreePrice)
{
    EXPECT_EQ(PriceChange::shownDrop(99.9, 0, false), 99);
    EXPECT_EQ(PriceChange::shownDrop(99.5, 0, false), 99);
    EXPECT_EQ(PriceChange::shownDrop(99.4, 0, false), 99.4);
    EXPECT_EQ(PriceChange::shownDrop(99.96, 1, false), 99.9);
    EXPECT_EQ(PriceChange::shownDrop(99.94, 1, false), 99.94);
    EXPECT_EQ(PriceChange::shownDrop(100, 0, true), 100);
    EXPECT_EQ(PriceChange::shownDrop(50.5, 0, false), 50.5);
}

} // namespace
} // namespace korvane
