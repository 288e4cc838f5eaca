/*
 * Checks how the order and visibility of the detail sections are stored as JSON and read back.
 * Decoding never fails: text it cannot use gives the default layout, and usable text is completed
 * so that the order holds every section. Hiding a section leaves it in the order and only takes it
 * out of the visible list. Encoding writes the full order, so decoding its output must give an
 * equal layout.
 */
#include "models/DetailLayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Joins raw names with commas, so a failed comparison prints readable lists.
std::string names(const std::vector<DetailSection>& sections)
{
    std::string text;
    for (const auto section : sections) {
        text += (text.empty() ? "" : ",") + std::string(rawValue(section));
    }
    return text;
}

// Holds all fourteen sections; a section's place in this list is the slot that the cases below
// refer to.
const std::string kDefaultOrder = "screenshots,featuredIn,priceHistory,rankHistory,storefrontComparison,bundles,"
                                  "whatsNew,versionHistory,ratings,reviews,inAppPurchases,description,information,"
                                  "moreByDeveloper";

TEST(DetailLayoutTest, StoredStringsReadLeniently)
{
    struct Case
    {
        const char* stored;
        std::string order;
        std::string hidden;
    };

    // Listed sections share out the slots they hold by default, in the listed order, and the
    // others do not move. For ["ratings","screenshots"] those are the first and ninth slots:
    // ratings takes the first, screenshots the ninth. Unknown names, names in the wrong case and
    // repeats are skipped one by one, but a value of the wrong type discards the whole text, so
    // "reviews" is not hidden in the row with the 3. Unknown keys are ignored.
    const std::vector<Case> cases = {
        {"", kDefaultOrder, ""},
        {"not json", kDefaultOrder, ""},
        {"[]", kDefaultOrder, ""},
        {R"({"order":[]})", kDefaultOrder, ""},
        {R"({"order":[],"hidden":[]})", kDefaultOrder, ""},
        {R"({"order":["ratings"],"hidden":"reviews"})", kDefaultOrder, ""},
        {R"({"order":["ratings",3],"hidden":["reviews"]})", kDefaultOrder, ""},
        {R"({"order":["ratings","screenshots"],"hidden":["reviews"]})",
         "ratings,featuredIn,priceHistory,rankHistory,storefrontComparison,bundles,whatsNew,versionHistory,"
         "screenshots,reviews,inAppPurchases,description,information,moreByDeveloper",
         "reviews"},
        {R"({"hidden":[],"order":["description","description","ratings"]})",
         "screenshots,featuredIn,priceHistory,rankHistory,storefrontComparison,bundles,whatsNew,versionHistory,"
         "description,reviews,inAppPurchases,ratings,information,moreByDeveloper",
         ""},
        {R"({"order":["trailers","Ratings","information","ratings"],"hidden":["trailers","bundles"],"extra":1})",
         "screenshots,featuredIn,priceHistory,rankHistory,storefrontComparison,bundles,whatsNew,versionHistory,"
         "information,reviews,inAppPurchases,description,ratings,moreByDeveloper",
         "bundles"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stored);
        const auto layout = DetailLayout::decode(row.stored);
        EXPECT_EQ(names(layout.order()), row.order);
        EXPECT_EQ(names({layout.hidden().begin(), layout.hidden().end()}), row.hidden);
    }
}

TEST(DetailLayoutTest, VisibleSectionsKeepTheOrder)
{
    const DetailLayout layout({DetailSection::ratings, DetailSection::screenshots}, {DetailSection::reviews});
    // Taken from the layout itself, so the test rests only on the hidden section being removed and
    // the rest keeping their order.
    auto expected = layout.order();
    std::erase(expected, DetailSection::reviews);
    EXPECT_EQ(layout.visibleSections(), expected);
    EXPECT_EQ(layout.visibleSections().front(), DetailSection::ratings);
}

TEST(DetailLayoutTest, EncodesCompactlyWithSortedHiddenNames)
{
    // A single listed section can only take its own slot, so the order stays the default one. The
    // hidden names are passed with whatsNew first and must be written with bundles first.
    const DetailLayout layout({DetailSection::moreByDeveloper}, {DetailSection::whatsNew, DetailSection::bundles});
    const auto text = layout.encoded();
    EXPECT_EQ(text, R"({"order":["screenshots","featuredIn","priceHistory","rankHistory","storefrontComparison",)"
                    R"("bundles","whatsNew","versionHistory","ratings","reviews","inAppPurchases","description",)"
                    R"("information","moreByDeveloper"],"hidden":["bundles","whatsNew"]})");
    // The text has to give back an equal layout, and the default layout must survive the same
    // trip.
    EXPECT_EQ(DetailLayout::decode(text), layout);
    EXPECT_EQ(DetailLayout::decode(DetailLayout::defaultLayout().encoded()), DetailLayout::defaultLayout());
}

TEST(DetailLayoutTest, SectionsCarryTheirTexts)
{
    EXPECT_EQ(title(DetailSection::featuredIn), "Featured by Apple");
    EXPECT_EQ(symbolName(DetailSection::rankHistory), "chart.bar.fill");
    EXPECT_EQ(summary(DetailSection::ratings), "Average rating and the 1\u2605\u20135\u2605 breakdown.");
    // Going through the full list means a new section whose raw name cannot be read back fails
    // here.
    for (const auto section : kAllDetailSections) {
        EXPECT_EQ(detailSectionFromRaw(rawValue(section)), section);
    }
    EXPECT_FALSE(detailSectionFromRaw("Screenshots"));
}

} // namespace
} // namespace korvane
