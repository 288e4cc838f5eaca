/*
 * Gives each reader of store replies a body it cannot decode and checks the error that comes out.
 * A table pairs a path on one fake store with a canned reply, the call that reads it and the
 * expected words; the loop installs the reply, makes the call and compares what was thrown. The
 * search, chart, product page and catalog readers all get that store's address as their base, so a
 * row's path decides what its call is answered. The fake clock, sleeper and random source go to
 * the clients that take them.
 */
#include "models/DecodingError.h"
#include "services/CatalogClient.h"
#include "services/ChartsPageScraper.h"
#include "services/ITunesClient.h"
#include "services/StoreScraper.h"
#include "support/FakeClock.h"
#include "support/FakeRandomSource.h"
#include "support/FakeStore.h"
#include "support/StoreFailures.h"

#include <functional>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::FakeReply;

constexpr const char* kCatalogApps = "/api/apps/v1/catalog/us/apps";

/// A reply of the store that no reader takes, and the call that reads it.
struct UnreadableRow
{
    const char* name;
    std::string path;
    FakeReply reply;
    // Drops the reader's result, since just the thrown error counts. The lambdas capture the
    // fixture, so a row must not outlive its test.
    std::function<void()> call;
    /// How the reader names what it read, at the start of the detail; empty where the error has none.
    std::string detail;
    /// What a person reads.
    std::string message = std::string(DecodingError::kUnreadableReply);
};

class UnreadableRepliesTest : public ::testing::Test
{
protected:
    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.searchBase = store.baseUrl();
        hosts.webBase = store.baseUrl();
        return hosts;
    }

    ITunesClient::Options itunesOptions()
    {
        ITunesClient::Options options;
        options.clock = &clock;
        options.sleeper = &sleeper;
        return options;
    }

    // Members are initialised in the order they are declared, so the store comes before the
    // clients that take its address, and the clock before the sleeper that points to it.
    test::FakeStore store;
    test::FakeClock clock;
    test::FakeSleeper sleeper{&clock};
    test::FakeRandomSource random{{0.0}};
    ITunesClient itunes{hosts(), itunesOptions()};
    CatalogClient catalog{CatalogClient::Options{store.baseUrl(), &sleeper, &random}};
    ChartsPageScraper chartPages{hosts()};
    StoreScraper productPages{store.baseUrl()};
};

// Whatever reads it, an unreadable reply is told in a short sentence a person reads; where the parser stopped
// stays in the detail, for the log and the command line's JSON.
TEST_F(UnreadableRepliesTest, AnUnreadableReplyIsToldPlainlyWithTheReadersWordsKeptAside)
{
    const FakeReply cutOff = test::failingReply(test::StoreFailure::unreadable);
    const FakeReply htmlPage = FakeReply::html("<html>Busy</html>");
    const std::vector<UnreadableRow> rows = {
        {"search", "/search", cutOff, [this] { itunes.search("notes", Platform::iphone, "us", 10); },
         "The store's search reply: "},
        {"lookup", "/lookup", cutOff, [this] { itunes.lookup({1}, "us"); }, "The store's lookup reply: "},
        {"app details", std::string(kCatalogApps) + "/1", cutOff,
         [this] { catalog.enrichment(1, Platform::iphone, "us"); }, "The catalog's app details reply: "},
        {"reviews", std::string(kCatalogApps) + "/1/reviews", htmlPage,
         [this] { catalog.reviews(1, Platform::iphone, "us", 0, 20); }, "The catalog's reviews reply: "},
        {"flags", kCatalogApps, cutOff, [this] { catalog.checkedFlags({1}, false, "us"); },
         "The catalog's app details reply: "},
        {"in-app purchases", kCatalogApps, cutOff, [this] { catalog.inAppPurchases({1}, false, "us"); },
         "The catalog's in-app purchases reply: "},
        {"Mac availability", kCatalogApps, cutOff, [this] { catalog.macCompatibleIds({1}, "us"); },
         "The catalog's Mac availability reply: "},
        {"chart page", "/us/iphone/charts/36", htmlPage,
         [this] { chartPages.readChartIds(ChartType::topFree, Platform::iphone, "us"); },
         "The store's chart page: it holds no chart data"},
        {"product page", "/us/app/id1", htmlPage, [this] { productPages.productPage(1, "us"); }, "",
         "The app's page on the App Store could not be read."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set right before the call, as three rows share the catalog's apps path and differ only
        // in the method that reads it.
        store.answer(row.path, row.reply);
        try {
            row.call();
            // Reached only when the call returned normally. The failure is recorded without
            // leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "an unreadable reply was read as an answer";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.what(), row.message);
            // Compares just the beginning, because the parser's own words may follow the reader's
            // name.
            EXPECT_TRUE(error.detail().starts_with(row.detail)) << error.detail();
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), row.message);
            // Any other error type has no detail to look at, so only a row that expects none
            // passes here; a row with a reader's name fails even when its message matches.
            EXPECT_TRUE(row.detail.empty()) << "no detail kept: " << error.what();
        }
    }
}

} // namespace
} // namespace korvane
