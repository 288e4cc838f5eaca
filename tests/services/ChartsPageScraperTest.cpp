/*
 * Tests the scraper on two levels. Through a fake store they check which request goes out and how
 * a failed page is told: chartIds answers every failure tried here with no value, while
 * readChartIds throws for them, except for a 404. The parsing tests call parseChartPage directly
 * on page text, with no store involved, and check which ids are taken, skipped or cut off.
 */
#include "services/ChartsPageScraper.h"

#include "services/ChartPages.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numeric>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using Ids = std::vector<std::int64_t>;

// The ids of the fixture page's free chart in page order. 6448311069 stands first and eighth, so
// the parser must keep duplicates, and it is too large for 32 bits.
const Ids kTopFree = {6448311069, 422689480, 6477489729, 1558240027, 6473753684,
                      310633997,  389801252, 6448311069, 284882215};

class ChartsPageScraperTest : public ::testing::Test
{
protected:
    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.webBase = store.baseUrl();
        return hosts;
    }

    // Declared before scraper, whose initialiser calls hosts() and needs the address of this
    // store.
    FakeStore store;
    ChartsPageScraper scraper{hosts()};
};

TEST_F(ChartsPageScraperTest, RequestsThePageOfStorefrontPlatformAndCategory)
{
    struct Row
    {
        ChartType chart;
        Platform platform;
        std::string country;
        std::optional<std::int64_t> genreId;
        std::string path;
        Ids ids;
    };

    // A request without a category uses 36 in the path, the same as asking for 36 outright; 6014
    // shows that another number is passed on.
    const std::vector<Row> rows = {
        {ChartType::topFree, Platform::mac, "us", std::nullopt, "/us/mac/charts/36", kTopFree},
        {ChartType::topPaid, Platform::iphone, "gb", 6014, "/gb/iphone/charts/6014", {1116905928, 497799835}},
        {ChartType::topFree, Platform::ipad, "de", 36, "/de/ipad/charts/36", kTopFree},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        store.clearRequests();
        // The same page answers every row, so the differing ids come from the segment picked for
        // the chart type and not from the path.
        store.answer(row.path, FakeReply::html(test::readOwnFixture("charts/chart-page.html")));
        EXPECT_EQ(scraper.chartIds(row.chart, row.platform, row.country, row.genreId), row.ids);
        const auto requests = store.requests();
        // Stops the test on any other count, since the lines below read the first request.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target(), row.path);
        EXPECT_EQ(requests[0].header("User-Agent"), std::string(ChartsPageScraper::userAgent));
    }
}

TEST_F(ChartsPageScraperTest, SendsNothingForTopGrossingOrABadStorefront)
{
    // Every path would get a readable chart, so an empty answer below can only come from the
    // scraper declining to ask.
    store.answerPrefix("/", FakeReply::html(test::chartPage("top-free", {1})));
    for (const auto platform : kAllPlatforms) {
        EXPECT_EQ(scraper.chartIds(ChartType::topGrossing, platform, "us"), std::nullopt);
    }
    // Length alone does not decide: ".." and "u%" have two characters like a real storefront code
    // and are still refused.
    for (const std::string country : {"u/s", "usa", "", "..", "u%"}) {
        SCOPED_TRACE(country);
        EXPECT_EQ(scraper.chartIds(ChartType::topFree, Platform::mac, country), std::nullopt);
    }
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(ChartsPageScraperTest, GivesNothingForAnyFailureOfThePage)
{
    auto dropped = FakeReply::html(test::chartPage("top-free", {1, 2}));
    // The body is a whole chart page, so the lost connection is the one thing wrong with this
    // reply.
    dropped.dropConnection = true;
    // The two status rows carry a readable chart, so the status must decide and not the body. In
    // the UTF-8 row the byte C3 opens a two-byte sequence that 28 cannot continue, which spoils a
    // page that would otherwise parse.
    const std::vector<std::pair<std::string, FakeReply>> rows = {
        {"404", FakeReply::withStatus(404, test::chartPage("top-free", {1}))},
        {"500", FakeReply::withStatus(500, test::chartPage("top-free", {1}))},
        {"no data block", FakeReply::html("<html><body>Top Charts</body></html>")},
        {"not UTF-8", FakeReply::html(test::chartPage("top-free", {1}) + "\xC3\x28")},
        {"empty body", FakeReply::html("")},
        {"dropped connection", dropped},
    };
    for (const auto& [name, reply] : rows) {
        SCOPED_TRACE(name);
        store.answer("/us/iphone/charts/36", reply);
        EXPECT_EQ(scraper.chartIds(ChartType::topFree, Platform::iphone, "us"), std::nullopt);
        // Read as a failure, not as a page without the chart; only a page the store does not have lists none.
        if (name == "404") {
            EXPECT_EQ(scraper.readChartIds(ChartType::topFree, Platform::iphone, "us"), std::nullopt);
        } else {
            EXPECT_ANY_THROW(scraper.readChartIds(ChartType::topFree, Platform::iphone, "us"));
        }
    }
    // A page that answers without the chart is no failure.
    store.answer("/us/iphone/charts/36", FakeReply::html(test::chartPage("top-paid", {1})));
    EXPECT_EQ(scraper.readChartIds(ChartType::topFree, Platform::iphone, "us"), std::nullopt);
}

TEST(ChartPageParsingTest, ReadsTheNamedSegmentOnly)
{
    const std::string page = test::readOwnFixture("charts/chart-page.html");
    EXPECT_EQ(ChartsPageScraper::parseChartPage(page, "top-free"), kTopFree);
    EXPECT_EQ(ChartsPageScraper::parseChartPage(page, "top-paid"), (Ids{1116905928, 497799835}));
    // The fixture has no such segment, and that gives no value rather than an empty list.
    EXPECT_EQ(ChartsPageScraper::parseChartPage(page, "top-grossing"), std::nullopt);
}

TEST(ChartPageParsingTest, SkipsWhatIsNotAnIdAndFailsOnAnotherLayout)
{
    struct Row
    {
        std::string name;
        std::string page;
        std::optional<Ids> ids;
    };

    // Completes a segment left open: it starts with a comma and its last brace closes the segment.
    // Of its three entries "7" is taken, the bare number 8 is skipped because ids must be strings,
    // and "+9" is read as 9.
    const std::string tail = R"(,"nextPage":{"remainingContent":[{"id":"7"},{"id":8},{"id":"+9"}]}})";
    // In the first row 12 is no string, "12a" and " 3" are not numbers from end to end, and the
    // twenty nines overflow 64 bits, which leaves 4 and -5. Shelf ids come before those of the
    // remaining content, as in 1, 7, 9. Damage within a list costs just that entry, while a page
    // with no ids or another outer layout gives no value.
    const std::vector<Row> rows = {
        {"odd ids skipped",
         test::chartPageWithSegments(
             R"({"chart":"top-free","shelves":[{"items":[{"adamId":12},{"adamId":"12a"},{"adamId":" 3"},{"adamId":"4"},)"
             R"({"adamId":"99999999999999999999"},{"adamId":"-5"},{},{"adamId":""}]}]})"),
         Ids{4, -5}},
        {"remaining content alone", test::chartPageWithSegments(R"({"chart":"top-free")" + tail), Ids{7, 9}},
        {"a shelf or item that is no object is skipped",
         test::chartPageWithSegments(R"({"chart":"top-free","shelves":[{"items":[{"adamId":"1"},"2"]},3])" + tail),
         Ids{1, 7, 9}},
        {"a shelf without items adds nothing",
         test::chartPageWithSegments(R"({"chart":"top-free","shelves":[{"title":"x"},{"items":[{"adamId":"2"}]}]})"),
         Ids{2}},
        {"other segments passed over",
         test::chartPageWithSegments(R"({},{"chart":5},{"chart":"top-paid","shelves":[{"items":[{"adamId":"1"}]}]},)"
                                     R"({"chart":"top-free","shelves":[{"items":[{"adamId":"2"}]}]})"),
         Ids{2}},
        {"segment without ids", test::chartPageWithSegments(R"({"chart":"top-free","shelves":[]})"), std::nullopt},
        {"a segment that is no object is skipped",
         test::chartPageWithSegments(R"(1,{"chart":"top-free","shelves":[{"items":[{"adamId":"3"}]}]})"), Ids{3}},
        {"a page entry that is no object is skipped",
         R"(<script id="serialized-server-data">{"data":[7,{"data":{"segments":[{"chart":"top-free",)"
         R"("shelves":[{"items":[{"adamId":"5"}]}]}]}}]}</script>)",
         Ids{5}},
        {"data empty", R"(<script id="serialized-server-data">{"data":[]}</script>)", std::nullopt},
        {"top level an array", R"(<script id="serialized-server-data">[{"data":[]}]</script>)", std::nullopt},
        {"broken JSON", R"(<script id="serialized-server-data">{"data":[{</script>)", std::nullopt},
        {"no closing script", R"(<script id="serialized-server-data">{"data":[]})", std::nullopt},
        {"no marker", "<html>{\"data\":[]}</html>", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChartsPageScraper::parseChartPage(row.page, "top-free"), row.ids);
    }
}

TEST(ChartPageParsingTest, KeepsNoMoreIdsThanAChartHas)
{
    // Ids 1 to 300 in order, so the expected 1 to 200 shows that the cut drops the end of the
    // ranking and keeps its top.
    Ids many(300);
    std::iota(many.begin(), many.end(), 1);
    const auto ids = ChartsPageScraper::parseChartPage(test::chartPage("top-free", many), "top-free");
    // Guards the dereference below, which is undefined for an empty optional.
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, Ids(many.begin(), many.begin() + 200));
    EXPECT_EQ(ChartsPageScraper::maxIds, 200u);
}

} // namespace
} // namespace korvane
