/*
 * Checks which store requests go through the process-wide HTTP cache and which bypass it. The
 * fixture installs a memory-only cache, the helpers build clients that talk to a fake store, and
 * the tests count the requests that arrive and look at their If-None-Match headers. A client must
 * be built after the install to use the cache, so the order of installShared and the helper calls
 * matters.
 */
#include "platform/HttpCache.h"
#include "services/CatalogClient.h"
#include "services/ITunesClient.h"
#include "services/StoreReplies.h"
#include "support/FakeClock.h"
#include "support/FakeRandomSource.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::FakeReply;

FakeReply cacheable(FakeReply reply, const std::string& etag)
{
    // Replaces the reply's whole header list. With max-age=600 a stored copy counts as fresh for
    // ten minutes, so a request sent within that time is the client's choice and not the result of
    // expiry.
    reply.headers = {{"ETag", etag}, {"Cache-Control", "max-age=600"}};
    return reply;
}

// Installs a memory-only shared cache for each test and removes it afterwards, so no other test
// of this executable sees one.
class SharedHttpCacheTest : public ::testing::Test
{
protected:
    // The member initializers have already run here, so `cache` is ready to install.
    SharedHttpCacheTest() { HttpCache::installShared(cache); }

    ~SharedHttpCacheTest() override { HttpCache::installShared(nullptr); }

    // The options point at the fixture's own clock and sleeper, so a client must not outlive the
    // fixture.
    std::unique_ptr<ITunesClient> itunes()
    {
        StoreHosts hosts;
        hosts.searchBase = store.baseUrl();
        ITunesClient::Options options;
        options.clock = &clock;
        options.sleeper = &sleeper;
        return std::make_unique<ITunesClient>(hosts, options);
    }

    std::unique_ptr<CatalogClient> catalog()
    {
        return std::make_unique<CatalogClient>(CatalogClient::Options{store.baseUrl(), &sleeper, &random});
    }

    static std::shared_ptr<HttpCache> memoryCache()
    {
        HttpCache::Options options;
        // A fixed time: entries never age during a test.
        options.now = [] {
            return Date::fromUnixTime(1'700'000'000);
        };
        return std::make_shared<HttpCache>(std::move(options));
    }

    std::shared_ptr<HttpCache> cache = memoryCache();
    test::FakeStore store;
    test::FakeClock clock;
    test::FakeSleeper sleeper{&clock};
    test::FakeRandomSource random{{0.0}};
};

TEST_F(SharedHttpCacheTest, SearchesAreRevalidatedOnlyByClientsBuiltAfterTheInstall)
{
    store.answer("/search", cacheable(FakeReply::json(test::searchReply({1, 2})), "\"s1\""));
    // Takes the cache away only while `before` is built; putting it back must not change that
    // client.
    HttpCache::installShared(nullptr);
    const auto before = itunes();
    HttpCache::installShared(cache);
    before->search("notes", Platform::mac, "us", 10);
    before->search("notes", Platform::mac, "us", 10);

    const auto after = itunes();
    EXPECT_EQ(after->search("notes", Platform::mac, "us", 10).size(), 2u);
    EXPECT_EQ(after->search("notes", Platform::mac, "us", 10).size(), 2u);

    const auto requests = store.requestsFor("/search");
    ASSERT_EQ(requests.size(), 4u) << "a fresh search reply is still checked with the store";
    // Requests 0 and 1 come from `before`. Request 2 is the first from `after`, which has no
    // stored copy yet, so only request 3 can carry the ETag.
    EXPECT_EQ(requests[1].header("If-None-Match"), std::nullopt);
    EXPECT_EQ(requests[2].header("If-None-Match"), std::nullopt);
    EXPECT_EQ(requests[3].header("If-None-Match"), "\"s1\"");
}

TEST_F(SharedHttpCacheTest, CatalogClientsShareAnswersButThePurchaseCheckAlwaysLoads)
{
    store.answerPrefix("/api/apps/v1/catalog/us/apps/",
                       cacheable(FakeReply::json(test::readOwnFixture("catalog/enrichment.json")), "\"e\""));
    // Each catalog() client is a temporary gone by the end of its statement, so the second answer
    // can only come from something both share.
    const auto first = catalog()->enrichment(1234, Platform::mac, "us");
    EXPECT_EQ(catalog()->enrichment(1234, Platform::mac, "us").versions.size(), first.versions.size());
    EXPECT_EQ(store.requestCount(), 1u) << "a second client is answered by the shared cache";

    store.answer("/api/apps/v1/catalog/us/apps",
                 cacheable(FakeReply::json(test::readOwnFixture("catalog/apps-purchases.json")), "\"p\""));
    const auto client = catalog();
    client->inAppPurchases({1, 2}, false, "us");
    client->inAppPurchases({1, 2}, false, "us");
    const auto checks = store.requestsFor("/api/apps/v1/catalog/us/apps");
    ASSERT_EQ(checks.size(), 2u);
    // The first reply had an ETag and was still fresh, yet the second check goes out in full and
    // without a condition.
    EXPECT_EQ(checks[1].header("If-None-Match"), std::nullopt);
}

} // namespace
} // namespace korvane
