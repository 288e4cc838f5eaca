/*
 * These tests run StorefrontComparisonService with a real ITunesClient against a fake store, a
 * clock moved by hand and a database in memory. A comparison asks the storefronts one after
 * another, reports progress before each, records the prices it sees and keeps the result under the
 * app's id. The fixture's observer logs these notifications in vectors, and its onProgress hook
 * lets a test act in the middle of a running comparison. The client's limit on requests per minute
 * spans the comparisons of a test, so some tests advance the clock between them.
 */
#include "services/StorefrontComparisonService.h"

#include "services/InMemoryAppDatabase.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::FakeReply;
using test::FakeStore;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr std::int64_t kTrackId = 1234;

// The price is written with six decimals, 4.99 as 4.990000, which is still a valid JSON number.
// The two texts go in unescaped, so they must not contain quotes or backslashes.
FakeReply soldFor(double price, const std::string& formatted, const std::string& currency)
{
    return FakeReply::json(R"({"resultCount":1,"results":[{"trackId":1234,"trackName":"Sketches","price":)" +
                           std::to_string(price) + R"(,"formattedPrice":")" + formatted + R"(","currency":")" +
                           currency + R"("}]})");
}

// An answer with no results means that the storefront replied and does not sell the app; this
// differs from a lookup that failed.
FakeReply notSold()
{
    return FakeReply::json(R"({"resultCount":0,"results":[]})");
}

std::vector<std::string> codes(const StorefrontComparison& comparison)
{
    std::vector<std::string> result;
    for (const auto& row : comparison.prices) {
        result.push_back(row.storefront.code);
    }
    return result;
}

class StorefrontComparisonServiceTest : public ::testing::Test
{
protected:
    // The observer is set in the constructor's body, when all members exist, and its callbacks
    // hold this, so they write to the fixture of the running test.
    StorefrontComparisonServiceTest()
    {
        StorefrontComparisonService::Observer observer;
        observer.comparingChanged = [this](bool comparing) {
            comparingChanges.push_back(comparing);
        };
        observer.progressChanged = [this](const std::optional<std::string>& progress) {
            // Logged before the hook runs, so that a hook can look at progressChanges.back() to
            // learn which storefront is being announced.
            progressChanges.push_back(progress);
            // Most tests leave the hook empty, and calling an empty std::function would throw.
            if (onProgress) {
                onProgress();
            }
        };
        observer.cacheChanged = [this](std::int64_t trackId) {
            cacheChanges.push_back(trackId);
        };
        service.setObserver(observer);
    }

    // Called while client is being initialised, so it may use only members declared before client;
    // store is one of them.
    StoreHosts hosts() const
    {
        StoreHosts hosts;
        hosts.searchBase = store.baseUrl();
        return hosts;
    }

    // Returns the countries in the order they were asked. It takes the country from the last query
    // item and compares the whole query, so a changed order or an added parameter fails the test.
    std::vector<std::string> requestedCountries(std::int64_t trackId = kTrackId) const
    {
        std::vector<std::string> result;
        for (const auto& request : store.requests()) {
            EXPECT_EQ(request.query, "id=" + std::to_string(trackId) + "&country=" + request.queryItems.back().second);
            result.push_back(request.queryItems.back().second);
        }
        return result;
    }

    FakeStore store;
    test::FakeClock clock;
    test::FakeSleeper sleeper{&clock};
    ITunesClient client{hosts(), {&clock, &sleeper}};
    test::InMemoryAppDatabase database;
    StorefrontComparisonService service{client, &database};
    std::vector<bool> comparingChanges;
    std::vector<std::optional<std::string>> progressChanges;
    std::vector<std::int64_t> cacheChanges;
    std::function<void()> onProgress;
};

TEST_F(StorefrontComparisonServiceTest, ComparesTheTwelveStorefrontsInOrderWithProgress)
{
    // The replies are handed out by request order, so index 1 answers gb and index 2 answers de.
    // This works only while the service asks one storefront at a time in its listed order.
    std::vector<FakeReply> replies(12, soldFor(4.99, "$4.99", "USD"));
    replies[1] = notSold();
    replies[2] = soldFor(5.49, "5,49 \xE2\x82\xAC", "EUR");
    store.answerInTurn("/lookup", replies);

    // de is already among the twelve, so it neither moves to the front nor appears twice.
    const auto comparison = service.compare(kTrackId, "de");

    EXPECT_EQ(requestedCountries(), StorefrontComparisonService::comparedStorefronts());
    EXPECT_EQ(codes(comparison), StorefrontComparisonService::comparedStorefronts());
    std::vector<std::optional<std::string>> expectedProgress;
    for (int n = 1; n <= 12; ++n) {
        expectedProgress.emplace_back("Checking " + std::to_string(n) + " of 12\xE2\x80\xA6");
    }
    // The last notification clears the progress text, which makes thirteen in all.
    expectedProgress.emplace_back(std::nullopt);
    EXPECT_EQ(progressChanges, expectedProgress);
    EXPECT_THAT(comparingChanges, ElementsAre(true, false));
    EXPECT_THAT(cacheChanges, ElementsAre(kTrackId));
    EXPECT_FALSE(service.isComparing());
    EXPECT_EQ(service.progress(), std::nullopt);

    const auto& us = comparison.prices[0];
    EXPECT_EQ(us.storefront.name, "United States");
    EXPECT_TRUE(us.isAvailable);
    EXPECT_EQ(us.price, 4.99);
    EXPECT_EQ(us.formattedPrice, "$4.99");
    EXPECT_EQ(us.currency, "USD");
    const auto& gb = comparison.prices[1];
    // Not being sold there still gives a row, but one without price, text or currency.
    EXPECT_FALSE(gb.isAvailable);
    EXPECT_EQ(gb.price, std::nullopt);
    EXPECT_EQ(gb.formattedPrice, std::nullopt);
    EXPECT_EQ(gb.currency, std::nullopt);
    EXPECT_EQ(comparison.prices[2].currency, "EUR");

    // Every price seen is recorded in its storefront; a storefront that does not sell the app records nothing.
    ASSERT_EQ(database.recordedApps.size(), 11u);
    EXPECT_EQ(database.recordedApps[0].second, "us");
    // Second here although de is third in the comparison: gb recorded nothing, which also explains
    // 11 records for 12 storefronts.
    EXPECT_EQ(database.recordedApps[1].second, "de");
    EXPECT_EQ(database.recordedApps[1].first.at(0).price, 5.49);
}

TEST_F(StorefrontComparisonServiceTest, PutsAnotherCountryInFront)
{
    struct Row
    {
        std::string country;
        std::string name;
        std::string flag;
    };

    // zz has no known name, so its code in capitals stands in; an unknown country is still asked
    // and listed.
    const std::vector<Row> rows = {{"nl", "Netherlands", "\xF0\x9F\x87\xB3\xF0\x9F\x87\xB1"},
                                   {"zz", "ZZ", "\xF0\x9F\x8F\xB3\xEF\xB8\x8F"}};
    store.answer("/lookup", soldFor(1.99, "1,99", "EUR"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.country);
        store.clearRequests();
        progressChanges.clear();
        // Results are kept by app id whatever the country, so with one id the second row would be
        // answered from the first row's comparison.
        const std::int64_t trackId = row.country == "nl" ? 1 : 2;
        const auto comparison = service.compare(trackId, row.country);
        std::vector<std::string> expected = {row.country};
        for (const auto& code : StorefrontComparisonService::comparedStorefronts()) {
            expected.push_back(code);
        }
        EXPECT_EQ(requestedCountries(trackId), expected);
        ASSERT_EQ(comparison.prices.size(), 13u);
        EXPECT_EQ(comparison.prices[0].storefront, (Storefront{row.country, row.name, row.flag}));
        EXPECT_EQ(progressChanges.front(), "Checking 1 of 13\xE2\x80\xA6");
        // Index 12 is the thirteenth and last storefront; the notification that clears the text
        // comes after it.
        EXPECT_EQ(progressChanges[12], "Checking 13 of 13\xE2\x80\xA6");
        // The client's window of 15 requests a minute is shared by both comparisons.
        clock.advance(std::chrono::minutes(2));
    }
}

TEST_F(StorefrontComparisonServiceTest, FinishedComparisonIsServedFromTheCacheWhateverTheCountry)
{
    store.answer("/lookup", soldFor(0.99, "$0.99", "USD"));
    const auto first = service.compare(kTrackId, "us");
    store.clearRequests();
    // The kept result is returned as it was, so nl is neither asked nor put in front, and the
    // observer hears nothing of this call.
    EXPECT_EQ(service.compare(kTrackId, "nl"), first);
    EXPECT_EQ(store.requestCount(), 0u);
    EXPECT_THAT(comparingChanges, ElementsAre(true, false));
    EXPECT_EQ(service.cache().at(kTrackId), first);
}

TEST_F(StorefrontComparisonServiceTest, FailingStorefrontIsMarkedAndAskedAgainNextTime)
{
    std::vector<FakeReply> replies = {soldFor(1, "$1.00", "USD"), FakeReply::withStatus(503),
                                      FakeReply::withStatus(503), FakeReply::withStatus(503),
                                      FakeReply::withStatus(429)};
    // Fills up to 14 replies, one for each request: one for us, three for gb, one for de and nine
    // for the remaining storefronts.
    replies.resize(14, soldFor(2, "2", "EUR"));
    store.answerInTurn("/lookup", replies);
    const auto comparison = service.compare(kTrackId, "us");
    // gb failed after the client's three attempts, de at once; a refusal is not "not sold there".
    EXPECT_THAT(codes(comparison), ElementsAre("us", "gb", "de", "fr", "ca", "au", "jp", "in", "br", "tr", "ch", "kr"));
    EXPECT_EQ(store.requestCount(), 14u);
    const auto failed = comparison.failedPrices();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].storefront.code, "gb");
    // The failed row carries the error's text, which names the status; rows that answered are not
    // among the failed ones.
    EXPECT_THAT(*failed[0].failure, ::testing::HasSubstr("503"));
    EXPECT_FALSE(failed[0].isAvailable);
    EXPECT_EQ(failed[0].priceText(), "Couldn't check");
    EXPECT_EQ(failed[1].storefront.code, "de");
    // A comparison with failed rows is kept too; the next call builds on it.
    EXPECT_EQ(service.cache().at(kTrackId), comparison);

    // Asked for again, only the failed storefronts are asked; what answered stays.
    clock.advance(std::chrono::minutes(2));
    store.clearRequests();
    store.answer("/lookup", soldFor(3, "3", "GBP"));
    const auto again = service.compare(kTrackId, "us");
    // The new answers go back into their old places, so the order of the rows stays as it was.
    EXPECT_THAT(requestedCountries(), ElementsAre("gb", "de"));
    EXPECT_THAT(codes(again), ElementsAre("us", "gb", "de", "fr", "ca", "au", "jp", "in", "br", "tr", "ch", "kr"));
    EXPECT_TRUE(again.failedPrices().empty());
    // us keeps its first price, although the store would now answer with 3.
    EXPECT_EQ(again.prices[0], comparison.prices[0]);
    EXPECT_EQ(again.prices[1].formattedPrice, std::optional<std::string>("3"));

    // Complete now, it is served from the cache.
    store.clearRequests();
    EXPECT_EQ(service.compare(kTrackId, "us"), again);
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(StorefrontComparisonServiceTest, NoStorefrontAnsweringKeepsNothingAndCanBeAskedAgain)
{
    store.answer("/lookup", FakeReply::withStatus(403));
    // Caught by hand so that the reason can be checked; it carries the status the storefronts
    // answered with.
    try {
        service.compare(kTrackId, "us");
        ADD_FAILURE() << "no storefront answered, yet the comparison did not fail";
    } catch (const StorefrontComparisonService::ComparisonFailed& failure) {
        EXPECT_THAT(failure.reason(), ::testing::HasSubstr("403"));
    }
    // One request for each storefront: a 403 is not tried again, unlike the 503 in the test above.
    EXPECT_EQ(store.requestCount(), 12u);
    EXPECT_EQ(service.cache().count(kTrackId), 0u);
    EXPECT_THAT(cacheChanges, IsEmpty());
    // The running state must be cleared on the way out of a failure as well; otherwise the second
    // comparison below would be turned away as one that overlaps.
    EXPECT_FALSE(service.isComparing());
    EXPECT_EQ(service.progress(), std::nullopt);

    // The client's window of 15 requests a minute has room again.
    clock.advance(std::chrono::minutes(2));
    store.answer("/lookup", soldFor(1, "$1.00", "USD"));
    EXPECT_EQ(service.compare(kTrackId, "us").prices.size(), 12u);
    // The requests were not cleared in between, so this is twelve from the failed comparison and
    // twelve from the new one.
    EXPECT_EQ(store.requestCount(), 24u);
}

TEST_F(StorefrontComparisonServiceTest, SecondComparisonWhileOneRunsGetsNothing)
{
    store.answer("/lookup", soldFor(1, "$1.00", "USD"));
    std::optional<StorefrontComparison> nested;
    // The hook runs inside the outer compare, on the same thread, so the second call surely
    // overlaps the first without any timing. Progress is reported for each storefront, and the
    // check on nested limits this to the first report.
    onProgress = [&] {
        if (!nested) {
            EXPECT_TRUE(service.isComparing());
            nested = service.compare(99, "us");
        }
    };
    const auto comparison = service.compare(kTrackId, "us");
    ASSERT_TRUE(nested);
    // The overlapping call returns an empty comparison at once. It does not wait or throw, and it
    // leaves nothing in the cache for id 99.
    EXPECT_THAT(nested->prices, IsEmpty());
    EXPECT_EQ(comparison.prices.size(), 12u);
    EXPECT_EQ(service.cache().count(99), 0u);
    EXPECT_EQ(store.requestCount(), 12u);
}

TEST_F(StorefrontComparisonServiceTest, CancellationKeepsWhatWasCollected)
{
    store.answer("/lookup", soldFor(1, "$1.00", "USD"));
    {
        SCOPED_TRACE("before the first storefront");
        CancelToken cancel;
        cancel.cancel();
        EXPECT_THAT(service.compare(1, "us", cancel).prices, IsEmpty());
        EXPECT_EQ(store.requestCount(), 0u);
        // Even an empty comparison is kept when it was cancelled, so the next call, made without a
        // cancelled token, gets that empty result and sends no request.
        EXPECT_EQ(service.cache().count(1), 1u);
        EXPECT_THAT(service.compare(1, "us").prices, IsEmpty());
        EXPECT_EQ(store.requestCount(), 0u);
    }
    {
        SCOPED_TRACE("during the third lookup");
        CancelToken cancel;
        // The hook refers to this block's cancel token, so no comparison may run after the block
        // unless the hook is replaced first.
        onProgress = [&] {
            if (progressChanges.back() == "Checking 3 of 12\xE2\x80\xA6") {
                cancel.cancel();
            }
        };
        const auto comparison = service.compare(2, "us", cancel);
        // The cancel arrives as the third storefront is announced. That one gets no row at all,
        // not even a failed one, and the two collected before it are kept.
        EXPECT_THAT(codes(comparison), ElementsAre("us", "gb"));
        EXPECT_EQ(service.cache().at(2), comparison);
        EXPECT_FALSE(service.isComparing());
        EXPECT_EQ(progressChanges.back(), std::nullopt);
    }
}

// The storefronts answered: a library that cannot keep their prices does not fail the comparison.
TEST_F(StorefrontComparisonServiceTest, PricesTheLibraryCannotRecordAreStillCompared)
{
    // Makes recording fail in the database; the comparison has to absorb this, and no row may be
    // marked as failed because of it.
    database.failure = "database disk image is malformed";
    store.answer("/lookup", soldFor(4.99, "$4.99", "USD"));
    const auto comparison = service.compare(kTrackId, "us");
    ASSERT_EQ(comparison.prices.size(), 12u);
    EXPECT_TRUE(comparison.failedPrices().empty());
    EXPECT_EQ(comparison.prices[0].formattedPrice, std::optional<std::string>("$4.99"));
    EXPECT_THAT(comparingChanges, ElementsAre(true, false));
    EXPECT_FALSE(service.isComparing());
    // Confirms that the failure really took effect: twelve prices were seen and none was stored.
    EXPECT_TRUE(database.recordedApps.empty());
}

} // namespace
} // namespace korvane
