/*
 * Checks how deals are ordered and how a stored sort name is read back. The deals are small
 * records built by makeDeal, passed through sortDeals and reduced to their ids for comparison.
 * Several rows contain deals that are equal under the sort key, so they also fix the second key or
 * the stability of the sort. Locale and time zone are set by the tests, since name order and local
 * day starts can depend on them.
 */
#include "models/DealSort.h"

#include "models/Deal.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

// With changedAt left at 0, deals share one instant, so time cannot decide the order in rows that
// test another key.
Deal makeDeal(std::int64_t id, std::string name, double previous, double current, double changedAt = 0)
{
    Deal deal;
    deal.app.trackId = id;
    deal.app.trackName = std::move(name);
    deal.previousPrice = previous;
    deal.currentPrice = current;
    deal.changedAt = Date::fromUnixTime(changedAt);
    return deal;
}

std::vector<std::int64_t> ids(const std::vector<Deal>& deals)
{
    std::vector<std::int64_t> result;
    for (const auto& deal : deals) {
        result.push_back(deal.id());
    }
    return result;
}

TEST(DealSortTest, OrdersFollowTheirKeysAndKeepIncomingOrderOnTies)
{
    test::LocaleGuard guard("en_US.UTF-8");

    struct Case
    {
        std::string name;
        DealSort sort;
        std::vector<Deal> deals;
        std::vector<std::int64_t> expected;
    };

    // Newest puts id 3 (900) first; at 500, id 2 fell by 50% and ids 1 and 4 by 20%, so those two
    // stay as given. For discounts, 33.2% and 33.4% both count as 33, so id 1 stays before id 2
    // despite its smaller drop. Savings are 5, 3 and 1 in money, so id 2 beats the dearer id 1.
    // Names ignore case and read digits as numbers: 2 comes before 10, and "tool 2" ties with
    // "Tool 2".
    const std::vector<Case> cases = {
        {"newest: same instant, larger drop first",
         DealSort::newest,
         {makeDeal(1, "A", 10, 8, 500), makeDeal(2, "B", 10, 5, 500), makeDeal(3, "C", 10, 9, 900),
          makeDeal(4, "D", 10, 8, 500)},
         {3, 2, 1, 4}},
        {"biggest discount compares whole percents",
         DealSort::biggestDiscount,
         {makeDeal(1, "A", 1000, 668, 0), makeDeal(2, "B", 1000, 666, 0), makeDeal(3, "C", 0, 0, 0),
          makeDeal(4, "D", 10, 1, 0)},
         {4, 1, 2, 3}},
        {"biggest saving in money, not price",
         DealSort::biggestSaving,
         {makeDeal(1, "A", 99.99, 96.99), makeDeal(2, "B", 9.99, 4.99), makeDeal(3, "C", 2, 1)},
         {2, 1, 3}},
        {"price low to high",
         DealSort::priceAscending,
         {makeDeal(1, "A", 5, 1.99), makeDeal(2, "B", 5, 0), makeDeal(3, "C", 9, 1.99)},
         {2, 1, 3}},
        {"name",
         DealSort::name,
         {makeDeal(1, "Tool 10", 1, 0), makeDeal(2, "tool 2", 1, 0), makeDeal(3, "Atlas", 1, 0),
          makeDeal(4, "Tool 2", 1, 0)},
         {3, 2, 4, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(sortDeals(row.sort, row.deals)), row.expected);
    }
}

// A drop published for a day sorts as that day begins on the user's clock: west of UTC, a check made
// late on the evening before comes below it, though its instant is after 00:00 UTC.
TEST(DealSortTest, NewestReadsAPublishedDayAsItsStartInTheUsersZone)
{
    struct Row
    {
        const char* zone;
        std::vector<std::int64_t> expected;
    };

    // St. John's is 3.5 hours behind UTC, so its December 17 begins at 03:30 UTC, after the 02:00
    // check, and the published deal comes first. In UTC the day begins at 00:00, and on
    // Kiritimati, 14 hours ahead, at 10:00 UTC the day before, so there the check is newer.
    const Row rows[] = {
        {"America/St_Johns", {1, 2}},
        {"America/Los_Angeles", {1, 2}},
        {"UTC", {2, 1}},
        {"Pacific/Kiritimati", {2, 1}},
    };
    const Date published = *parseUtcDay("2026-12-17");
    // 02:00 UTC on Dec 17: still the evening of Dec 16 west of UTC.
    const Date checked = published.addingSeconds(2 * 3600.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        // Set before sorting and renewed for each row, as the start of the day is worked out in
        // the current zone.
        const test::LocaleGuard guard("en_US.UTF-8", row.zone);
        Deal fromPublished = makeDeal(1, "Published", 10, 5);
        fromPublished.changedAt = published;
        Deal fromCheck = makeDeal(2, "Checked", 10, 5);
        fromCheck.changedAt = checked;
        // Both deals have the same drop, so a tie would keep the incoming order. Sorting both
        // arrangements proves that the time decides.
        EXPECT_EQ(ids(sortDeals(DealSort::newest, {fromCheck, fromPublished})), row.expected);
        EXPECT_EQ(ids(sortDeals(DealSort::newest, {fromPublished, fromCheck})), row.expected);
    }
}

TEST(DealSortTest, StoredValuesThatMatchNoCaseReadAsNewest)
{
    EXPECT_EQ(storedDealSort("biggestSaving"), DealSort::biggestSaving);
    // Matching is exact in case and spelling. The last value stands for a setting that was never
    // stored.
    for (const auto& raw : {std::optional<std::string>("BiggestSaving"), std::optional<std::string>("biggestsaving"),
                            std::optional<std::string>("cheapest"), std::optional<std::string>()}) {
        SCOPED_TRACE(raw.value_or("(unset)"));
        EXPECT_EQ(storedDealSort(raw), DealSort::newest);
    }
    const std::vector<std::pair<DealSort, std::string>> labels = {
        {DealSort::newest, "Newest"},
        {DealSort::biggestDiscount, "Biggest Discount"},
        {DealSort::biggestSaving, "Biggest Saving"},
        {DealSort::priceAscending, "Price: Low to High"},
        {DealSort::name, "Name"},
    };
    // Fatal on failure: the loop indexes kAllDealSorts by position, and a sort added there without
    // a label here must not go unnoticed.
    ASSERT_EQ(labels.size(), kAllDealSorts.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(kAllDealSorts[i], labels[i].first);
        EXPECT_EQ(label(labels[i].first), labels[i].second);
        // A sort's raw name must lead back to the same sort, or a saved choice would silently read
        // as newest.
        EXPECT_EQ(dealSortFromRaw(rawValue(labels[i].first)), labels[i].first);
    }
}

} // namespace
} // namespace korvane
