/*
 * Pins the JSON form of AppFilters in both directions: the exact text that encodeAppFilters
 * writes, the round trip through decodeAppFilters, and the reading of text that is partly or
 * wholly wrong. Two levels of failure are kept apart. A member that does not read falls back to
 * its neutral value while its siblings survive, whereas text that is no JSON object gives nullopt.
 * Expected values start from a default AppFilters, so the defaults are part of what is tested.
 */
#include "models/AppFilters.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Comparing text instead of parsed JSON makes key order and number form count: a minRating of 4 is
// written as 4, although the field also holds fractions. The neutral text lacks maxPrice and
// genre, the two members that can be absent.
TEST(AppFiltersJsonTest, WritesKeysInFieldOrderAndLeavesAbsentValuesOut)
{
    EXPECT_EQ(encodeAppFilters(AppFilters{}),
              R"({"price":"any","minRating":0,"minRatingCount":0,"updatedWithin":"any","maxSize":"any",)"
              R"("purchases":"any","runsOn":{"any":{}},"architecture":"any","released":{"any":{}},"hideOwned":false})");

    AppFilters filters;
    filters.price = PriceFilter::paid;
    filters.maxPrice = 4.99;
    filters.minRating = 4;
    filters.minRatingCount = 250;
    filters.updatedWithin = UpdatedFilter::sixMonths;
    filters.maxSize = SizeFilter::under2GB;
    filters.genre = "Games";
    filters.purchases = PurchaseFilter::subscriptionOnly;
    // A choice that carries a value is written as an object whose single key names the case. The
    // OS version sits under "_0", while within(12) names its value and gives
    // {"within":{"months":12}}.
    filters.runsOn = OSRequirement::atMost("12.2");
    filters.architecture = ArchitectureFilter::needsRosetta;
    filters.released = ReleasedFilter::within(12);
    filters.hideOwned = true;
    EXPECT_EQ(
        encodeAppFilters(filters),
        R"({"price":"paid","maxPrice":4.99,"minRating":4,"minRatingCount":250,"updatedWithin":"sixMonths",)"
        R"("maxSize":"under2GB","genre":"Games","purchases":"subscriptionOnly","runsOn":{"atMost":{"_0":"12.2"}},)"
        R"("architecture":"needsRosetta","released":{"within":{"months":12}},"hideOwned":true})");
}

TEST(AppFiltersJsonTest, EncodingThenDecodingGivesTheSameFilters)
{
    // Element 0 stays untouched, so the neutral filters make the round trip too. A maxPrice of 0
    // and an empty genre must come back as present values, not as absent ones.
    std::vector<AppFilters> values(7);
    values[1].maxPrice = 0;
    values[1].genre = "";
    values[1].minRating = 3.5;
    values[2].released = ReleasedFilter::before(2020);
    values[2].runsOn = OSRequirement::atMost("");
    values[3].released = ReleasedFilter::from(2019);
    // Nine billion does not fit in 32 bits, so the count has to stay 64 bits wide through writing
    // and reading.
    values[3].minRatingCount = 9'000'000'000;
    values[4].released = ReleasedFilter::within(-3);
    values[4].maxPrice = 1e300;
    values[5].genre = "Spiele \"Klassiker\" ✓";
    values[5].purchases = PurchaseFilter::noSubscription;
    values[6].minRating = -0.25;
    values[6].maxSize = SizeFilter::under100MB;
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(encodeAppFilters(values[i]));
        EXPECT_EQ(decodeAppFilters(encodeAppFilters(values[i])), values[i]);
    }
}

TEST(AppFiltersJsonTest, DecodingKeepsTheNeutralValueOfEachMemberThatDoesNotRead)
{
    const auto with = [](std::function<void(AppFilters&)> change) {
        AppFilters filters;
        change(filters);
        return filters;
    };
    // Several rows put a good member beside a bad one: "price":"free" survives while
    // "minRating":"4" stays at 0, because text is no number. A choice must name one known case, so
    // "within" together with "any" reads as neutral, but an unknown key such as "label" beside
    // "before" is ignored. A month count of 99999999999 falls back as well.
    const std::vector<std::pair<std::string, AppFilters>> cases = {
        {R"({})", AppFilters{}},
        {R"({"price":"free","minRating":"4"})", with([](AppFilters& f) { f.price = PriceFilter::free; })},
        {R"({"price":"Free","hideOwned":1,"maxPrice":null,"genre":null,"extra":true})", AppFilters{}},
        {R"({"maxSize":"under1GB","purchases":"buyOutright"})",
         with([](AppFilters& f) { f.purchases = PurchaseFilter::buyOutright; })},
        {R"({"maxPrice":5,"minRatingCount":100,"genre":"Games","hideOwned":true})", with([](AppFilters& f) {
             f.maxPrice = 5;
             f.minRatingCount = 100;
             f.genre = "Games";
             f.hideOwned = true;
         })},
        {R"({"minRatingCount":1.5,"minRating":true,"genre":7})", AppFilters{}},
        {R"({"released":{"within":{"months":3},"any":{}}})", AppFilters{}},
        {R"({"released":{"before":{"year":2020},"label":"x"}})",
         with([](AppFilters& f) { f.released = ReleasedFilter::before(2020); })},
        {R"({"released":{"from":{"year":"2020"}}})", AppFilters{}},
        {R"({"released":{"within":{"months":3.5}}})", AppFilters{}},
        {R"({"released":{"within":{"months":99999999999}}})", AppFilters{}},
        {R"({"released":{"within":{}}})", AppFilters{}},
        {R"({"released":{"within":3}})", AppFilters{}},
        {R"({"released":{}})", AppFilters{}},
        {R"({"released":"any","architecture":"appleSilicon"})",
         with([](AppFilters& f) { f.architecture = ArchitectureFilter::appleSilicon; })},
        {R"({"runsOn":{"atMost":{"_0":"12.2"}}})",
         with([](AppFilters& f) { f.runsOn = OSRequirement::atMost("12.2"); })},
        {R"({"runsOn":{"atMost":{"_0":12}}})", AppFilters{}},
        {R"({"runsOn":{"atMost":"12"}})", AppFilters{}},
        {R"({"runsOn":{"any":{},"atMost":{"_0":"12"}}})", AppFilters{}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto decoded = decodeAppFilters(text);
        // The assertion has to stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, expected);
    }
}

TEST(AppFiltersJsonTest, OnlyAnObjectDecodes)
{
    // Well-formed JSON of another kind is refused just like broken text, even an array that wraps
    // a good filter object.
    for (const char* text : {"[]", "[{\"price\":\"free\"}]", "null", "\"free\"", "not json", "", "{\"price\":"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeAppFilters(text), std::nullopt);
    }
}

} // namespace
} // namespace korvane
