/*
 * Maps the sort orders to their stored and displayed texts and sorts app lists by them. A single
 * row table serves both directions of the lookup. sortApps picks a key and a direction for the
 * order, and its sorts are stable, so apps with equal keys keep their input order.
 */
#include "models/SortOrder.h"

#include "models/ITunesApp.h"
#include "models/UserLocale.h"

#include <algorithm>

namespace korvane {

namespace {

// The second column is what gets stored: if a raw text changes, values saved earlier no longer
// match and storedSortOrder reads them as relevance. The third column is for display.
constexpr std::array<EnumRow<SortOrder>, 8> kSortOrderRows = {{
    {SortOrder::relevance, "relevance", "Default"},
    {SortOrder::priceAscending, "priceAscending", "Price: Low to High"},
    {SortOrder::priceDescending, "priceDescending", "Price: High to Low"},
    {SortOrder::rating, "rating", "Highest Rated"},
    {SortOrder::popularity, "popularity", "Most Rated"},
    {SortOrder::recentlyUpdated, "recentlyUpdated", "Recently Updated"},
    {SortOrder::newest, "newest", "Newest Releases"},
    {SortOrder::name, "name", "Name"},
}};

// Stops the build when a case is missing from the table or stands in a different place than in
// kAllSortOrders.
static_assert(enumCases(kSortOrderRows) == kAllSortOrders);

// 0001-01-01 00:00:00 UTC, where an app without the date sorts.
constexpr Date kDistantPast = Date::distantPast();

// A stable sort that puts a before b only when a's key is strictly better.
template <typename Key, typename Better>
void sortBy(std::vector<ITunesApp>& apps, Key key, Better better)
{
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const ITunesApp& a, const ITunesApp& b) { return better(key(a), key(b)); });
}

} // namespace

std::string_view rawValue(SortOrder order)
{
    return enumRow(kSortOrderRows, order).raw;
}

std::string_view label(SortOrder order)
{
    return enumRow(kSortOrderRows, order).label;
}

std::optional<SortOrder> sortOrderFromRaw(std::string_view raw)
{
    return enumFromRaw(kSortOrderRows, raw);
}

SortOrder storedSortOrder(const std::optional<std::string>& raw)
{
    return raw ? sortOrderFromRaw(*raw).value_or(SortOrder::relevance) : SortOrder::relevance;
}

// Takes the list by value and sorts that copy, so a caller's own list changes only if it is moved
// in.
std::vector<ITunesApp> sortApps(SortOrder order, std::vector<ITunesApp> apps)
{
    const auto price = [](const ITunesApp& app) {
        // An app without a price ranks level with one priced 0, in both directions.
        return app.price.value_or(0);
    };
    // Both comparisons must be strict: with <= or >=, equal keys would break the ordering
    // std::stable_sort requires.
    const auto less = [](auto a, auto b) {
        return a < b;
    };
    const auto greater = [](auto a, auto b) {
        return a > b;
    };
    switch (order) {
    case SortOrder::relevance:
        break;
    case SortOrder::priceAscending:
        sortBy(apps, price, less);
        break;
    case SortOrder::priceDescending:
        sortBy(apps, price, greater);
        break;
    case SortOrder::rating:
        // The -1 puts an app without a rating after one rated 0.
        sortBy(
            apps, [](const ITunesApp& app) { return app.averageUserRating.value_or(-1); }, greater);
        break;
    case SortOrder::popularity:
        sortBy(
            apps, [](const ITunesApp& app) { return app.userRatingCount.value_or(-1); }, greater);
        break;
    case SortOrder::recentlyUpdated:
        sortBy(
            apps, [](const ITunesApp& app) { return app.currentVersionReleaseDate.value_or(kDistantPast); }, greater);
        break;
    case SortOrder::newest:
        sortBy(
            apps, [](const ITunesApp& app) { return app.releaseDate.value_or(kDistantPast); }, greater);
        break;
    case SortOrder::name:
        std::stable_sort(apps.begin(), apps.end(), [](const ITunesApp& a, const ITunesApp& b) {
            // The comparison is three-way, so only a negative result means that a comes first.
            return UserLocale::localizedStandardCompare(a.trackName, b.trackName) < 0;
        });
        break;
    }
    return apps;
}

} // namespace korvane
