/*
 * Checks how app lists are ordered by sortApps and how the SortOrder, ResultsLayout and
 * DealPlatform enums turn into text and back. The sorting tests build small lists with known ids
 * and compare the ids that come out, so stability and the treatment of missing values are both
 * visible. The enum tests separate two ways of reading: stored settings fall back to a default
 * when the text is unknown, while JSON conversion throws.
 */
#include "models/SortOrder.h"

#include "models/DealPlatform.h"
#include "models/ITunesApp.h"
#include "models/ResultsLayout.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvane {
namespace {

std::vector<std::int64_t> ids(const std::vector<ITunesApp>& apps)
{
    std::vector<std::int64_t> result;
    for (const auto& app : apps) {
        result.push_back(app.trackId);
    }
    return result;
}

// Apps 1…n, each changed by the matching function.
std::vector<ITunesApp> appsWith(const std::vector<std::function<void(ITunesApp&)>>& changes)
{
    std::vector<ITunesApp> apps;
    for (const auto& change : changes) {
        // The id is computed from the size before the push, so the first app gets 0 + 1 = 1.
        // Expected orders can therefore be read as 1-based input positions.
        apps.push_back(test::appRecord(static_cast<std::int64_t>(apps.size()) + 1));
        // The reference from back() is used at once; the next push_back may reallocate the vector
        // and invalidate it.
        change(apps.back());
    }
    return apps;
}

// In the longest list neither the ids (3, 1, 2) nor the names (b, a, c) are sorted, so an
// accidental sort by either would show. Whole records are compared, not just ids.
TEST(SortOrderTest, RelevanceKeepsTheInputAsItIs)
{
    for (const auto& apps :
         {std::vector<ITunesApp>{}, std::vector<ITunesApp>{test::appRecord(3)},
          std::vector<ITunesApp>{test::appRecord(3, "b"), test::appRecord(1, "a"), test::appRecord(2, "c")}}) {
        EXPECT_EQ(sortApps(SortOrder::relevance, apps), apps);
    }
}

TEST(SortOrderTest, MissingValuesTakeTheirStandInsAndTiesKeepInputOrder)
{
    // Each of these helpers returns a setter for one field. The value is captured by copy because
    // the returned lambda runs after the helper's parameter is gone.
    const auto price = [](std::optional<double> p) {
        return [p](ITunesApp& a) {
            a.price = p;
        };
    };
    const auto rating = [](std::optional<double> r) {
        return [r](ITunesApp& a) {
            a.averageUserRating = r;
        };
    };
    const auto count = [](std::optional<int> c) {
        return [c](ITunesApp& a) {
            a.userRatingCount = c;
        };
    };
    // Times are Unix seconds; an empty value clears the date instead of setting it to 1970.
    const auto updated = [](std::optional<double> t) {
        return [t](ITunesApp& a) {
            a.currentVersionReleaseDate = t ? std::optional(Date::fromUnixTime(*t)) : std::nullopt;
        };
    };
    const auto released = [](std::optional<double> t) {
        return [t](ITunesApp& a) {
            a.releaseDate = t ? std::optional(Date::fromUnixTime(*t)) : std::nullopt;
        };
    };
    const std::nullopt_t none = std::nullopt;

    // One list to sort and the ids expected afterwards, given as positions in the input.
    struct Case
    {
        std::string name;
        SortOrder order;
        std::vector<ITunesApp> apps;
        std::vector<std::int64_t> expected;
    };

    const std::vector<Case> cases = {
        {"price ascending",
         SortOrder::priceAscending,
         appsWith({price(0.99), price(none), price(0), price(0.99), price(-1)}),
         {5, 2, 3, 1, 4}},
        {"price descending",
         SortOrder::priceDescending,
         appsWith({price(0.99), price(none), price(2.99), price(0.99), price(0)}),
         {3, 1, 4, 2, 5}},
        {"rating",
         SortOrder::rating,
         appsWith({rating(none), rating(0), rating(4.5), rating(none), rating(4.5)}),
         {3, 5, 2, 1, 4}},
        {"popularity",
         SortOrder::popularity,
         appsWith({count(none), count(12), count(0), count(none), count(300)}),
         {5, 2, 3, 1, 4}},
        {"recently updated",
         SortOrder::recentlyUpdated,
         appsWith({updated(none), updated(100), updated(-6e10), updated(none), updated(5000)}),
         {5, 2, 3, 1, 4}},
        {"newest",
         SortOrder::newest,
         appsWith({released(none), released(10), released(none), released(20)}),
         {4, 2, 1, 3}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(sortApps(row.order, row.apps)), row.expected);
    }
}

TEST(SortOrderTest, NamesCompareDigitRunsByValueWithoutRegardToCase)
{
    test::LocaleGuard guard("en_US.UTF-8");
    const std::vector<ITunesApp> apps = {test::appRecord(1, "App 10"), test::appRecord(2, "app 2"),
                                         test::appRecord(3, "Beta"), test::appRecord(4, "App 2"),
                                         test::appRecord(5, "alpha")};
    // "alpha" comes before "app" by its second letter. "app 2" and "App 2" are equal when case is
    // ignored and stay in input order, 2 then 4. "App 10" follows because 10 is greater than 2,
    // although the character 1 sorts before 2.
    EXPECT_EQ(ids(sortApps(SortOrder::name, apps)), (std::vector<std::int64_t>{5, 2, 4, 1, 3}));
}

TEST(SortOrderTest, RawValuesLabelsAndStoredValues)
{
    const std::vector<std::pair<SortOrder, std::string>> labels = {
        {SortOrder::relevance, "Default"},
        {SortOrder::priceAscending, "Price: Low to High"},
        {SortOrder::priceDescending, "Price: High to Low"},
        {SortOrder::rating, "Highest Rated"},
        {SortOrder::popularity, "Most Rated"},
        {SortOrder::recentlyUpdated, "Recently Updated"},
        {SortOrder::newest, "Newest Releases"},
        {SortOrder::name, "Name"},
    };
    // The loop indexes both lists with the same i, so differing lengths must stop the test here.
    // Adding a sort order means adding its row above, in the same position.
    ASSERT_EQ(labels.size(), kAllSortOrders.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(kAllSortOrders[i], labels[i].first);
        EXPECT_EQ(label(labels[i].first), labels[i].second);
        EXPECT_EQ(sortOrderFromRaw(rawValue(labels[i].first)), labels[i].first);
    }
    EXPECT_EQ(rawValue(SortOrder::recentlyUpdated), "recentlyUpdated");
    // "Name" is the label shown for an order, not an accepted stored value, so it gives the same
    // default as an empty setting.
    EXPECT_EQ(storedSortOrder("Name"), SortOrder::relevance);
    EXPECT_EQ(storedSortOrder(std::nullopt), SortOrder::relevance);
    EXPECT_EQ(storedSortOrder("popularity"), SortOrder::popularity);

    EXPECT_EQ(storedResultsLayout("showcase"), ResultsLayout::showcase);
    EXPECT_EQ(storedResultsLayout("Grid "), ResultsLayout::grid);
    EXPECT_EQ(storedResultsLayout("List"), ResultsLayout::grid);
    EXPECT_EQ(storedResultsLayout(std::nullopt), ResultsLayout::grid);
    EXPECT_EQ(label(ResultsLayout::grid), "Cards");
    EXPECT_EQ(symbolName(ResultsLayout::showcase), "rectangle.grid.1x2");

    EXPECT_EQ(storedDealPlatform("phone"), DealPlatform::phone);
    // "iphone" is a raw value of Platform, but DealPlatform spells its own case "phone"; the
    // mix-up ends in the default, all.
    EXPECT_EQ(storedDealPlatform("iphone"), DealPlatform::all);
    EXPECT_EQ(label(DealPlatform::phone), "iPhone & iPad");
    EXPECT_EQ(symbolName(DealPlatform::all), "square.stack.3d.up");
}

TEST(SortOrderTest, JsonFormIsTheRawValue)
{
    nlohmann::json json = SortOrder::priceDescending;
    EXPECT_EQ(json, "priceDescending");
    EXPECT_EQ(nlohmann::json("showcase").get<ResultsLayout>(), ResultsLayout::showcase);
    // ordered_json is a different type from json, so the enum conversion has to work with both.
    nlohmann::ordered_json ordered = {{"platform", DealPlatform::mac}};
    EXPECT_EQ(ordered.dump(), R"({"platform":"mac"})");
    // Reading from JSON has no fallback: text in the wrong case is refused by the enum lookup, and
    // a number already fails as a non-string with the library's own type_error.
    EXPECT_THROW(nlohmann::json("Showcase").get<ResultsLayout>(), std::invalid_argument);
    EXPECT_THROW(nlohmann::json(2).get<SortOrder>(), nlohmann::json::type_error);
}

} // namespace
} // namespace korvane
