/*
 * Orders a list of deals by the chosen sort and converts that choice to and from its stored text.
 * The texts and labels sit in one table, while the comparisons are picked in sortDeals, so a new
 * sort needs both a row and a switch case. Each comparison must be strict, giving false for equal
 * deals, as std::stable_sort requires.
 */
#include "models/DealSort.h"

#include "models/CalendarDays.h"
#include "models/Deal.h"
#include "models/UserLocale.h"

#include <algorithm>

namespace korvane {

namespace {

constexpr std::array<EnumRow<DealSort>, 5> kDealSortRows = {{
    {DealSort::newest, "newest", "Newest"},
    {DealSort::biggestDiscount, "biggestDiscount", "Biggest Discount"},
    {DealSort::biggestSaving, "biggestSaving", "Biggest Saving"},
    {DealSort::priceAscending, "priceAscending", "Price: Low to High"},
    {DealSort::name, "name", "Name"},
}};

static_assert(enumCases(kDealSortRows) == kAllDealSorts);

bool newerFirst(const Deal& a, const Deal& b)
{
    // A published day is its start on the user's clock, as it reads, not 00:00 UTC.
    const Date first = localMoment(a.changedAt);
    const Date second = localMoment(b.changedAt);
    if (first != second) {
        return first > second;
    }
    // Reached only when both moments are equal, as for two deals published on the same day: 50%
    // off then comes before 20% off.
    return a.discountPercent() > b.discountPercent();
}

} // namespace

std::string_view rawValue(DealSort sort)
{
    return enumRow(kDealSortRows, sort).raw;
}

std::string_view label(DealSort sort)
{
    return enumRow(kDealSortRows, sort).label;
}

std::optional<DealSort> dealSortFromRaw(std::string_view raw)
{
    return enumFromRaw(kDealSortRows, raw);
}

DealSort storedDealSort(const std::optional<std::string>& raw)
{
    return raw ? dealSortFromRaw(*raw).value_or(DealSort::newest) : DealSort::newest;
}

std::vector<Deal> sortDeals(DealSort sort, std::vector<Deal> deals)
{
    // Sorts the by-value parameter in place, so the caller's own list is untouched unless it was
    // moved in.
    const auto by = [&deals](auto before) {
        std::stable_sort(deals.begin(), deals.end(), before);
    };
    switch (sort) {
    case DealSort::newest:
        by(newerFirst);
        break;
    case DealSort::biggestDiscount:
        by([](const Deal& a, const Deal& b) { return a.discountPercent() > b.discountPercent(); });
        break;
    case DealSort::biggestSaving:
        by([](const Deal& a, const Deal& b) {
            // Compares the amount saved, not the share: 50 down to 40 saves 10 and precedes 5 down
            // to 1, which saves 4 but is the bigger discount.
            return a.previousPrice - a.currentPrice > b.previousPrice - b.currentPrice;
        });
        break;
    case DealSort::priceAscending:
        by([](const Deal& a, const Deal& b) { return a.currentPrice < b.currentPrice; });
        break;
    case DealSort::name:
        by([](const Deal& a, const Deal& b) {
            return UserLocale::localizedStandardCompare(a.app.trackName, b.app.trackName) < 0;
        });
        break;
    }
    return deals;
}

} // namespace korvane
