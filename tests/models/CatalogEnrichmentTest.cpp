/*
 * Feeds catalog JSON through the static decode functions and compares the mapped values with
 * expected ones. Details documents go through enrichmentOf, which joins decode and enrichment(),
 * while review pages are decoded first and mapped by a separate reviews() call. The cases separate
 * two kinds of failure: a body of the wrong overall shape throws DecodingError, whereas a bad
 * element inside a good body is dropped and its neighbours survive. The last tests bypass JSON and
 * check date parsing and the display texts of hand-built values. Tests share no state, so they can
 * run in any order.
 */
#include "models/CatalogEnrichmentResponse.h"
#include "models/CatalogReviewsPage.h"
#include "models/DecodingError.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The parse result is dereferenced without a check, so pass only literals that are known to parse.
// Cases that expect an unreadable date compare with std::nullopt instead of calling this.
Date at(const char* text)
{
    return *parseIso8601(text, true);
}

AppEnrichment enrichmentOf(const std::string& json)
{
    return CatalogEnrichmentResponse::decode(json).enrichment();
}

TEST(CatalogEnrichmentTest, MapsTheFirstEntryOfTheDetailsDocument)
{
    const AppEnrichment e = enrichmentOf(test::readOwnFixture("catalog/enrichment.json"));

    // The size checks use ASSERT, not EXPECT, because the lines after them index into the vector
    // and must not run when it is shorter.
    ASSERT_EQ(e.versions.size(), 3u) << "versions without text or with an unreadable date are left out";
    EXPECT_EQ(e.versions[0].version, "3.2");
    EXPECT_EQ(e.versions[0].releaseDate, at("2024-05-20T08:30:00Z"));
    EXPECT_EQ(e.versions[0].releaseNotes, std::nullopt) << "blank notes are absent";
    EXPECT_EQ(e.versions[1].version, "3.1");
    EXPECT_EQ(e.versions[1].releaseNotes, "Middle release.");
    EXPECT_EQ(e.versions[2].version, "3.0");
    EXPECT_EQ(e.versions[2].releaseDate, at("2023-12-01T00:00:00Z"));

    ASSERT_EQ(e.reviews.size(), 2u);
    EXPECT_EQ(e.reviews[0], (AppReview{"r1", "Great", "Lovely app.", 5, "ann", at("2024-04-02T17:00:15Z"), true,
                                       "Thanks!", at("2024-04-03T09:00:00Z")}));
    EXPECT_EQ(e.reviews[1].body, " ") << "a blank body still makes a review";
    // The id is checked by length alone, since a generated id cannot be known beforehand: 32
    // hexadecimal digits and four dashes make 36 characters. ReviewsWithoutIdGetAFreshIdEachTime
    // checks the rest of that form.
    EXPECT_EQ(e.reviews[1].id.size(), 36u);

    ASSERT_EQ(e.inAppPurchases.size(), 2u) << "same name, period and price: the first stays";
    EXPECT_EQ(e.inAppPurchases[0].productId, "com.foo.pro");
    EXPECT_EQ(e.inAppPurchases[0].details, "Everything, forever.");
    EXPECT_TRUE(e.inAppPurchases[0].isFamilyShareable);
    EXPECT_EQ(e.inAppPurchases[1].recurringPeriod, "P1M");

    // The figures agree with each other: 2 + 3 + 5 + 20 + 90 gives the 120 ratings. Keep that sum
    // when changing the fixture.
    EXPECT_EQ(e.rating, (AppRating{4.6, 120, std::vector<int>{2, 3, 5, 20, 90}}));
    EXPECT_EQ(e.editorialBadge, "Editors’ Choice");
    EXPECT_EQ(e.tagline, "Write without distraction");
    // Story ids keep their order and their repeats; story-1 is expected twice, unlike purchases,
    // where a duplicate is dropped.
    EXPECT_EQ(e.editorialStoryIds, (std::vector<std::string>{"story-1", "story-2", "story-1"}));
    EXPECT_EQ(e.platform.requirements, "Requires macOS 13.0 or later.");
    EXPECT_EQ(e.platform.deviceFamilies, std::vector<std::string>{"mac"});
    EXPECT_EQ(e.platform.architectureText(), "Apple silicon and Intel");
    EXPECT_EQ(e.platform.featureList(), (std::vector<std::string>{"Safari extension", "Siri"}));
    ASSERT_TRUE(e.chartPosition);
    EXPECT_EQ(e.chartPosition->rankText(), "#7 in Productivity");
    EXPECT_EQ(e.chartPosition->chartName(), "Top Paid in Productivity — position 7");
    EXPECT_EQ(e.chartPosition->chartURL, "https://apps.apple.com/us/charts/mac/productivity-apps/6007");
}

TEST(CatalogEnrichmentTest, ChoosesVersionsAndPlatformFactsIndependently)
{
    // Here ios has the version history and osx has the requirements, so versions must come from
    // one platform and facts from the other. If both came from ios, architectureText() would lose
    // the Intel result; if both came from osx, there would be no version.
    const AppEnrichment split = enrichmentOf(R"({"data":[{"attributes":{"deviceFamilies":["mac"],
        "platformAttributes":{
          "ios":{"versionHistory":[{"versionDisplay":"","releaseDate":"2024-01-01"}],"runsOnIntel":false},
          "osx":{"requirementsString":"macOS 14","runsOnIntel":true,"requiresRosetta":true,
                 "editorialNotes":{"tagline":""}}}}}]})");
    ASSERT_EQ(split.versions.size(), 1u);
    EXPECT_EQ(split.versions[0].version, "") << "an empty version text is kept";
    EXPECT_EQ(split.platform.requirements, "macOS 14");
    EXPECT_EQ(split.platform.architectureText(), "Intel only — needs Rosetta");
    EXPECT_EQ(split.tagline, "") << "an empty tagline stays empty, not absent";

    // A platform other than osx and ios still serves as the source of both versions and facts when
    // it is the only one present.
    const AppEnrichment other = enrichmentOf(R"({"data":[{"attributes":{"platformAttributes":{
        "appletvos":{"versionHistory":[{"versionDisplay":"1","releaseDate":"2024-01-01"}],"runsOnAppleSilicon":true}}}}]})");
    EXPECT_EQ(other.versions.size(), 1u);
    EXPECT_EQ(other.platform.architectureText(), "Apple silicon only");

    const AppEnrichment none = enrichmentOf(R"({"data":[{"attributes":{"deviceFamilies":["iphone"]}}]})");
    EXPECT_TRUE(none.platform.deviceFamilies.empty()) << "no platform attributes, no platform facts";
}

TEST(CatalogEnrichmentTest, RatingAndChartPositionNeedTheirParts)
{
    struct Row
    {
        const char* attributes;
        bool hasRating;
        bool hasChart;
    };

    // The rows remove one part at a time: a rating counted 0 times, a rating without a value,
    // position 0, and a position without a chart name. The last row shows that a plain http link
    // costs only the link, not the chart position.
    const std::vector<Row> rows = {
        {R"("userRating":{"value":4.5,"ratingCount":0})", false, false},
        {R"("userRating":{"ratingCount":3})", false, false},
        {R"("userRating":{"value":4,"ratingCount":3},"chartPositions":{"appStore":{"chart":"x","position":0}})", true,
         false},
        {R"("chartPositions":{"appStore":{"position":4}})", false, false},
        {R"("chartPositions":{"appStore":{"chart":"top-free","position":2,"chartLink":"http://example.com"}})", false,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attributes);
        // The row supplies only the inside of the attributes object; the closing text ends
        // attributes, entry, array and document in that order.
        const AppEnrichment e = enrichmentOf(std::string(R"({"data":[{"attributes":{)") + row.attributes + "}}]}");
        EXPECT_EQ(e.rating.has_value(), row.hasRating);
        EXPECT_EQ(e.chartPosition.has_value(), row.hasChart);
        if (e.chartPosition) {
            EXPECT_EQ(e.chartPosition->chartURL, std::nullopt) << "only https addresses are kept from store data";
        }
    }
    // An empty data array is a valid answer with nothing in it, so it gives a default
    // AppEnrichment and does not throw.
    EXPECT_EQ(enrichmentOf(R"({"data":[]})"), AppEnrichment());
}

TEST(CatalogEnrichmentTest, ADocumentOfAnotherShapeFailsWhole)
{
    // Covers no text at all, HTML in place of JSON, JSON cut off midway, and documents whose data
    // is missing, null or an object. Only an array under data counts as the right shape.
    const std::vector<std::string> bodies = {
        "",
        "<!DOCTYPE html><html><body>Service unavailable</body></html>",
        R"({"data":[{"attributes":{"name":"Trunc)",
        R"({"errors":[]})",
        R"({"data":null})",
        R"({"data":{}})",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_THROW(CatalogEnrichmentResponse::decode(body), DecodingError);
    }
}

TEST(CatalogEnrichmentTest, OneBadElementIsSkippedAndTheRestKept)
{
    // The first entry has text as its rating value and is passed over, so the second one is
    // mapped. In that one, osx is an array and gives way to ios, the version with a numeric text
    // is dropped, review 1 falls because its rating is a string, and the offer of -3 is skipped in
    // favour of 2.99.
    const AppEnrichment e = enrichmentOf(
        R"({"data":[{"attributes":{"userRating":{"value":"high"}}},{"attributes":{)"
        R"("platformAttributes":{"osx":[],"ios":{"versionHistory":[{"versionDisplay":2},)"
        R"({"versionDisplay":"1.0","releaseDate":"2024-01-02"}]}}},)"
        R"("relationships":{"related-editorial-items":{"data":[{"id":"a"},{}]},)"
        R"("reviews":{"data":[{"id":"1","attributes":{"rating":"5"}},{"id":"2","attributes":{"rating":4,"review":"Fine"}}]},)"
        R"("top-in-apps":{"data":[{"attributes":{"name":"Pro","offers":[{"price":-3},{"price":2.99}]}}]}}}]})");
    EXPECT_EQ(e.editorialStoryIds, std::vector<std::string>{"a"});
    ASSERT_EQ(e.reviews.size(), 1u);
    EXPECT_EQ(e.reviews[0].id, "2");
    ASSERT_EQ(e.versions.size(), 1u);
    EXPECT_EQ(e.versions[0].version, "1.0");
    ASSERT_EQ(e.inAppPurchases.size(), 1u);
    EXPECT_EQ(e.inAppPurchases[0].price, 2.99);
}

TEST(CatalogEnrichmentTest, ReviewPagesMapEntriesAndTellWhetherMoreFollow)
{
    const auto page = CatalogReviewsPage::decode(test::readOwnFixture("catalog/reviews-page.json"));
    EXPECT_TRUE(page.hasNext);
    const auto reviews = page.reviews();
    ASSERT_EQ(reviews.size(), 3u);
    EXPECT_EQ(reviews[0].date, at("2024-06-01T19:00:00.123Z"));
    // Empty texts, a rating of 0 and absent dates do not disqualify a review.
    EXPECT_EQ(reviews[1], (AppReview{"11", "", "Only a body", 0, "", std::nullopt, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(reviews[2].date, std::nullopt) << "an unreadable date leaves the review in";
    EXPECT_EQ(reviews[2].developerResponse, std::nullopt);
    // The date of a developer response is mapped separately from its text, so it can be present
    // while the text is absent.
    EXPECT_EQ(reviews[2].developerResponseDate, at("2024-06-02T00:00:00Z"));

    // The presence of the next key decides, not its content: even an empty string means that more
    // follows. The same document has no data key, which is accepted here and yields no reviews.
    EXPECT_TRUE(CatalogReviewsPage::decode(R"({"next":""})").hasNext);
    EXPECT_TRUE(CatalogReviewsPage::decode(R"({"next":""})").reviews().empty());
    EXPECT_FALSE(CatalogReviewsPage::decode(R"({"data":[]})").hasNext);
    // Entries that hold no review at all are no page of reviews, not a page without any.
    EXPECT_THROW(CatalogReviewsPage::decode(R"({"data":[{"id":"0","type":"apps","attributes":{}}]})"), DecodingError);
    EXPECT_THROW(CatalogReviewsPage::decode(R"({"data":[{"id":"0"},{"id":"1","attributes":{"title":"t"}}]})"),
                 DecodingError);
}

TEST(CatalogEnrichmentTest, ReviewsWithoutIdGetAFreshIdEachTime)
{
    // The page is decoded once and mapped twice, which shows that missing ids are made in
    // reviews() and not in decode. A caller that needs stable ids must keep the returned list
    // rather than call again.
    const auto page = CatalogReviewsPage::decode(R"({"data":[{"attributes":{"review":"x"}}]})");
    const std::string first = page.reviews().at(0).id;
    const std::string second = page.reviews().at(0).id;
    EXPECT_NE(first, second);
    ASSERT_EQ(first.size(), 36u);
    // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, then 8 + 1 + 4 = 13, then 18 and 23.
    for (const std::size_t dash : {8u, 13u, 18u, 23u}) {
        EXPECT_EQ(first[dash], '-');
    }
    EXPECT_EQ(first.find_first_of("abcdef"), std::string::npos) << "upper-case hexadecimal digits";
}

TEST(CatalogEnrichmentTest, ParsesTheCatalogsDateForms)
{
    struct Row
    {
        const char* text;
        std::optional<const char*> utc;
    };

    // Offsets are converted to UTC: 12:00 at +0200 is 10:00Z, and 12:00 at -0100 is 13:00Z with
    // its fraction kept. A bare date means midnight UTC. February 30 is refused, not rolled over
    // into March.
    const std::vector<Row> rows = {
        {"2024-03-01T12:00:00Z", "2024-03-01T12:00:00Z"},
        {"2024-03-01T12:00:00+0200", "2024-03-01T10:00:00Z"},
        {"2024-03-01T12:00:00.250-0100", "2024-03-01T13:00:00.250Z"},
        {"2024-03-01", "2024-03-01T00:00:00Z"},
        {"2024-02-30", std::nullopt},
        {"March 1, 2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = CatalogEnrichmentResponse::parseDate(row.text);
        // at() runs only for rows that have an expected date, because it cannot take an absent
        // one.
        EXPECT_EQ(parsed, row.utc ? std::optional(at(*row.utc)) : std::nullopt);
    }
}

TEST(CatalogEnrichmentTest, DisplayTexts)
{
    PlatformInfo info;
    EXPECT_EQ(info.architectureText(), std::nullopt);
    info.runsOnAppleSilicon = true;
    info.runsOnIntel = true;
    info.requiresRosetta = true;
    EXPECT_EQ(info.architectureText(), "Apple silicon (via Rosetta) and Intel");
    // An absent flag is not the same as false in the type, but for this text an unknown Apple
    // silicon flag reads like no support, leaving Intel alone.
    info.runsOnAppleSilicon = std::nullopt;
    info.requiresRosetta = std::nullopt;
    EXPECT_EQ(info.architectureText(), "Intel only");

    // An empty genre is treated like an absent one, so neither text gets an "in" part.
    EXPECT_EQ((ChartPosition{"top-paid", "", 5, std::nullopt}.rankText()), "#5");
    EXPECT_EQ((ChartPosition{"top-paid", "", 5, std::nullopt}.chartName()), "Top Paid — position 5");
    EXPECT_EQ((ChartPosition{"top-grossing", std::nullopt, 41, std::nullopt}.chartName()),
              "Top Grossing — position 41");
    // The chart name is made from its key by splitting at hyphens and capitalising each word, so
    // "top-free-ipad" becomes "Top Free Ipad" with no special spelling for known words.
    EXPECT_EQ((ChartPosition{"top-free-ipad", "Games", 3, std::nullopt}.chartName()),
              "Top Free Ipad in Games — position 3");

    // The id joins the version text and the release time in Unix seconds. Whole seconds still show
    // one decimal, hence "1700000000.0", and a half second gives a different id for the same
    // version text.
    EXPECT_EQ((VersionEntry{"2.1", Date::fromUnixTime(1700000000), std::nullopt}.id()), "2.1-1700000000.0");
    EXPECT_EQ((VersionEntry{"2.1", Date::fromUnixTime(1700000000.5), std::nullopt}.id()), "2.1-1700000000.5");
}

} // namespace
} // namespace korvane
