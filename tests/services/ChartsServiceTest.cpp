#include "services/ChartsService.h"

#include "models/DecodingError.h"
#include "services/ChartPages.h"
#include "services/ITunesError.h"
#include "services/StoreReplies.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/StoreFailures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using ::testing::ElementsAre;
using Ids = std::vector<std::int64_t>;

std::string feedReply(const std::vector<std::string>& imIds)
{
    std::string entries;
    for (const auto& id : imIds) {
        if (!entries.empty()) {
            entries += ',';
        }
        entries += R"({"im:name":{"label":"App"},"id":{"label":"https://apps.example/id","attributes":{"im:id":")" +
                   id + R"("}}})";
    }
    return R"({"feed":{"author":{"name":{"label":"Store"}},"entry":[)" + entries + "]}}";
}

Ids trackIds(const std::vector<ITunesApp>& apps)
{
    Ids ids;
    for (const auto& app : apps) {
        ids.push_back(app.trackId);
    }
    return ids;
}

std::vector<std::string> paths(const FakeStore& store)
{
    std::vector<std::string> result;
    for (const auto& request : store.requests()) {
        result.push_back(request.path);
    }
    return result;
}

class ChartsServiceTest : public ::testing::Test
{
protected:
    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.searchBase = store.baseUrl();
        hosts.webBase = store.baseUrl();
        return hosts;
    }

    FakeStore store;
    test::FakeClock clock;
    test::FakeSleeper sleeper{&clock};
    ITunesClient client{hosts(), {&clock, &sleeper}};
    ChartsPageScraper scraper{hosts()};
    ChartsService service{client, scraper};
};

TEST_F(ChartsServiceTest, ChartPageFirstThenOneLookupInChartOrder)
{
    store.answer("/us/iphone/charts/36", FakeReply::html(test::chartPage("top-paid", {30, 10, 20, 10, 40})));
    // The lookup answers in its own order, misses 40 and repeats 20.
    store.answer("/lookup", FakeReply::json(test::searchReply({20, 10, 30, 20})));

    const auto apps = service.topChart(ChartType::topPaid, Platform::iphone, "us");
    EXPECT_THAT(trackIds(apps), ElementsAre(30, 10, 20, 10));
    EXPECT_THAT(paths(store), ElementsAre("/us/iphone/charts/36", "/lookup"));
    EXPECT_EQ(store.requests()[1].query, "id=30,10,20,10,40&country=us");
}

TEST_F(ChartsServiceTest, LongChartLooksUpInRequestsOfOneHundred)
{
    const Ids ids = test::idRange(1000, 180);
    store.answer("/us/mac/charts/36", FakeReply::html(test::chartPage("top-free", ids)));
    store.answerInTurn("/lookup", {FakeReply::json(test::searchReply(test::idRange(1000, 100))),
                                   FakeReply::json(test::searchReply(test::idRange(1100, 80)))});
    EXPECT_EQ(trackIds(service.topChart(ChartType::topFree, Platform::mac, "us")), ids);
    EXPECT_THAT(paths(store), ElementsAre("/us/mac/charts/36", "/lookup", "/lookup"));
}

TEST_F(ChartsServiceTest, FallsBackToTheFeedWhenThePageGivesNothing)
{
    KORVANE_REAL_FIXTURE(feed, "rss-topfree-ios-us.json");
    const Ids feedIds = {6448311069, 6477489729, 6473753684, 422689480, 1558240027};

    const std::vector<std::pair<std::string, FakeReply>> pages = {
        {"page missing", FakeReply::withStatus(404)},
        {"segment without ids", FakeReply::html(test::chartPageWithSegments(R"({"chart":"top-free","shelves":[]})"))},
    };
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        store.clearRequests();
        store.answer("/us/iphone/charts/36", page);
        store.answer("/us/rss/topfreeapplications/limit=100/json", FakeReply::json(feed));
        store.answer("/lookup", FakeReply::json(test::searchReply({422689480, 6448311069, 6473753684})));

        const auto apps = service.topChart(ChartType::topFree, Platform::iphone, "us");
        EXPECT_THAT(trackIds(apps), ElementsAre(6448311069, 6473753684, 422689480));
        EXPECT_THAT(paths(store),
                    ElementsAre("/us/iphone/charts/36", "/us/rss/topfreeapplications/limit=100/json", "/lookup"));
        const auto lookup = store.requests()[2].queryItems[0].second;
        EXPECT_TRUE(lookup.starts_with("6448311069,6477489729,6473753684,422689480,1558240027,")) << lookup;
        EXPECT_EQ(std::count(lookup.begin(), lookup.end(), ','), 9);
        const Ids decoded = ChartsService::decodeFeedIds(feed);
        ASSERT_EQ(decoded.size(), 10u);
        EXPECT_TRUE(std::equal(feedIds.begin(), feedIds.end(), decoded.begin()));
    }
}

TEST_F(ChartsServiceTest, OneBadFeedEntryIsSkipped)
{
    EXPECT_EQ(
        ChartsService::decodeFeedIds(R"({"feed":{"entry":[{"id":{"attributes":{"im:id":"11"}}},5,{"id":{}},)"
                                     R"({"id":{"attributes":{"im:id":7}}},{"id":{"attributes":{"im:id":"12"}}}]}})"),
        (Ids{11, 12}));
    EXPECT_THROW(ChartsService::decodeFeedIds(R"({"feed":{"entry":{}}})"), DecodingError);
}

TEST_F(ChartsServiceTest, FeedAddressesPerChartPlatformAndCategory)
{
    struct Row
    {
        ChartType chart;
        Platform platform;
        std::string country;
        std::optional<std::int64_t> genreId;
        std::vector<std::string> paths;
    };

    const std::vector<Row> rows = {
        {ChartType::topGrossing,
         Platform::ipad,
         "gb",
         6014,
         {"/gb/rss/topgrossingipadapplications/genre=6014/limit=100/json", "/lookup"}},
        {ChartType::topGrossing,
         Platform::iphone,
         "us",
         std::nullopt,
         {"/us/rss/topgrossingapplications/limit=100/json", "/lookup"}},
        {ChartType::topFree,
         Platform::mac,
         "de",
         std::nullopt,
         {"/de/mac/charts/36", "/de/rss/topfreemacapps/limit=200/json", "/lookup"}},
        {ChartType::topPaid,
         Platform::ipad,
         "fr",
         6016,
         {"/fr/ipad/charts/6016", "/fr/rss/toppaidipadapplications/genre=6016/limit=100/json", "/lookup"}},
    };
    store.answerPrefix("/", FakeReply::json(feedReply({"5", "6"})));
    store.answerPrefix("/lookup", FakeReply::json(test::searchReply({6, 5})));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.paths.front());
        store.clearRequests();
        EXPECT_THAT(trackIds(service.topChart(row.chart, row.platform, row.country, row.genreId)), ElementsAre(5, 6));
        EXPECT_EQ(paths(store), row.paths);
    }
}

TEST_F(ChartsServiceTest, MacChartsWithoutAFeedAreNotAvailable)
{
    store.answerPrefix("/", FakeReply::withStatus(404));
    for (const auto chart : {ChartType::topPaid, ChartType::topGrossing}) {
        store.clearRequests();
        try {
            service.topChart(chart, Platform::mac, "us");
            ADD_FAILURE() << "no error for " << rawValue(chart);
        } catch (const ITunesError& error) {
            EXPECT_EQ(error.kind(), ITunesError::Kind::emptyFeed);
            EXPECT_EQ(error.errorDescription(), "This chart is not available.");
        }
        // Top paid asks its page first; top grossing sends nothing at all.
        EXPECT_EQ(paths(store), chart == ChartType::topPaid ? std::vector<std::string>{"/us/mac/charts/36"}
                                                            : std::vector<std::string>{});
    }
}

// The chart reading tells a chart page that failed from one that has no chart: with no feed to fall back on,
// the page's failure is the answer, never "not available"; a page that is missing or has no chart still is.
TEST_F(ChartsServiceTest, AFailedChartPageIsToldApartFromAMissingOne)
{
    struct Row
    {
        const char* name;
        FakeReply page;
        std::string error;
    };

    const std::vector<Row> rows = {
        {"server error", FakeReply::withStatus(503), "Apple's server returned an error (HTTP 503)."},
        {"unreadable page", FakeReply::html("<html>Busy</html>"), "Apple's reply could not be read."},
        {"page missing", FakeReply::withStatus(404), "This chart is not available."},
        {"page without the chart", FakeReply::html(test::chartPage("top-free", {1})), "This chart is not available."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store.answer("/us/mac/charts/36", row.page);
        try {
            service.rankedTopChart(ChartType::topPaid, Platform::mac, "us");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), row.error);
        }
        EXPECT_EQ(scraper.chartIds(ChartType::topPaid, Platform::mac, "us"), std::nullopt)
            << "the lenient reading still gives nothing";
    }
    // A feed that answers is the chart, whatever the page did.
    store.answer("/us/iphone/charts/36", FakeReply::withStatus(503));
    store.answer("/us/rss/toppaidapplications/limit=100/json", FakeReply::json(feedReply({"7"})));
    store.answer("/lookup", FakeReply::json(test::searchReply({7})));
    EXPECT_EQ(service.rankedTopChart(ChartType::topPaid, Platform::iphone, "us").at(0).app.trackId, 7);
}

// A chart page that could not be had is the reason where no feed stands in for it: never "not available".
TEST_F(ChartsServiceTest, APageFailureIsToldWhereNoFeedStandsIn)
{
    const test::ShortStoreWaits waits;
    for (const test::StoreFailure failure : test::kStoreFailures) {
        SCOPED_TRACE(test::storeFailureName(failure));
        // The Mac's top paid chart has no feed; the iPhone's top free feed answers without ids.
        store.answerPrefix("/us/mac/charts/", test::failingReply(failure));
        store.answerPrefix("/us/iphone/charts/", test::failingReply(failure));
        store.answerPrefix("/us/rss/", FakeReply::json(R"({"feed":{"author":{}}})"));
        for (const auto& [chart, platform] :
             {std::pair(ChartType::topPaid, Platform::mac), std::pair(ChartType::topFree, Platform::iphone)}) {
            std::string told;
            try {
                service.topChart(chart, platform, "us");
                ADD_FAILURE() << "no error";
            } catch (const ITunesError& error) {
                EXPECT_NE(error.kind(), ITunesError::Kind::emptyFeed) << error.what();
                told = error.what();
            } catch (const std::exception& error) {
                told = error.what();
            }
            const std::string words = test::storeFailureWords(failure);
            EXPECT_NE(told.find(words.empty() ? "could not be read" : words), std::string::npos) << told;
        }
    }
}

TEST_F(ChartsServiceTest, FeedFailuresReachTheCaller)
{
    struct Row
    {
        std::string name;
        FakeReply feed;
        std::function<void(const std::exception_ptr&)> check;
    };

    const auto emptyFeed = [](const std::exception_ptr& thrown) {
        try {
            std::rethrow_exception(thrown);
        } catch (const ITunesError& error) {
            EXPECT_EQ(error.kind(), ITunesError::Kind::emptyFeed);
        }
    };
    const auto decoding = [](const std::exception_ptr& thrown) {
        EXPECT_THROW(std::rethrow_exception(thrown), DecodingError);
    };
    const auto status = [](int code) {
        return [code](const std::exception_ptr& thrown) {
            try {
                std::rethrow_exception(thrown);
            } catch (const ITunesError& error) {
                EXPECT_EQ(error.statusCode(), code);
            }
        };
    };
    const std::vector<Row> rows = {
        {"entry absent", FakeReply::json(R"({"feed":{"author":{}}})"), emptyFeed},
        {"entry null", FakeReply::json(R"({"feed":{"entry":null}})"), emptyFeed},
        {"no id reads", FakeReply::json(feedReply({"abc", "", "12 "})), emptyFeed},
        {"only a malformed entry", FakeReply::json(R"({"feed":{"entry":[{"id":{"label":"x"}}]}})"), emptyFeed},
        {"entry not a list", FakeReply::json(R"({"feed":{"entry":{"id":{"attributes":{"im:id":"1"}}}}})"), decoding},
        {"feed missing", FakeReply::json(R"({"entry":[]})"), decoding},
        {"HTML page", FakeReply::html("<html><body>Not Found</body></html>"), decoding},
        {"empty body", FakeReply::json(""), decoding},
        {"status 404", FakeReply::withStatus(404), status(404)},
        {"status 503 after retries", FakeReply::withStatus(503), status(503)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store.clearRequests();
        store.answerPrefix("/gb/rss/", row.feed);
        std::exception_ptr thrown;
        try {
            service.topChart(ChartType::topGrossing, Platform::iphone, "gb");
        } catch (...) {
            thrown = std::current_exception();
        }
        ASSERT_TRUE(thrown);
        row.check(thrown);
        EXPECT_TRUE(store.requestsFor("/lookup").empty());
    }
}

TEST_F(ChartsServiceTest, LookupFailureReachesTheCaller)
{
    store.answer("/us/iphone/charts/36", FakeReply::html(test::chartPage("top-free", {1, 2})));
    store.answer("/lookup", FakeReply::withStatus(429));
    try {
        service.topChart(ChartType::topFree, Platform::iphone, "us");
        ADD_FAILURE() << "no error";
    } catch (const ITunesError& error) {
        EXPECT_EQ(error.statusCode(), 429);
    }
    EXPECT_THAT(paths(store), ElementsAre("/us/iphone/charts/36", "/lookup"));
}

TEST_F(ChartsServiceTest, StorefrontThatIsNotTwoLettersNeverReachesAPath)
{
    EXPECT_THROW(service.topChart(ChartType::topGrossing, Platform::iphone, "../x"), ITunesError);
    EXPECT_EQ(store.requestCount(), 0u);
}

} // namespace
} // namespace korvane
