/*
 * Checks the lookup tables and text conversions for platforms, charts and storefronts. Raw-value
 * lookups match exactly and give an empty result otherwise, while the reader for stored platform
 * texts falls back to the Mac. Charts depend on the platform, both in which are offered and in
 * which have a feed name. For storefronts the tests fix the table's order, derive the default code
 * from the user's region and check the form of a code.
 */
#include "models/Storefront.h"

#include "models/ChartType.h"
#include "models/DecodingError.h"
#include "models/Platform.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

TEST(PlatformTest, RawValuesMatchExactlyAndStoredTextsFallBackToMac)
{
    for (Platform platform : kAllPlatforms) {
        EXPECT_EQ(platformFromRaw(rawValue(platform)), platform);
    }
    EXPECT_EQ(platformFromRaw("Mac"), std::nullopt);
    EXPECT_EQ(platformFromRaw("iPhone"), std::nullopt);
    // "iPad" does not become ipad: the stored reader is as strict about case as the raw lookup and
    // differs just in what it returns on a miss.
    EXPECT_EQ(platformFromStoredRaw("iPad"), Platform::mac);
    EXPECT_EQ(platformFromStoredRaw("ipad"), Platform::ipad);
    EXPECT_EQ(searchEntity(Platform::mac), "macSoftware");
    EXPECT_EQ(searchEntity(Platform::iphone), "software");
    EXPECT_EQ(searchEntity(Platform::ipad), "iPadSoftware");
}

TEST(PlatformTest, JsonFormIsTheRawTextAndOtherTextsFail)
{
    EXPECT_EQ(nlohmann::json(Platform::iphone).dump(), R"("iphone")");
    EXPECT_EQ(nlohmann::ordered_json(Platform::ipad).dump(), R"("ipad")");
    EXPECT_EQ(nlohmann::json::parse(R"("mac")").get<Platform>(), Platform::mac);
    // Each entry is a complete JSON document, so the inner quotes matter: "0" and "null" are a
    // number and a null, not strings. They too must end in DecodingError and not in the library's
    // own type error.
    for (const char* text : {R"("Mac")", R"("")", "0", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(nlohmann::json::parse(text).get<Platform>(), DecodingError);
    }
}

TEST(ChartTypeTest, MacHasNoTopGrossingAndFeedsOnlyForTopFree)
{
    EXPECT_EQ(availableChartTypes(Platform::mac), (std::vector<ChartType>{ChartType::topFree, ChartType::topPaid}));
    EXPECT_EQ(availableChartTypes(Platform::ipad),
              (std::vector<ChartType>{ChartType::topFree, ChartType::topPaid, ChartType::topGrossing}));
    EXPECT_EQ(chartTypeFromRaw("topGrossing"), ChartType::topGrossing);
    EXPECT_EQ(chartTypeFromRaw("topgrossing"), std::nullopt);

    struct Row
    {
        ChartType chart;
        Platform platform;
        // Empty when the chart has no feed on that platform.
        std::optional<std::string_view> feed;
    };

    // Being offered and having a feed are separate matters: the Mac lists topPaid among its charts
    // but has no feed name for it. Callers must handle an empty name even for an available chart.
    const std::vector<Row> rows = {
        {ChartType::topFree, Platform::mac, "topfreemacapps"},
        {ChartType::topFree, Platform::iphone, "topfreeapplications"},
        {ChartType::topFree, Platform::ipad, "topfreeipadapplications"},
        {ChartType::topPaid, Platform::mac, std::nullopt},
        {ChartType::topPaid, Platform::iphone, "toppaidapplications"},
        {ChartType::topPaid, Platform::ipad, "toppaidipadapplications"},
        {ChartType::topGrossing, Platform::mac, std::nullopt},
        {ChartType::topGrossing, Platform::iphone, "topgrossingapplications"},
        {ChartType::topGrossing, Platform::ipad, "topgrossingipadapplications"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.chart)) + " " + std::string(rawValue(row.platform)));
        EXPECT_EQ(feedName(row.chart, row.platform), row.feed);
    }
}

TEST(StorefrontTest, TableHasItsFixedOrderAndFlagsFromTheCode)
{
    const auto& all = Storefront::all();
    // Joining the codes checks the whole order in one comparison and prints the full sequence on a
    // mismatch.
    std::string codes;
    for (const auto& row : all) {
        codes += row.code + " ";
    }
    EXPECT_EQ(codes, "ar au at be br bg ca cl cn co hr cz dk eg fi fr de gr hk hu in id ie il it jp my mx nl nz no "
                     "ph pl pt ro sa sg sk za kr es se ch tw th tr ae ua gb us vn ");
    // Stops the test before the fixed indexes below could run past the end of a shorter table.
    ASSERT_EQ(all.size(), 51u);
    EXPECT_EQ(all.front().code, "ar");
    EXPECT_EQ(all[45].name, "T\u00fcrkiye");
    EXPECT_EQ(all[46].code, "ae");
    EXPECT_EQ(all[47].code, "ua");
    EXPECT_EQ(all[49], (Storefront{"us", "United States", "\U0001F1FA\U0001F1F8"}));
    EXPECT_EQ(all.back().code, "vn");
    for (const auto& row : all) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(checkedStorefrontCode(row.code), row.code);
        // A flag is two regional indicator characters of four UTF-8 bytes each, so 8 bytes. A
        // missing or doubled half would change the size.
        EXPECT_EQ(row.flag.size(), 8u);
    }
}

TEST(StorefrontTest, DefaultCodeIsTheUserRegionWhenTheTableHasIt)
{
    // The last four rows fall back to "us" for different reasons: Iceland is not in the table,
    // "de" names a language without a region, "C" has neither, and 419 is a numeric area code
    // rather than a country.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"tr_TR.UTF-8", "tr"}, {"en_GB.UTF-8", "gb"}, {"is_IS.UTF-8", "us"},
        {"de", "us"},          {"C", "us"},           {"es_419.UTF-8", "us"},
    };
    for (const auto& [locale, code] : rows) {
        SCOPED_TRACE(locale);
        test::LocaleGuard guard(locale);
        EXPECT_EQ(Storefront::defaultCode(), code);
    }
}

// The two settings disagree on purpose: taking the region from the message locale would give "us",
// which the formats locale must override.
TEST(StorefrontTest, DefaultCodeIsTheRegionOfTheRegionSettingsNotOfTheLanguage)
{
    // English messages with German formats, as the desktops' region settings write them.
    test::LocaleGuard guard(test::RegionSettings{"en_US.UTF-8", "de_DE.UTF-8"});
    EXPECT_EQ(Storefront::defaultCode(), "de");
}

TEST(StorefrontTest, CheckedCodeIsTwoAsciiLettersInLowerCase)
{
    EXPECT_EQ(checkedStorefrontCode("DE"), "de");
    // Covers wrong lengths and characters that are not ASCII letters. The accented text looks two
    // letters long but takes three bytes in UTF-8.
    for (const char* text : {"", "d", "deu", "d1", "../", "d\u00e9", "u s"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(checkedStorefrontCode(text), std::nullopt);
    }
}

} // namespace
} // namespace korvane
