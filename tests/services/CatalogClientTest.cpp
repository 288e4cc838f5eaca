/*
 * Exercises the catalog client's calls for a single app, enrichment and review pages, along with
 * the check of storefront codes and the choice of the host. The fake store answers with scripted
 * replies and records what was asked, so tests compare exact paths and queries and read caching
 * and retries from the number of requests. Enrichment is cached after a successful decode, whereas
 * review pages are fetched anew on every call.
 */
#include "models/DecodingError.h"
#include "platform/TransportError.h"
#include "services/CatalogClientFixture.h"
#include "services/ITunesError.h"
#include "support/TempXdg.h"

#include <cstdlib>
#include <gmock/gmock.h>

namespace korvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Adds nothing to the fixture. The name gives these tests a suite of their own.
class CatalogClientTest : public test::CatalogClientFixture
{};

TEST_F(CatalogClientTest, EnrichmentRequestIsExactAndCachedPerAppStorefrontAndPlatform)
{
    // One reply for the whole path prefix, so both storefronts below are answered alike.
    store.answerPrefix("/api/apps/v1/catalog/", fixture("enrichment.json"));

    const AppEnrichment first = client.enrichment(1234, Platform::mac, "us");
    EXPECT_EQ(first.versions.size(), 3u);
    ASSERT_EQ(store.requestCount(), 1u);
    const auto request = store.requests()[0];
    EXPECT_EQ(request.path, "/api/apps/v1/catalog/us/apps/1234");
    // Compares the decoded items in order, so the brackets of limit[reviews] appear unescaped.
    EXPECT_THAT(queryOf(request),
                ElementsAre("platform=mac", "extend=versionHistory",
                            "include=reviews,top-in-apps,related-editorial-items", "limit[reviews]=10", "l=en-US"));
    EXPECT_EQ(request.header("User-Agent"), CatalogClient::userAgent);

    EXPECT_EQ(client.enrichment(1234, Platform::mac, "us"), first);
    EXPECT_EQ(store.requestCount(), 1u) << "a cached enrichment costs no request";

    client.enrichment(1234, Platform::iphone, "us");
    client.enrichment(1234, Platform::ipad, "us");
    client.enrichment(1234, Platform::ipad, "us");
    client.enrichment(1234, Platform::mac, "gb");
    // Four more calls add three requests, because the second iPad call is answered from the cache.
    const auto all = store.requests();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].queryItems[0].second, "ipad");
    EXPECT_EQ(all[2].queryItems[0].second, "ipad") << "iPhone and iPad ask the same catalog, cached apart";
    EXPECT_EQ(all[3].path, "/api/apps/v1/catalog/gb/apps/1234");
}

TEST_F(CatalogClientTest, EnrichmentAndReviewsRetryOnlyBusyAndServerStatuses)
{
    struct Row
    {
        const char* name;
        // Statuses answered in turn. 200 stands for the fixture that suits the call.
        std::vector<int> statuses;
        std::size_t requests;
        std::vector<double> waits;
        std::optional<long> error;
    };

    // Three tries at most, so three 429s have two waits between them: 2 + 1.5 and 4 + 0 seconds.
    // The third failure is thrown without another wait.
    const std::vector<Row> rows = {
        {"not found ends at once", {404}, 1, {}, 404},
        {"three busy answers", {429, 429, 429}, 3, {3.5, 4.0}, 429},
        {"server error then success", {503, 200}, 2, {3.5}, std::nullopt},
        {"forbidden ends at once", {403}, 1, {}, 403},
    };
    for (const auto& row : rows) {
        // Enrichment and reviews must keep the same retry rule, so every row runs for both. Each
        // run has its own random source, which makes its first wait 3.5 seconds again.
        for (const bool reviews : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (reviews ? " (reviews)" : " (enrichment)"));
            test::FakeStore fresh;
            test::FakeSleeper sleeps;
            test::FakeRandomSource randomPart({1.0, 0.0});
            CatalogClient local({fresh.baseUrl(), &sleeps, &randomPart});
            std::vector<test::FakeReply> replies;
            for (const int status : row.statuses) {
                replies.push_back(status == 200 ? fixture(reviews ? "reviews-page.json" : "enrichment.json")
                                                : test::FakeReply::withStatus(status));
            }
            fresh.answerInTurn(reviews ? "/api/apps/v1/catalog/us/apps/1/reviews" : "/api/apps/v1/catalog/us/apps/1",
                               replies);
            try {
                if (reviews) {
                    EXPECT_EQ(local.reviews(1, Platform::mac, "us", 0, 20).reviews.size(), 3u);
                } else {
                    EXPECT_EQ(local.enrichment(1, Platform::mac, "us").versions.size(), 3u);
                }
                EXPECT_FALSE(row.error) << "expected a failure";
            } catch (const ITunesError& error) {
                EXPECT_EQ(error.kind(), ITunesError::Kind::httpStatus);
                EXPECT_EQ(error.statusCode(), row.error);
                EXPECT_EQ(error.what(), "Apple's server returned an error (HTTP " + std::to_string(*row.error) + ").");
            }
            EXPECT_EQ(fresh.requestCount(), row.requests);
            std::vector<double> seconds;
            for (const auto wait : sleeps.sleeps()) {
                seconds.push_back(std::chrono::duration<double>(wait).count());
            }
            EXPECT_EQ(seconds, row.waits);
            for (const auto& range : randomPart.ranges()) {
                // Each wait draws its random part from 0 to 1.5 seconds. The fake source's 1.0
                // stands for the whole of that range.
                EXPECT_EQ(range, (std::pair<double, double>{0.0, 1.5}));
            }
        }
    }
}

TEST_F(CatalogClientTest, FailedOrUnreadableEnrichmentIsNotCached)
{
    // Five replies for five requests: a 404, three unreadable bodies and a good one. The second
    // good call below must come from the cache.
    store.answerInTurn("/api/apps/v1/catalog/us/apps/1",
                       {test::FakeReply::withStatus(404), test::FakeReply::html("<html>Sorry</html>"),
                        test::FakeReply::json(""), test::FakeReply::json(R"({"data":[)"), fixture("enrichment.json")});
    EXPECT_THROW(client.enrichment(1, Platform::mac, "us"), ITunesError);
    // The names are labels for a failure message and follow the order of the replies above.
    for (const char* unreadable : {"an HTML page", "an empty body", "cut-off JSON"}) {
        try {
            client.enrichment(1, Platform::mac, "us");
            ADD_FAILURE() << unreadable << " passed for an app without details";
        } catch (const DecodingError& error) {
            // The message is the general text, while the detail says which reply could not be
            // read.
            EXPECT_EQ(error.what(), DecodingError::kUnreadableReply);
            EXPECT_TRUE(error.detail().starts_with("The catalog's app details reply: ")) << error.detail();
        }
    }
    EXPECT_EQ(client.enrichment(1, Platform::mac, "us").versions.size(), 3u);
    EXPECT_EQ(client.enrichment(1, Platform::mac, "us").versions.size(), 3u);
    EXPECT_EQ(store.requestCount(), 5u);
    EXPECT_TRUE(waits().empty());
}

TEST_F(CatalogClientTest, TransportFailuresAndCancellationEndTheCall)
{
    test::FakeReply dropped = fixture("enrichment.json");
    dropped.dropConnection = true;
    store.answer("/api/apps/v1/catalog/us/apps/1", dropped);
    EXPECT_THROW(client.enrichment(1, Platform::mac, "us"), TransportError);
    EXPECT_THROW(client.reviews(1, Platform::mac, "us", 0, 20), ITunesError) << "no reviews path is answered: 404";
    // One request for each of the two calls, so neither the lost connection nor the 404 was tried
    // again. Editorial stories do retry lost connections.
    EXPECT_EQ(store.requestCount(), 2u);
    EXPECT_TRUE(waits().empty()) << "a transport failure is not retried";

    store.answer("/api/apps/v1/catalog/us/apps/2", test::FakeReply::withStatus(500));
    const CancelToken cancel;
    // Cancels during the first wait, after the 500 and before a second try.
    sleeper.setOnSleep([&cancel](auto) { cancel.cancel(); });
    EXPECT_THROW(client.enrichment(2, Platform::mac, "us", cancel), CancelledError);
    EXPECT_EQ(store.requestsFor("/api/apps/v1/catalog/us/apps/2").size(), 1u) << "no request after a cancelled wait";
}

TEST_F(CatalogClientTest, StorefrontCodesAreCheckedBeforeAnyRequest)
{
    // A code must be two ASCII letters. "ü" is two bytes in UTF-8 and "1a" has two characters, so
    // checking the length alone would let both through, and "../x" would change the request path.
    for (const std::string country : {"", "usa", "u/", "../x", "u%", "ü", "1a"}) {
        SCOPED_TRACE(country);
        try {
            client.enrichment(1, Platform::mac, country);
            ADD_FAILURE() << "expected an invalid address";
        } catch (const ITunesError& error) {
            EXPECT_EQ(error.kind(), ITunesError::Kind::invalidURL);
            EXPECT_STREQ(error.what(), "Invalid request URL.");
        }
        EXPECT_THROW(client.reviews(1, Platform::mac, country, 0, 20), ITunesError);
        EXPECT_THROW(client.flags({1}, true, country), ITunesError);
        EXPECT_THROW(client.inAppPurchases({1}, true, country), ITunesError);
        EXPECT_THROW(client.editorialStories({"a"}, Platform::mac, country), ITunesError);
        EXPECT_THROW(client.bundles({1}, country), ITunesError);
        // The one call here that does not throw: a bad code gives an empty set, again without a
        // request.
        EXPECT_TRUE(client.macCompatibleIds({1}, country).empty());
    }
    EXPECT_EQ(store.requestCount(), 0u);
    store.answerPrefix("/api/apps/v1/catalog/", fixture("enrichment.json"));
    client.enrichment(1, Platform::mac, "GB");
    EXPECT_EQ(store.requests().at(0).path, "/api/apps/v1/catalog/gb/apps/1") << "codes are sent in lower case";
}

TEST_F(CatalogClientTest, TheWebHostComesFromTheEnvironment)
{
    store.answerPrefix("/api/apps/v1/catalog/", fixture("enrichment.json"));
    // Held in an optional so that emplace can end one setting before it makes the next.
    std::optional<test::ScopedEnv> web(std::in_place, "KORVANE_WEB_URL", store.baseUrl());
    CatalogClient fromEnvironment;
    web.emplace("KORVANE_WEB_URL", "http://example.com");
    EXPECT_THROW(CatalogClient(), std::invalid_argument) << "plain http only to a loopback host";
    web.emplace("KORVANE_WEB_URL", std::nullopt);
    // The variable no longer names the fake store, yet the client still reaches it: the address is
    // read once, when the client is constructed.
    EXPECT_EQ(fromEnvironment.enrichment(1, Platform::mac, "us").versions.size(), 3u);
    EXPECT_EQ(store.requestCount(), 1u);
}

TEST_F(CatalogClientTest, ReviewPagesAreNeverCached)
{
    store.answerInTurn("/api/apps/v1/catalog/us/apps/9/reviews",
                       {fixture("reviews-page.json"), test::FakeReply::json(R"({"data":[]})"),
                        test::FakeReply::html("<html></html>")});
    const auto page = client.reviews(9, Platform::iphone, "us", 40, 20);
    // More pages are reported although three reviews came back for a limit of 20, so a short page
    // does not by itself mean the last one.
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.reviews.size(), 3u);
    // Asks for the same page again and gets the second reply, an empty list, which a cached page
    // would have hidden.
    EXPECT_FALSE(client.reviews(9, Platform::iphone, "us", 40, 20).hasMore);
    EXPECT_THROW(client.reviews(9, Platform::iphone, "us", 60, 20), DecodingError)
        << "an unreadable page is no last page";
    ASSERT_EQ(store.requestCount(), 3u);
    EXPECT_THAT(queryOf(store.requests()[0]), ElementsAre("platform=ipad", "limit=20", "offset=40", "l=en-US"));
}

} // namespace
} // namespace korvane
