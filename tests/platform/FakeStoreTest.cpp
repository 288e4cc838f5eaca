/*
 * Runs the loopback store that stands in for a real server and checks it with real requests sent
 * through HttpClient. Each test registers replies or none, fetches addresses built by the store,
 * then compares what the client received or what the store recorded. Replies are matched by path;
 * recorded requests keep their order, so tests index into them.
 */
#include "support/FakeStore.h"

#include "platform/HttpClient.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;

TEST(FakeStoreTest, AnswersExactPathsFirstThenTheLongestPrefixElse404)
{
    FakeStore store;
    store.answerPrefix("/api/apps/v1/catalog/", FakeReply::json("catalog"));
    // Both prefixes cover /us/apps/2, so that row shows the longer one winning; /gb/apps/1 falls
    // back to the shorter.
    store.answerPrefix("/api/apps/v1/catalog/us/apps", FakeReply::json("us apps"));
    store.answer("/api/apps/v1/catalog/us/apps/1", FakeReply::json("exact"));
    HttpClient client;

    struct Row
    {
        std::string target;
        long status;
        std::string body;
    };

    // The first target carries a query its exact answer was registered without, so a query does
    // not hinder the match.
    const std::vector<Row> rows = {
        {"/api/apps/v1/catalog/us/apps/1?l=en-US", 200, "exact"},
        {"/api/apps/v1/catalog/us/apps/2", 200, "us apps"},
        {"/api/apps/v1/catalog/gb/apps/1", 200, "catalog"},
        {"/api/apps/v1/editorial/us/editorial-items", 404, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        const auto response = client.get(store.url(row.target));
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(response.body, row.body);
    }
    ASSERT_EQ(store.requestCount(), rows.size());
    EXPECT_EQ(store.requests()[3].path, "/api/apps/v1/editorial/us/editorial-items") << "unanswered paths are recorded";
}

TEST(FakeStoreTest, RepliesInTurnAndRepeatsTheLast)
{
    FakeStore store;
    // Three replies meet four requests: the fourth gets the last one again, hence 200 twice.
    store.answerInTurn("/lookup", {FakeReply::withStatus(503), FakeReply::withStatus(500), FakeReply::json("ok")});
    HttpClient client;
    std::vector<long> statuses;
    for (int i = 0; i < 4; ++i) {
        statuses.push_back(client.get(store.url("/lookup")).status);
    }
    EXPECT_EQ(statuses, (std::vector<long>{503, 500, 200, 200}));
}

TEST(FakeStoreTest, RecordsPathsAndQueriesAsSentAndTheirItemsDecodedInOrder)
{
    FakeStore store;
    HttpClient client;
    client.get(store.url("/search?term=caf%C3%A9+au+lait&entity=software&flag"));
    client.get(store.url("/us/app/id1?id=1%2C2%2C3&country=us"));
    client.get(store.url("/a%2Fb"));

    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].query, "term=caf%C3%A9+au+lait&entity=software&flag");
    // Percent escapes are decoded but a plus stays a plus, and an item without "=" gets an empty
    // value.
    const test::HeaderList first = {{"term", "café+au+lait"}, {"entity", "software"}, {"flag", ""}};
    EXPECT_EQ(requests[0].queryItems, first);
    const test::HeaderList second = {{"id", "1,2,3"}, {"country", "us"}};
    EXPECT_EQ(requests[1].queryItems, second);
    EXPECT_EQ(requests[1].target(), "/us/app/id1?id=1%2C2%2C3&country=us");
    EXPECT_EQ(requests[2].path, "/a%2Fb");
    EXPECT_EQ(store.requestsFor("/us/app/id1").size(), 1u);

    store.clearRequests();
    EXPECT_EQ(store.requestCount(), 0u);
}

} // namespace
} // namespace korvane
