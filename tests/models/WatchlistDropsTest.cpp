/*
 * Checks which price drops are listed, and in what order, when the watchlist mixes currencies.
 * Entries are built with just the fields that matter, ranked, and reduced to their ids for
 * comparison.
 */
#include "models/WatchlistDrops.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

WatchedApp dropped(std::int64_t trackId, const char* currency, double added, double current)
{
    WatchedApp row;
    row.trackId = trackId;
    row.currency = currency;
    row.priceWhenAdded = added;
    row.currentPrice = current;
    return row;
}

// Keeps the order of the rows, because the ranking itself is under test.
std::vector<std::int64_t> idsOf(const std::vector<WatchedApp>& rows)
{
    std::vector<std::int64_t> ids;
    for (const WatchedApp& row : rows) {
        ids.push_back(row.trackId);
    }
    return ids;
}

TEST(WatchlistDropsTest, DropsOfTwoCurrenciesAreNeverRankedAgainstEachOther)
{
    struct Row
    {
        const char* name;
        std::vector<WatchedApp> watched;
        std::size_t limit;
        std::vector<std::int64_t> listed;
    };

    // 10 dollars is more money than 8 euros only when the two are compared, which they never are.
    const std::vector<Row> rows = {
        {"one currency, largest fall first",
         {dropped(1, "USD", 10, 9), dropped(2, "USD", 50, 30), dropped(3, "USD", 20, 15)},
         8,
         {2, 3, 1}},
        {"the largest of each currency, then the next of each, by the share fallen",
         {dropped(1, "USD", 59.99, 49.99), dropped(2, "EUR", 49.99, 41.99), dropped(3, "USD", 5, 4),
          dropped(4, "EUR", 3, 2.5)},
         8,
         {1, 2, 3, 4}},
        {"the limit cuts the last round", {dropped(1, "USD", 9, 1), dropped(2, "EUR", 2, 1.5)}, 1, {1}},
        {"many small drops of one currency leave room for the other's",
         {dropped(1, "EUR", 10, 9.5), dropped(2, "EUR", 10, 9.5), dropped(3, "EUR", 10, 9.5),
          dropped(4, "EUR", 10, 9.5), dropped(5, "EUR", 10, 9.5), dropped(6, "EUR", 10, 9.5),
          dropped(7, "EUR", 10, 9.5), dropped(8, "EUR", 10, 9.5), dropped(9, "EUR", 10, 9.5),
          dropped(10, "USD", 100, 60)},
         8,
         {10, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Within a currency the amount fallen decides, and across currencies the share. In the
        // second row the first round holds 10 of 59.99 dollars (16.7%) and 8 of 49.99 euros
        // (16.0%), giving 1, 2. The next holds 1 of 5 (20%) and 0.5 of 3 (16.7%), giving 3, 4.
        // Equal falls keep their input order.
        EXPECT_EQ(idsOf(WatchlistDrops::largest(row.watched, row.limit)), row.listed);
    }
}

} // namespace
} // namespace korvane
