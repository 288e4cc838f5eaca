/*
 * Drives an `ITunesClient` against a local fake store and checks the requests it sends, how it
 * paces and repeats them, and what it makes of the replies. A test sets the replies for a path,
 * calls the client, then reads the requests the store saw and the waits the sleeper noted. Time
 * comes from a fake clock, so waits of many seconds can be checked exactly. The client remembers
 * when it sent its requests, so earlier calls in a test count towards the limit met by later ones.
 * The last test covers the `chunked()` helper on its own.
 */
#include "services/ITunesClient.h"

#include "models/DecodingError.h"
#include "platform/TransportError.h"
#include "services/Chunked.h"
#include "services/ITunesError.h"
#include "services/StoreReplies.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps order and repeats, so a comparison also shows how the replies were joined.
std::vector<std::int64_t> lookedUpIds(const std::vector<ITunesApp>& apps)
{
    std::vector<std::int64_t> ids;
    for (const auto& app : apps) {
        ids.push_back(app.trackId);
    }
    return ids;
}

// A list of n ids joined by commas has n - 1 of them, so 99 commas stand for a chunk of 100.
std::size_t commaCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
}

// Returns a copy of the expected error so that its fields can be checked. An exception of another
// type passes through and fails the test. The `logic_error` is thrown outside the `try`, so it
// can't be taken for the expected error.
template <typename Error>
Error thrownBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    throw std::logic_error("the call did not throw the expected error");
}

// Members are built in the order declared, and the client's initializer reads the store's address
// and takes pointers to the clock and sleeper. The client therefore has to stay last, which also
// means it is destroyed first.
class ITunesClientTest : public ::testing::Test
{
protected:
    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.searchBase = store.baseUrl();
        return hosts;
    }

    ITunesClient::Options options()
    {
        ITunesClient::Options options;
        options.clock = &clock;
        options.sleeper = &sleeper;
        return options;
    }

    FakeStore store;
    test::FakeClock clock;
    // Works on the same clock as the client, so waits and request times share one timeline.
    test::FakeSleeper sleeper{&clock};
    ITunesClient client{hosts(), options()};
};

// Compares the raw query string, which pins the order of the items, the commas left unescaped and
// the limit. A plain lookup carries no limit, while the bundle id and developer lookups ask for
// 200.
TEST_F(ITunesClientTest, SendsEachOperationsQueryItemsInOrder)
{
    struct Row
    {
        std::string name;
        std::function<void(ITunesClient&)> call;
        std::string path;
        std::string query;
    };

    const std::vector<Row> rows = {
        {"search iphone", [](ITunesClient& c) { c.search("notes", Platform::iphone, "us", 200); }, "/search",
         "term=notes&entity=software&country=us&limit=200"},
        {"search mac", [](ITunesClient& c) { c.search("pdf", Platform::mac, "de", 25); }, "/search",
         "term=pdf&entity=macSoftware&country=de&limit=25"},
        {"search ipad", [](ITunesClient& c) { c.search("x", Platform::ipad, "gb", 50); }, "/search",
         "term=x&entity=iPadSoftware&country=gb&limit=50"},
        {"lookup",
         [](ITunesClient& c) {
             c.lookup({1, 22, 333}, "fr");
         },
         "/lookup", "id=1,22,333&country=fr"},
        {"bundle ids",
         [](ITunesClient& c) {
             c.lookupBundleIds({"com.a.b", "org.c"}, "us");
         },
         "/lookup", "bundleId=com.a.b,org.c&country=us&limit=200"},
        {"developer", [](ITunesClient& c) { c.developerApps(284417353, "software", "jp"); }, "/lookup",
         "id=284417353&entity=software&country=jp&limit=200"},
    };
    // Empty results are enough, since only the requests are checked.
    store.answer("/search", FakeReply::json(test::searchReply({})));
    store.answer("/lookup", FakeReply::json(test::searchReply({})));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the previous row's request, so that exactly one is left to check.
        store.clearRequests();
        row.call(client);
        const auto requests = store.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, row.path);
        EXPECT_EQ(requests[0].query, row.query);
    }
}

// Characters with a meaning in a query must arrive as part of the term. A bare "+", for one, is
// commonly read as a space, so "C++" has to travel as "C%2B%2B".
TEST_F(ITunesClientTest, SearchesTheTermExactlyAsTyped)
{
    struct Row
    {
        std::string term;
        std::string encoded;
    };

    const std::vector<Row> rows = {{"C++", "C%2B%2B"},
                                   {"tom & jerry=1", "tom%20%26%20jerry%3D1"},
                                   {"a#b?c/d", "a%23b%3Fc%2Fd"},
                                   {"caf\xC3\xA9", "caf%C3%A9"},
                                   {"100%", "100%25"}};
    store.answer("/search", FakeReply::json(test::searchReply({})));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.term);
        store.clearRequests();
        client.search(row.term, Platform::iphone, "us", 10);
        const auto request = store.requests().at(0);
        EXPECT_EQ(request.query, "term=" + row.encoded + "&entity=software&country=us&limit=10");
        // An unescaped "&" in "tom & jerry=1" would split the term and make a fifth item.
        ASSERT_EQ(request.queryItems.size(), 4u) << "the term added query items";
        // The query items are decoded by the store, so this checks the round trip back to what was
        // typed.
        EXPECT_EQ(request.queryItems[0].second, row.term);
    }
}

TEST_F(ITunesClientTest, LooksUpLongListsInChunksOfOneHundredInOrder)
{
    // The ids in the replies have nothing to do with those asked for, so the result shows only how
    // the three replies are joined.
    store.answerInTurn("/lookup", {FakeReply::json(test::searchReply({5, 6})), FakeReply::json(test::searchReply({7})),
                                   FakeReply::json(test::searchReply({8, 5}))});
    const auto apps = client.lookup(test::idRange(1, 250), "us");

    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 3u);
    // 250 ids make chunks of 100, 100 and 50, which is 99, 99 and 49 commas.
    EXPECT_EQ(commaCount(requests[0].queryItems[0].second), 99u);
    EXPECT_EQ(commaCount(requests[1].queryItems[0].second), 99u);
    EXPECT_EQ(commaCount(requests[2].queryItems[0].second), 49u);
    EXPECT_TRUE(requests[0].queryItems[0].second.starts_with("1,2,"));
    EXPECT_TRUE(requests[1].queryItems[0].second.starts_with("101,"));
    EXPECT_TRUE(requests[2].queryItems[0].second.ends_with(",250"));
    // Results are concatenated as they come: nothing merged, repeats kept.
    EXPECT_THAT(lookedUpIds(apps), ElementsAre(5, 6, 7, 8, 5));
}

TEST_F(ITunesClientTest, LooksUpBundleIdsInChunksWithTheLimitOnEach)
{
    std::vector<std::string> bundleIds;
    // One more than a full chunk, so the second request carries only the last id,
    // `com.example.app100`.
    for (int i = 0; i < 101; ++i) {
        bundleIds.push_back("com.example.app" + std::to_string(i));
    }
    store.answer("/lookup", FakeReply::json(test::searchReply({1})));
    // Both chunks get the same reply with one app, and the repeat is kept.
    EXPECT_EQ(client.lookupBundleIds(bundleIds, "us").size(), 2u);
    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(commaCount(requests[0].queryItems[0].second), 99u);
    EXPECT_EQ(requests[1].query, "bundleId=com.example.app100&country=us&limit=200");
    EXPECT_EQ(requests[0].queryItems.back(), (std::pair<std::string, std::string>("limit", "200")));
}

TEST_F(ITunesClientTest, EmptyListsSendNothingAndLeaveTheWindowAlone)
{
    EXPECT_THAT(client.lookup({}, "us"), IsEmpty());
    EXPECT_THAT(client.lookupBundleIds({}, "us"), IsEmpty());
    EXPECT_EQ(store.requestCount(), 0u);
    store.answer("/lookup", FakeReply::json(test::searchReply({})));
    // Uses up the whole allowance after the two empty calls. Had either of them counted as a
    // request, the last lookup here would have to wait.
    for (int i = 0; i < ITunesClient::maxRequestsPerMinute; ++i) {
        client.lookup({1}, "us");
    }
    EXPECT_THAT(sleeper.sleeps(), IsEmpty());
}

// 150 ids make two requests. The first succeeds, but the 404 on the second ends the call with an
// error, and the caller gets no partial list. A 404 is not tried again, so the count stays at two.
TEST_F(ITunesClientTest, FailedChunkDiscardsEarlierResults)
{
    store.answerInTurn("/lookup", {FakeReply::json(test::searchReply({1})), FakeReply::withStatus(404, "not here")});
    const auto error = thrownBy<ITunesError>([&] { client.lookup(test::idRange(1, 150), "us"); });
    EXPECT_EQ(error.statusCode(), 404);
    EXPECT_EQ(store.requestCount(), 2u);
}

TEST_F(ITunesClientTest, SixteenthRequestInAMinuteWaitsForTheEarliestToAge)
{
    store.answer("/lookup", FakeReply::json(test::searchReply({})));
    // Sends at 0, 1, 2 and so on up to 14 s, and leaves the clock at 15 s. The limit of 15 is
    // reached but not passed, so nothing waits yet.
    for (int i = 0; i < 15; ++i) {
        client.lookup({1}, "us");
        clock.advance(1s);
    }
    EXPECT_THAT(sleeper.sleeps(), IsEmpty());
    // Now 15 s after the first stamp: it leaves the window 60.5 s after it was taken.
    client.lookup({1}, "us");
    // The earliest stamp was taken at 0 s, so the wait is 60.5 - 15 = 45.5 s.
    EXPECT_THAT(sleeper.sleeps(), ElementsAre(45500ms));
    // The request that had to wait is sent afterwards, not dropped.
    EXPECT_EQ(store.requestCount(), 16u);
}

TEST_F(ITunesClientTest, StampExactlyOneMinuteOldStillCounts)
{
    store.answer("/lookup", FakeReply::json(test::searchReply({})));
    for (int i = 0; i < 15; ++i) {
        client.lookup({1}, "us");
    }
    // All 15 stamps are now exactly 60 s old. If that age no longer counted, the next lookup would
    // go out without a wait.
    clock.advance(60s);
    client.lookup({1}, "us");
    // The first wait would be 0.5 s anyway; the stamps all age out after it.
    EXPECT_THAT(sleeper.sleeps(), ElementsAre(500ms));

    // Now even the stamp of the request that waited is more than a minute old, so the 14 lookups
    // below find room.
    clock.advance(61s);
    for (int i = 0; i < 14; ++i) {
        client.lookup({1}, "us");
    }
    // The list of sleeps runs on through the test, so the same single entry means no new wait.
    EXPECT_THAT(sleeper.sleeps(), ElementsAre(500ms));
}

// A server error gets three attempts with waits of 1.5 s and 3 s between them, and none after the
// last. Statuses in the 400 range, 429 among them, end the call after one request.
TEST_F(ITunesClientTest, RetriesServerErrorsOnlyWithGrowingWaits)
{
    struct Row
    {
        int status;
        std::size_t requests;
        std::vector<std::chrono::nanoseconds> sleeps;
    };

    const std::vector<Row> rows = {{503, 3, {1500ms, 3000ms}},
                                   {500, 3, {1500ms, 3000ms}},
                                   {502, 3, {1500ms, 3000ms}},
                                   {429, 1, {}},
                                   {404, 1, {}},
                                   {403, 1, {}},
                                   {400, 1, {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        // Each row gets its own store, clock, sleeper and client, so neither request counts nor
        // waits carry over from the row before.
        FakeStore local;
        test::FakeClock localClock;
        test::FakeSleeper localSleeper(&localClock);
        StoreHosts localHosts;
        localHosts.searchBase = local.baseUrl();
        ITunesClient fresh(localHosts, {&localClock, &localSleeper});
        local.answer("/search", FakeReply::withStatus(row.status, "{}"));

        const auto error = thrownBy<ITunesError>([&] { fresh.search("x", Platform::mac, "us", 1); });
        EXPECT_EQ(error.kind(), ITunesError::Kind::httpStatus);
        EXPECT_EQ(error.statusCode(), row.status);
        EXPECT_EQ(error.errorDescription(),
                  "Apple's server returned an error (HTTP " + std::to_string(row.status) + ").");
        EXPECT_EQ(local.requestCount(), row.requests);
        EXPECT_EQ(localSleeper.sleeps(), row.sleeps);
    }
}

// A server error and a lost connection draw on the same three attempts: the second wait is 3 s
// although the second failure is of another kind.
TEST_F(ITunesClientTest, RecoversFromAPassingFailure)
{
    // Ids that must not turn up in the result, because the connection drops before this reply is
    // complete.
    auto dropped = FakeReply::json(test::searchReply({9, 9, 9}));
    dropped.dropConnection = true;
    store.answerInTurn("/lookup", {FakeReply::withStatus(503), dropped, FakeReply::json(test::searchReply({42}))});
    EXPECT_THAT(lookedUpIds(client.lookup({42}, "us")), ElementsAre(42));
    EXPECT_EQ(store.requestCount(), 3u);
    EXPECT_THAT(sleeper.sleeps(), ElementsAre(1500ms, 3000ms));
}

TEST_F(ITunesClientTest, ThrowsTheThirdTransportErrorAfterThreeAttempts)
{
    auto dropped = FakeReply::json(test::searchReply({1}));
    dropped.dropConnection = true;
    store.answer("/lookup", dropped);
    // A lost connection reaches the caller as a `TransportError`, not wrapped in an `ITunesError`.
    const auto error = thrownBy<TransportError>([&] { client.lookup({1}, "us"); });
    EXPECT_EQ(error.code(), TransportErrorCode::connectionLost);
    EXPECT_EQ(store.requestCount(), 3u);
    EXPECT_THAT(sleeper.sleeps(), ElementsAre(1500ms, 3000ms));
}

// The three blocks share one client and store, so requests and waits add up from block to block.
TEST_F(ITunesClientTest, CancellationEndsTheCallWithoutRetry)
{
    store.answer("/lookup", FakeReply::withStatus(503));
    {
        SCOPED_TRACE("during a retry wait");
        CancelToken cancel;
        // Cancels from inside the first retry wait, so the second attempt is never sent.
        sleeper.setOnSleep([&](auto) { cancel.cancel(); });
        EXPECT_THROW(client.lookup({1}, "us", cancel), CancelledError);
        EXPECT_EQ(store.requestCount(), 1u);
    }
    {
        SCOPED_TRACE("during a wait for the window");
        store.answer("/lookup", FakeReply::json(test::searchReply({})));
        // The hook holds a reference to the token of the block above, which no longer exists, so
        // it must be replaced before anything sleeps again.
        sleeper.setOnSleep({});
        // With the one request of the first block these 14 make 15, which fills the window. The
        // next lookup has to wait and is cancelled there, so the count stays at 15.
        for (int i = 0; i < 14; ++i) {
            client.lookup({1}, "us");
        }
        CancelToken cancel;
        sleeper.setOnSleep([&](auto) { cancel.cancel(); });
        EXPECT_THROW(client.lookup({1}, "us", cancel), CancelledError);
        EXPECT_EQ(store.requestCount(), 15u);
    }
    {
        SCOPED_TRACE("before the request");
        // Lets every stamp age out, so that no wait for the window comes before the check of the
        // token.
        clock.advance(120s);
        sleeper.setOnSleep({});
        const auto before = sleeper.sleeps().size();
        CancelToken cancel;
        cancel.cancel();
        // A token cancelled beforehand gives a `TransportError` with the code `cancelled`, unlike
        // the `CancelledError` thrown from the two waits above.
        const auto error = thrownBy<TransportError>([&] { client.lookup({1}, "us", cancel); });
        EXPECT_EQ(error.code(), TransportErrorCode::cancelled);
        EXPECT_EQ(sleeper.sleeps().size(), before);
    }
}

TEST_F(ITunesClientTest, DecodesRepliesLenientlyButRejectsNonJson)
{
    struct Row
    {
        std::string body;
        // The ids expected from the reply, or nothing where the body must be refused with a
        // `DecodingError`. An empty list is a valid result and differs from no value.
        std::optional<std::vector<std::int64_t>> ids;
    };

    // Entries without a usable `trackId` are skipped one by one: of the four in the third row, the
    // one with no id and the one with "x" go, leaving 1 and 3. A missing `results` counts as
    // empty, but an empty, HTML or cut-off body is an error.
    const std::vector<Row> rows = {
        {R"({"resultCount":0,"results":[]})", std::vector<std::int64_t>{}},
        {"{}", std::vector<std::int64_t>{}},
        {R"({"results":[{"trackId":1,"trackName":"A"},{"trackName":"no id"},{"trackId":"x"},{"trackId":3,"trackName":"C"}]})",
         std::vector<std::int64_t>{1, 3}},
        {"", std::nullopt},
        {"<html><body>Service unavailable</body></html>", std::nullopt},
        {R"({"resultCount":1,"results":[{"trackId":1,)", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        store.clearRequests();
        store.answer("/lookup", FakeReply::json(row.body));
        if (row.ids) {
            EXPECT_EQ(lookedUpIds(client.lookup({1}, "us")), *row.ids);
        } else {
            EXPECT_THROW(client.lookup({1}, "us"), DecodingError);
        }
        EXPECT_EQ(store.requestCount(), 1u) << "a reply that does not decode is not asked for again";
    }
}

// The same lookup made twice goes out twice, so any reuse of replies has to happen outside this
// client.
TEST_F(ITunesClientTest, KeepsNoRepliesOfItsOwn)
{
    store.answer("/lookup", FakeReply::json(test::searchReply({1})));
    client.lookup({1}, "us");
    client.lookup({1}, "us");
    EXPECT_EQ(store.requestCount(), 2u);
}

TEST_F(ITunesClientTest, DecodesRecordedReplies)
{
    // The macro declares its first argument as a variable, which is passed on below as the text of
    // the reply.
    KORVANE_REAL_FIXTURE(search, "search-ios-us.json");
    KORVANE_REAL_FIXTURE(mac, "lookup-mac-us.json");
    KORVANE_REAL_FIXTURE(empty, "lookup-empty.json");

    store.answer("/search", FakeReply::json(search));
    const auto found = client.search("minecraft", Platform::iphone, "us", 3);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].trackId, 479516143);
    EXPECT_EQ(found[0].trackName, "Minecraft: Play with Friends!");
    EXPECT_EQ(found[0].price, 6.99);

    store.answer("/lookup", FakeReply::json(mac));
    const auto slack = client.lookup({803453959}, "us");
    ASSERT_EQ(slack.size(), 1u);
    EXPECT_EQ(slack[0].kind, "mac-software");
    // A free app decodes to a price of 0.0, which is distinct from having no price.
    EXPECT_EQ(slack[0].price, 0.0);

    store.answer("/lookup", FakeReply::json(empty));
    EXPECT_THAT(client.lookup({1}, "us"), IsEmpty());
}

// The last chunk takes what is left over, so three items cut by two give {1, 2} and {3}, and a
// size beyond the list gives one chunk.
TEST(ChunkedTest, CutsListsIntoConsecutiveChunks)
{
    using Chunks = std::vector<std::vector<int>>;
    EXPECT_EQ(chunked(std::vector<int>{1, 2, 3}, 2), (Chunks{{1, 2}, {3}}));
    EXPECT_EQ(chunked(std::vector<int>{1, 2, 3, 4}, 2), (Chunks{{1, 2}, {3, 4}}));
    // A size of zero or less means no cutting: the whole list comes back as one chunk.
    EXPECT_EQ(chunked(std::vector<int>{1, 2, 3}, 0), (Chunks{{1, 2, 3}}));
    EXPECT_EQ(chunked(std::vector<int>{1, 2, 3}, -4), (Chunks{{1, 2, 3}}));
    // No cutting applies to an empty list too and yields one empty chunk, whereas a positive size
    // yields no chunk at all.
    EXPECT_EQ(chunked(std::vector<int>{}, 0), (Chunks{{}}));
    EXPECT_EQ(chunked(std::vector<int>{}, 2), Chunks{});
    EXPECT_EQ(chunked(std::vector<int>{1, 2, 3}, 5), (Chunks{{1, 2, 3}}));
}

} // namespace
} // namespace korvane
