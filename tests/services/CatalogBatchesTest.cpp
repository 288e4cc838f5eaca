/*
 * Exercises the catalog client's calls that take a list of ids: editorial stories, bundles, Mac
 * availability, in-app purchases and flags. A test scripts the fake store's replies, calls the
 * client and then compares the result with the requests the store recorded and the waits the fake
 * sleeper was asked for. Caching shows in the request count, which stays the same when a call is
 * answered from memory. Tables of failures build a new client for each row, since a cache left by
 * one row would change the count of the next.
 */
#include "models/DecodingError.h"
#include "models/StrictJson.h"
#include "platform/TransportError.h"
#include "services/CatalogClientFixture.h"
#include "services/ITunesError.h"
#include "support/NestedJson.h"

#include <gmock/gmock.h>

namespace korvane {
namespace {

using ::testing::ElementsAre;

class CatalogBatchesTest : public test::CatalogClientFixture
{
protected:
    static constexpr const char* kEditorial = "/api/apps/v1/editorial/us/editorial-items";
    static constexpr const char* kBundles = "/api/apps/v1/catalog/us/app-bundles";

    // The body is a valid answer, so the lost connection alone makes the call fail.
    static test::FakeReply dropped()
    {
        test::FakeReply reply = fixture("editorial.json");
        reply.dropConnection = true;
        return reply;
    }
};

TEST_F(CatalogBatchesTest, EditorialStoriesAreCachedPerStorefrontPlatformAndIdOrder)
{
    store.answer(kEditorial, fixture("editorial.json"));
    EXPECT_TRUE(client.editorialStories({}, Platform::mac, "us").empty());
    EXPECT_EQ(store.requestCount(), 0u);

    EXPECT_EQ(client.editorialStories({"a", "b"}, Platform::iphone, "us").size(), 2u);
    client.editorialStories({"a", "b"}, Platform::iphone, "us");
    client.editorialStories({"a", "b"}, Platform::ipad, "us");
    client.editorialStories({"b", "a"}, Platform::ipad, "us");
    // Four calls leave three requests. The repeated iPhone call comes from the cache, the iPad
    // call sends the same query again because the two platforms are cached apart, and the reversed
    // ids count as a new list.
    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_THAT(queryOf(requests[0]), ElementsAre("ids=a,b", "platform=ipad", "l=en-US"));
    EXPECT_THAT(queryOf(requests[1]), ElementsAre("ids=a,b", "platform=ipad", "l=en-US"));
    EXPECT_THAT(queryOf(requests[2]), ElementsAre("ids=b,a", "platform=ipad", "l=en-US"));

    store.answer("/api/apps/v1/editorial/gb/editorial-items", test::FakeReply::json(R"({"data":[]})"));
    EXPECT_TRUE(client.editorialStories({"a"}, Platform::mac, "gb").empty());
    EXPECT_TRUE(client.editorialStories({"a"}, Platform::mac, "gb").empty());
    EXPECT_EQ(store.requestCount(), 4u) << "an empty list that decoded is cached too";

    // The & and = inside the id have to be escaped when sent. Otherwise "b=c" would reach the
    // store as a fourth query item.
    EXPECT_FALSE(client.editorialStories({"a&b=c"}, Platform::mac, "us").empty());
    EXPECT_EQ(store.requests().back().queryItems.size(), 3u) << "an id cannot add query items";
    EXPECT_EQ(store.requests().back().queryItems[0].second, "a&b=c");
}

TEST_F(CatalogBatchesTest, EditorialStoryFailuresThrowAndAreNotCached)
{
    struct Row
    {
        const char* name;
        std::vector<test::FakeReply> replies;
        // The word failureOf returns for the expected exception.
        const char* failure;
        // Requests and waits are those of one call. Three tries have two waits between them, as
        // nothing is waited for after the last.
        std::size_t requests;
        std::size_t waits;
    };

    // A 503 and a lost connection are tried three times, while a 404 and a reply that cannot be
    // decoded end the call at once. Enrichment differs here, as it does not retry a lost
    // connection.
    const std::vector<Row> rows = {
        {"not found", {test::FakeReply::withStatus(404)}, "store", 1, 0},
        {"server errors", {test::FakeReply::withStatus(503)}, "store", 3, 2},
        {"lost connections", {dropped()}, "transport", 3, 2},
        {"undecodable", {test::FakeReply::json(R"({"data":{"id":"5"}})")}, "decoding", 1, 0},
        {"html", {test::FakeReply::html("<html></html>")}, "decoding", 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeStore fresh;
        test::FakeSleeper sleeps;
        CatalogClient local({fresh.baseUrl(), &sleeps, &random});
        // The last reply keeps answering when the list runs out, so a single 503 serves all six
        // requests of the two calls below.
        fresh.answerInTurn(kEditorial, row.replies);
        EXPECT_EQ(failureOf([&] { local.editorialStories({"x"}, Platform::mac, "us"); }), row.failure);
        EXPECT_EQ(fresh.requestCount(), row.requests);
        // Checked before the second call, which adds waits of its own.
        EXPECT_EQ(sleeps.sleeps().size(), row.waits);
        EXPECT_EQ(failureOf([&] { local.editorialStories({"x"}, Platform::mac, "us"); }), row.failure);
        EXPECT_EQ(fresh.requestCount(), 2 * row.requests) << "failures are not cached";
    }

    store.answer(kEditorial, test::FakeReply::withStatus(500));
    const CancelToken cancel;
    // The token is cancelled from inside the first wait, after the 500 has arrived and before the
    // second try would be sent.
    sleeper.setOnSleep([&cancel](auto) { cancel.cancel(); });
    EXPECT_EQ(failureOf([&] { client.editorialStories({"x"}, Platform::mac, "us", cancel); }), "cancelled");
    EXPECT_EQ(store.requestCount(), 1u) << "a cancelled wait sends nothing more";
}

TEST_F(CatalogBatchesTest, BundlesAreFetchedInChunksAndReturnedInTheCallersOrder)
{
    store.answer(kBundles, fixture("bundles.json"));
    EXPECT_TRUE(client.bundles({}, "us").empty());
    EXPECT_EQ(store.requestCount(), 0u);

    // 1100 goes in front of 1 to 118 and 1200 behind them, which makes 120 ids whose first and
    // last are the two bundles looked for at the ends of the result.
    std::vector<std::int64_t> ids = idsFrom(1, 118);
    ids.insert(ids.begin(), 1100);
    ids.push_back(1200);
    const auto bundles = client.bundles(ids, "us");
    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(requests[i].queryItems.size(), 4u);
        EXPECT_EQ(requests[i].queryItems[1], (std::pair<std::string, std::string>{"platform", "mac"}));
        EXPECT_EQ(requests[i].queryItems[2], (std::pair<std::string, std::string>{"include", "apps"}));
        EXPECT_EQ(requests[i].queryItems[3], (std::pair<std::string, std::string>{"l", "en-US"}));
    }
    // rfind with position 0 can match at the start of the text and nowhere else, so this tests a
    // prefix.
    EXPECT_EQ(requests[0].queryItems[0].second.rfind("1100,1,2,", 0), 0u);
    // 120 ids split into chunks of 50, 50 and 20, and 20 ids are joined by 19 commas.
    EXPECT_EQ(std::count(requests[2].queryItems[0].second.begin(), requests[2].queryItems[0].second.end(), ','), 19);
    ASSERT_EQ(bundles.size(), 6u) << "each chunk's answer adds its two bundles";
    EXPECT_EQ(bundles[0].id, 1100);
    EXPECT_EQ(bundles.back().id, 1200);

    EXPECT_EQ(failureOf([&] { client.bundles({1100, 1200}, "gb"); }), "store") << "gb is not answered: 404";
    store.answer("/api/apps/v1/catalog/gb/app-bundles", fixture("bundles.json"));
    EXPECT_EQ(client.bundles({1200, 1100}, "gb").size(), 2u) << "a failure is not cached";
}

TEST_F(CatalogBatchesTest, BundlesCacheIgnoresIdOrderAndKeepsTheFirstOrder)
{
    store.answer(kBundles, fixture("bundles.json"));
    const auto first = client.bundles({1100, 1200}, "us");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].id, 1100);
    // The reversed ids find the entry of the first call and get its order back, 1100 before 1200.
    // Editorial stories differ: there the order of the ids is part of what is cached.
    const auto second = client.bundles({1200, 1100}, "us");
    EXPECT_EQ(second, first);
    EXPECT_EQ(store.requestCount(), 1u);
}

TEST_F(CatalogBatchesTest, AChunkThatFailsFailsTheCallAndNothingIsCached)
{
    struct Row
    {
        const char* name;
        std::vector<test::FakeReply> replies;
        const char* failure;
        // Counts the first chunk's request as well: one that succeeds plus three tries of the
        // second chunk make 4 for the server errors.
        std::size_t requests;
        // The waits grow from 2 to 4 seconds plus a random part of up to 1.5. The fake source
        // gives the whole part first and nothing after that, hence 2 + 1.5 = 3.5 and then 4.0.
        std::vector<double> waits;
    };

    // Three chunks of 50; the failing chunk is the second, so the first one's answer is not handed back.
    const std::vector<Row> rows = {
        {"server errors",
         {fixture("bundles.json"), test::FakeReply::withStatus(503), test::FakeReply::withStatus(503),
          test::FakeReply::withStatus(503)},
         "store",
         4,
         {3.5, 4.0}},
        {"not found", {fixture("bundles.json"), test::FakeReply::withStatus(404)}, "store", 2, {}},
        {"unreadable", {fixture("bundles.json"), test::FakeReply::json(R"({"data":{"id":"1"}})")}, "decoding", 2, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeStore fresh;
        test::FakeSleeper sleeps;
        // The random source is the fixture's and is shared by the rows, so its full first part is
        // used up by the first row that waits. Another row with waits would begin at 2.0 instead
        // of 3.5 unless it had a source of its own.
        CatalogClient local({fresh.baseUrl(), &sleeps, &random});
        const std::string path = kBundles;
        fresh.answerInTurn(path, row.replies);
        EXPECT_EQ(failureOf([&] { local.bundles(idsFrom(1, 150), "us"); }), row.failure);
        EXPECT_EQ(fresh.requestCount(), row.requests) << "the chunk after the failing one is not asked";
        EXPECT_EQ(secondsOf(sleeps), row.waits);

        fresh.answer(path, fixture("bundles.json"));
        // All three chunks are asked again, including the first, which had been answered before
        // the call failed. Keeping that answer would leave two new requests instead of three.
        EXPECT_EQ(local.bundles(idsFrom(1, 150), "us").size(), 6u);
        EXPECT_EQ(fresh.requestCount(), row.requests + 3) << "the failed call cached nothing";
    }
}

TEST_F(CatalogBatchesTest, CancelledBundlesThrowAndCacheNothing)
{
    // 60 ids make two chunks. The first is answered, the second gets a 500, and the wait before
    // its retry cancels the token, which leaves two requests.
    store.answerInTurn(kBundles, {fixture("bundles.json"), test::FakeReply::withStatus(500)});
    const CancelToken cancel;
    sleeper.setOnSleep([&cancel](auto) { cancel.cancel(); });
    EXPECT_EQ(failureOf([&] { client.bundles(idsFrom(1, 60), "us", cancel); }), "cancelled");
    EXPECT_EQ(store.requestCount(), 2u);

    store.answer(kBundles, fixture("bundles.json"));
    client.bundles(idsFrom(1, 60), "us");
    // Two requests of the cancelled call and two for both chunks of the new one.
    EXPECT_EQ(store.requestCount(), 4u) << "nothing was cached";
}

TEST_F(CatalogBatchesTest, MacAvailabilityQueries)
{
    store.answer(kApps, fixture("apps-mac.json"));
    EXPECT_TRUE(client.macCompatibleIds({}, "us").empty());
    EXPECT_EQ(store.requestCount(), 0u);

    // 51 ids from 301 fill one chunk up to 350 and leave 351 alone in the second. Both chunks get
    // the same reply, and the set holds 301 once.
    EXPECT_EQ(client.macCompatibleIds(idsFrom(301, 51), "us"), (std::set<std::int64_t>{301}));
    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].query, "ids=351&platform=mac&l=en-US");
    EXPECT_EQ(requests[0].query.substr(0, 12), "ids=301,302,");
    // The same reply gives a different app here: being able to run on a Mac and having a Mac build
    // are read from separate attributes.
    EXPECT_EQ(client.idsWithMacBuild({301, 302}, "us"), (std::set<std::int64_t>{302}));

    // A chunk the store does not answer fails the call: its apps are not known to lack a Mac build.
    store.answerInTurn(kApps, {fixture("apps-mac.json"), test::FakeReply::withStatus(500)});
    EXPECT_THROW(client.idsWithMacBuild(idsFrom(1, 60), "us"), ITunesError);
    store.answerInTurn(kApps, {test::FakeReply::withStatus(404), fixture("apps-mac.json")});
    // 302 is not among the ids 1 to 60 that were asked for, so the result holds what the reply
    // names and is not narrowed to the request.
    EXPECT_EQ(client.idsWithMacBuild(idsFrom(1, 60), "us"), (std::set<std::int64_t>{302}))
        << "a chunk the catalog has none of (404) is an answer";
    store.answer(kApps,
                 test::FakeReply::json(R"({"data":[{"id":"1","attributes":{"isIOSBinaryMacOSCompatible":true}},7]})"));
    EXPECT_THROW(client.macCompatibleIds({1}, "us"), DecodingError)
        << "one element that is not an object spoils its chunk";
    // Covers the calls above, including the one that got a 500: Mac availability gives up on the
    // first failed reply.
    EXPECT_TRUE(waits().empty()) << "no retries";

    store.clearRequests();
    const CancelToken cancel;
    cancel.cancel();
    // A token cancelled beforehand gives an empty set here and no CancelledError, so a caller
    // cannot tell it from "none compatible" by the result alone.
    EXPECT_TRUE(client.macCompatibleIds({1}, "us", cancel).empty());
    EXPECT_EQ(store.requestCount(), 0u);
}

// The search page on the Mac and the deals page ask these of whatever the store sends back.
TEST_F(CatalogBatchesTest, MacAvailabilityReadsNoAnswerNestedBeyondTheBound)
{
    struct Row
    {
        const char* name;
        std::size_t levels;
        std::set<std::int64_t> compatible;
        std::set<std::int64_t> withMacBuild;
    };

    // The arrays sit inside five further levels: the root object, data, its element, attributes
    // and platformAttributes. The depth of the row within the bound has to leave room for these,
    // which is why it stays 8 below the limit.
    const std::vector<Row> rows = {
        {"within the bound", StrictJson::kMaxNesting - 8, {301}, {301}},
        {"a million levels", test::kMillionLevels, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store.answer(kApps, test::FakeReply::json(R"({"data":[{"id":"301","attributes":{)"
                                                  R"("isIOSBinaryMacOSCompatible":true,"platformAttributes":{"osx":)" +
                                                  test::nestedArrays(row.levels) + "}}}]}"));
        if (row.levels > StrictJson::kMaxNesting) {
            // Too deep to read is a reply that could not be read, not one without the app.
            EXPECT_THROW(client.macCompatibleIds({301}, "us"), DecodingError);
            EXPECT_THROW(client.idsWithMacBuild({301}, "us"), DecodingError);
            continue;
        }
        EXPECT_EQ(client.macCompatibleIds({301}, "us"), row.compatible);
        // The value under "osx" is nothing but nested arrays here, and its presence still counts
        // as a Mac build.
        EXPECT_EQ(client.idsWithMacBuild({301}, "us"), row.withMacBuild);
    }
}

TEST_F(CatalogBatchesTest, InAppPurchasesFetchEveryChunkOrFail)
{
    store.answer(kApps, fixture("apps-purchases.json"));
    EXPECT_TRUE(client.inAppPurchases({}, false, "us").empty());
    // 120 ids make three chunks that all get the same reply, and its app is counted once in the
    // result.
    const auto purchases = client.inAppPurchases(idsFrom(1, 120), false, "us");
    EXPECT_EQ(purchases.size(), 1u);
    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_TRUE(request.query.ends_with("&platform=ipad&views=top-in-app-purchasables&l=en-US")) << request.query;
    }
    EXPECT_EQ(requests[2].query.substr(0, 12), "ids=101,102,");

    struct Row
    {
        const char* name;
        std::vector<test::FakeReply> replies;
        std::size_t requests;
        std::vector<double> waits;
        // The HTTP status the call must throw with, or empty when it must succeed.
        std::optional<long> status;
    };

    // In-app purchases get four tries where stories and bundles get three, so a lasting 503 has
    // three waits: 2 + 1.5, 4 and 8 seconds. A 403 or 404 is not retried.
    const std::vector<Row> rows = {
        {"busy, then fine", {test::FakeReply::withStatus(503), fixture("apps-purchases.json")}, 1 + 1, {3.5}, {}},
        {"four server errors", {test::FakeReply::withStatus(503)}, 4, {3.5, 4.0, 8.0}, 503},
        {"not found", {test::FakeReply::withStatus(404)}, 1, {}, 404},
        {"second chunk fails", {fixture("apps-purchases.json"), test::FakeReply::withStatus(403)}, 2, {}, 403},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeStore fresh;
        test::FakeSleeper sleeps;
        // Each row has its own random source because two of them expect a first wait of 3.5
        // seconds.
        test::FakeRandomSource randomPart({1.0, 0.0});
        CatalogClient local({fresh.baseUrl(), &sleeps, &randomPart});
        fresh.answerInTurn(kApps, row.replies);
        // The 403 is meant for a second chunk, so that row needs more than 50 ids. Two ids keep
        // the others to a single chunk.
        const std::vector<std::int64_t> ids = row.status == 403 ? idsFrom(1, 60) : idsFrom(1, 2);
        try {
            EXPECT_EQ(local.inAppPurchases(ids, true, "us").size(), 1u);
            // Fails a row that returned although a status was expected. The catch below compares
            // the status for rows that threw.
            EXPECT_FALSE(row.status);
        } catch (const ITunesError& error) {
            EXPECT_EQ(error.statusCode(), row.status);
        }
        EXPECT_EQ(fresh.requestCount(), row.requests);
        std::vector<double> seconds;
        for (const auto wait : sleeps.sleeps()) {
            seconds.push_back(std::chrono::duration<double>(wait).count());
        }
        EXPECT_EQ(seconds, row.waits);
    }

    store.answer(kApps, test::FakeReply::html("<html></html>"));
    EXPECT_THROW(client.inAppPurchases({1}, true, "us"), DecodingError);
}

TEST_F(CatalogBatchesTest, FlagsRequestIsExactAndCachedPerCatalogPlatform)
{
    store.answer("/api/apps/v1/catalog/gb/apps", fixture("apps-flags.json"));
    EXPECT_TRUE(client.flags({}, true, "gb").empty());
    EXPECT_EQ(store.requestCount(), 0u);

    // The reply to this request for 1 and 2 holds other apps too, and these are cached for the
    // iPad catalog. That is what the later ipad call for 101 relies on.
    client.flags({1, 2}, false, "gb");
    ASSERT_EQ(store.requestCount(), 1u);
    EXPECT_EQ(store.requests()[0].path, "/api/apps/v1/catalog/gb/apps");
    EXPECT_EQ(store.requests()[0].query, "ids=1,2&platform=ipad&views=top-in-app-purchasables&l=en-US");

    const auto mac = client.flags({101}, true, "gb");
    EXPECT_EQ(mac.size(), 3u) << "every app of the answer comes back and is cached";
    EXPECT_EQ(client.flags({101}, false, "gb").size(), 1u);
    EXPECT_EQ(store.requestCount(), 2u) << "101 came with the first answer for ipad";
    // All three ids came with the Mac reply to the request for 101 alone, so this needs no request
    // and equals that result.
    EXPECT_EQ(client.flags({101, 102, 103}, true, "gb"), mac);
    EXPECT_EQ(store.requestCount(), 2u);

    client.flags({5, 101}, true, "gb");
    EXPECT_EQ(store.requestCount(), 3u) << "an app the answer left out is asked again";
    // 101 is cached and stays out of the query, so 5 is the one id sent.
    EXPECT_EQ(store.requests().back().query.substr(0, 6), "ids=5&");

    const auto sixty = idsFrom(1000, 60);
    // The ids run from 1000 to 1059. The one request ends at 1049, and 1050 to 1059 are not asked
    // for in this call.
    client.flags(sixty, true, "gb");
    const std::string query = store.requests().back().query;
    EXPECT_EQ(query.substr(0, 14), "ids=1000,1001,");
    EXPECT_NE(query.find(",1049&"), std::string::npos) << "only the first 50 missing ids are asked";
}

TEST_F(CatalogBatchesTest, FlagsFailuresKeepTheCachedPart)
{
    struct Row
    {
        const char* name;
        std::vector<test::FakeReply> replies;
        std::size_t requests;
        std::size_t waits;
        // The number of apps returned: 3 when the reply arrives in the end, 1 when the primed app
        // is all there is. It is not compared for a row that throws.
        std::size_t results;
        std::optional<long> status;
    };

    // Flags get four tries. Lasting 429s and an unreadable reply fall back to the cached part
    // without an exception, but a 404 is thrown even though 101 is cached.
    const std::vector<Row> rows = {
        {"three busy answers then fine",
         {test::FakeReply::withStatus(503), test::FakeReply::withStatus(503), test::FakeReply::withStatus(503),
          fixture("apps-flags.json")},
         4,
         3,
         3,
         {}},
        {"four busy answers", {test::FakeReply::withStatus(429)}, 4, 3, 1, {}},
        {"unreadable", {test::FakeReply::json(R"({"data":[{"attributes":{}}]})")}, 1, 0, 1, {}},
        {"not found", {test::FakeReply::withStatus(404)}, 1, 0, 0, 404},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store.clearRequests();
        test::FakeSleeper sleeps;
        CatalogClient local({store.baseUrl(), &sleeps, &random});
        store.answer(kApps, test::FakeReply::json(R"({"data":[{"id":"101"}]})"));
        // Puts 101 into the new client's Mac cache, so the call under test has 102 and 103 left to
        // ask for. The recorded requests are cleared afterwards so that the row counts that call
        // alone.
        const AppFlags primed = local.flags({101}, true, "us").at(101);
        store.clearRequests();
        store.answerInTurn(kApps, row.replies);
        try {
            const auto result = local.flags({101, 102, 103}, true, "us");
            EXPECT_EQ(result.size(), row.results);
            if (row.results == 1) {
                EXPECT_EQ(result.at(101), primed) << "the cached part only";
            }
            EXPECT_FALSE(row.status);
        } catch (const ITunesError& error) {
            EXPECT_EQ(error.statusCode(), row.status);
        }
        EXPECT_EQ(store.requestCount(), row.requests);
        EXPECT_EQ(sleeps.sleeps().size(), row.waits);
    }

    // The checked reading tells the failures that the lenient one answers with the cached part.
    const std::vector<std::pair<const char*, test::FakeReply>> failures = {
        {"busy answers", test::FakeReply::withStatus(503)},
        {"unreadable", test::FakeReply::html("<html>Busy</html>")},
    };
    for (const auto& [name, reply] : failures) {
        SCOPED_TRACE(name);
        test::FakeSleeper sleeps;
        CatalogClient local({store.baseUrl(), &sleeps, &random});
        store.answer(kApps, reply);
        EXPECT_EQ(local.flags({101}, true, "us").size(), 0u);
        // The lenient call before this one must not have cached its empty result, or there would
        // be no failure left to throw. Both the status error and the decoding error are caught
        // through std::runtime_error.
        EXPECT_THROW(local.checkedFlags({101}, true, "us"), std::runtime_error);
    }
}

} // namespace
} // namespace korvane
