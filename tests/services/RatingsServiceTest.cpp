#include "services/RatingsService.h"

#include "models/DecodingError.h"
#include "services/CatalogClientFixture.h"
#include "services/CatalogTestDatabase.h"
#include "support/AppRecord.h"
#include "support/StoreFailures.h"

#include <algorithm>
#include <gmock/gmock.h>

namespace korvane {
namespace {

using ::testing::ElementsAre;

constexpr double kNow = 1'750'000'000;

ITunesApp app(std::int64_t id, std::optional<std::string> kind = std::nullopt, bool complete = false)
{
    ITunesApp record = test::appRecord(id, "App " + std::to_string(id));
    record.kind = std::move(kind);
    if (complete) {
        record.userRatingCount = 10;
        record.needsRosetta = false;
        record.hasInAppPurchases = false;
    }
    return record;
}

std::vector<ITunesApp> apps(std::int64_t first, std::size_t count, std::optional<std::string> kind)
{
    std::vector<ITunesApp> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(app(first + static_cast<std::int64_t>(i), kind));
    }
    return out;
}

/// A catalog answer naming these apps, with a Mac entry (and so a Mac build) when asked for.
test::FakeReply answerFor(const std::vector<std::int64_t>& ids, bool macBuild = false, bool rating = true)
{
    std::string data;
    for (const auto id : ids) {
        data += std::string(data.empty() ? "" : ",") + R"({"id":")" + std::to_string(id) + R"(","attributes":{)" +
                (rating ? R"("userRating":{"value":4.0,"ratingCount":8},)" : "") + R"("platformAttributes":{)" +
                (macBuild ? R"("osx":{"runsOnAppleSilicon":true},)" : "") + R"("ios":{"hasInAppPurchases":false}}}})";
    }
    return test::FakeReply::json(R"({"data":[)" + data + "]}");
}

/// The ids of a request's "ids" value.
std::vector<std::int64_t> idsIn(const std::string& joined)
{
    std::vector<std::int64_t> ids;
    std::size_t start = 0;
    while (start < joined.size()) {
        const std::size_t end = std::min(joined.find(',', start), joined.size());
        ids.push_back(std::stoll(joined.substr(start, end - start)));
        start = end + 1;
    }
    return ids;
}

std::string idsOf(const RatingsService::Batch& batch)
{
    std::string out;
    for (const auto& entry : batch) {
        out += (out.empty() ? "" : ",") + std::to_string(entry.first);
    }
    return out;
}

class RatingsServiceTest : public test::CatalogClientFixture
{
protected:
    test::CatalogTestDatabase database;
    RatingsService service{client, database, [] {
                               return Date::fromUnixTime(kNow);
                           }};
    std::vector<std::string> log;
    std::vector<RatingsService::Batch> batches;

    RatingsServiceTest()
    {
        database.onCall = [this](const std::string& what) {
            log.push_back(what);
        };
    }

    void run(const std::vector<ITunesApp>& list, std::optional<Platform> platform,
             std::function<bool(const RatingsService::Batch&)> keepGoing = nullptr,
             const CancelToken& cancel = CancelToken())
    {
        service.ratings(
            list, "us", platform,
            [&](const RatingsService::Batch& batch) {
                batches.push_back(batch);
                log.push_back("batch " + idsOf(batch));
                return keepGoing ? keepGoing(batch) : true;
            },
            cancel);
    }

    /// "ids platform" of each catalog request, in order.
    std::vector<std::string> catalogCalls() const
    {
        std::vector<std::string> out;
        for (const auto& request : store.requests()) {
            std::string ids;
            std::string platform;
            for (const auto& [name, value] : request.queryItems) {
                if (name == "ids") {
                    ids = value;
                } else if (name == "platform") {
                    platform = value;
                }
            }
            out.push_back(ids + " " + platform);
        }
        return out;
    }
};

TEST_F(RatingsServiceTest, NothingToCompleteEndsAtOnce)
{
    run({}, Platform::iphone);
    run({app(1, "software", true), app(2, std::nullopt, true)}, Platform::iphone);
    run({app(3, "mac-software", true)}, Platform::mac);
    run({app(4, "software", true)}, std::nullopt);
    EXPECT_TRUE(batches.empty());
    EXPECT_TRUE(database.cachedFlagsCalls().empty());
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(RatingsServiceTest, IncompleteFlagsRules)
{
    struct Row
    {
        const char* name;
        std::function<void(ITunesApp&)> change;
        bool incomplete;
    };

    const std::vector<Row> rows = {
        {"complete", [](ITunesApp&) {}, false},
        {"Mac app without rating count", [](ITunesApp& a) { a.userRatingCount = 0; }, true},
        {"Mac app without Rosetta fact", [](ITunesApp& a) { a.needsRosetta.reset(); }, true},
        {"purchases unknown", [](ITunesApp& a) { a.hasInAppPurchases.reset(); }, true},
        {"purchases without unlock fact", [](ITunesApp& a) { a.hasInAppPurchases = true; }, true},
        {"iPhone app without rating count",
         [](ITunesApp& a) {
             a.kind = "software";
             a.userRatingCount.reset();
         },
         false},
        {"kind compared exactly",
         [](ITunesApp& a) {
             a.kind = "Mac-Software";
             a.needsRosetta.reset();
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ITunesApp record = app(1, "mac-software", true);
        row.change(record);
        EXPECT_EQ(RatingsService::hasIncompleteFlags(record), row.incomplete);
    }
}

TEST_F(RatingsServiceTest, FreshStoredFlagsComeFirstAndSpareTheCatalog)
{
    AppFlags stored;
    stored.hasInAppPurchases = false;
    database.put(1, "us", {"software", stored, Date::fromUnixTime(kNow - 86400)});
    database.put(2, "us", {"software", stored, Date::fromUnixTime(kNow - 100)});
    run({app(1, "software"), app(2, "software")}, Platform::ipad);

    ASSERT_EQ(database.cachedFlagsCalls().size(), 1u);
    const auto call = database.cachedFlagsCalls()[0];
    EXPECT_EQ(call.trackIds, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(call.cutoff, Date::fromUnixTime(kNow - 86400)) << "one day, inclusive";
    EXPECT_THAT(log, ElementsAre("cached", "batch 1,2"));
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(RatingsServiceTest, MacAppsAreAskedInChunksOfFiftyAndStoredAfterEachBatch)
{
    const auto list = apps(1, 120, "mac-software");
    store.answerInTurn(kApps, {answerFor(idsFrom(1, 50)), answerFor(idsFrom(51, 50)), answerFor(idsFrom(101, 20))});
    run(list, Platform::mac);

    const auto calls = catalogCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].substr(0, 6), "1,2,3,");
    EXPECT_TRUE(calls[0].ends_with(",50 mac"));
    EXPECT_TRUE(calls[1].ends_with(",100 mac"));
    EXPECT_TRUE(calls[2].starts_with("101,") && calls[2].ends_with(",120 mac"));
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], "cached");
    for (std::size_t chunk = 0; chunk < 3; ++chunk) {
        EXPECT_TRUE(log[1 + 2 * chunk].starts_with("batch ")) << log[1 + 2 * chunk];
        EXPECT_EQ(log[2 + 2 * chunk], "record " + log[1 + 2 * chunk].substr(6)) << "yielded first, then stored";
    }
    EXPECT_EQ(batches[2].size(), 20u);
}

TEST_F(RatingsServiceTest, IPhoneAppsInAMacListAreCheckedForAMacBuild)
{
    // 7 has a Mac build and no rating; 8 has none and incomplete flags; 9 has none but complete flags.
    const std::vector<ITunesApp> list = {app(7, "software"), app(8, "software"), app(9, "software", true)};
    std::string macAnswer = R"({"data":[{"id":"7","attributes":{"platformAttributes":{"osx":{"runsOnIntel":true}}}},
        {"id":"8","attributes":{"platformAttributes":{"ios":{}}}}]})";
    store.answerInTurn(kApps, {test::FakeReply::json(macAnswer), answerFor({8})});
    run(list, Platform::mac);

    EXPECT_THAT(catalogCalls(), ElementsAre("7,8,9 mac", "8 ipad"));
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(idsOf(batches[0]), "7");
    EXPECT_TRUE(batches[0].at(7).clearsRating) << "the iPhone rating it shows is dropped";
    EXPECT_EQ(batches[0].at(7).hasMacBuild, true);
    EXPECT_EQ(idsOf(batches[1]), "8");
    ASSERT_EQ(database.recordFlagsCalls().size(), 1u) << "Mac-build flags are not stored";
    EXPECT_EQ(idsOf(database.recordFlagsCalls()[0].first), "8");
    EXPECT_EQ(database.cachedFlagsCalls().at(0).trackIds, std::vector<std::int64_t>{})
        << "the other-platform apps are not looked up in the database";
}

TEST_F(RatingsServiceTest, BatchesComeInStageOrder)
{
    AppFlags stored;
    stored.needsRosetta = false;
    stored.hasInAppPurchases = false;
    database.put(1, "us", {"mac-software", stored, Date::fromUnixTime(kNow - 5)});
    store.answerInTurn(kApps, {answerFor({3}, true), answerFor({2}), answerFor({4})});
    run({app(1, "mac-software"), app(2, "mac-software"), app(3, "software"), app(4, "software")}, Platform::mac);

    EXPECT_THAT(catalogCalls(), ElementsAre("3,4 mac", "2 mac", "4 ipad"));
    EXPECT_THAT(log, ElementsAre("cached", "batch 1", "batch 3", "batch 2", "record 2", "batch 4", "record 4"));
    EXPECT_EQ(database.cachedFlagsCalls().at(0).trackIds, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(RatingsServiceTest, AMacBuildWithARatingKeepsIt)
{
    store.answer(kApps, answerFor({7}, true, true));
    run({app(7, "software", true)}, Platform::mac);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_FALSE(batches[0].at(7).clearsRating);
    EXPECT_EQ(store.requestCount(), 1u);
}

// A chunk whose request failed comes back as failed, with the failure's words, never as apps the catalog said
// nothing about; nothing of it is stored, so that the next run asks again. The other chunks stand.
TEST_F(RatingsServiceTest, AFailedChunkIsHandedBackAsFailedAndAskedAgainNextRun)
{
    const test::ShortStoreWaits waits;

    struct Row
    {
        std::string name;
        test::FakeReply failing;
        std::string words;
    };

    std::vector<Row> rows;
    for (const test::StoreFailure failure : test::kStoreFailures) {
        const std::string words = test::storeFailureWords(failure);
        rows.push_back({test::storeFailureName(failure), test::failingReply(failure),
                        words.empty() ? std::string(DecodingError::kUnreadableReply) : words});
    }
    rows.push_back({"404", test::FakeReply::withStatus(404), "404"});
    std::int64_t first = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Ids of their own in each row: the client keeps the flags it read.
        first += 1000;
        store.clearRequests();
        batches.clear();
        const std::size_t recorded = database.recordFlagsCalls().size();
        const auto list = apps(first, 150, "software");
        // The second chunk fails to every retry; the others answer.
        const std::string failingIds = std::to_string(first + 50) + ",";
        store.answerWith(kApps, [&row, &failingIds](const test::RecordedRequest& request) {
            const std::string ids = test::queryValue(request, "ids");
            return ids.starts_with(failingIds) ? row.failing : answerFor(idsIn(ids));
        });
        run(list, Platform::iphone);
        ASSERT_EQ(batches.size(), 3u);
        EXPECT_TRUE(batches[0].contains(first) && !batches[0].at(first).failure);
        EXPECT_EQ(batches[1].size(), 50u) << "every app of the failed chunk is told";
        for (const auto& [id, flags] : batches[1]) {
            ASSERT_TRUE(flags.failure.has_value()) << id;
            EXPECT_NE(flags.failure->find(row.words), std::string::npos) << *flags.failure;
            EXPECT_FALSE(flags.rating || flags.hasInAppPurchases) << "a failure carries no facts";
        }
        EXPECT_TRUE(batches[2].contains(first + 100) && !batches[2].at(first + 100).failure);
        EXPECT_EQ(database.recordFlagsCalls().size(), recorded + 2) << "the failure is stored nowhere";

        // The next run asks the catalog again for the apps that failed.
        store.clearRequests();
        store.answerWith(kApps, [](const test::RecordedRequest& request) {
            return answerFor(idsIn(test::queryValue(request, "ids")));
        });
        const std::vector<ITunesApp> failed(list.begin() + 50, list.begin() + 100);
        batches.clear();
        run(failed, Platform::iphone);
        EXPECT_EQ(store.requestCount(), 1u);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_FALSE(batches[0].at(first + 50).failure);
        EXPECT_EQ(batches[0].at(first + 50).rating->count, 8);
    }

    // A failed Mac-build check sends its incomplete apps on to be asked for their own flags.
    store.clearRequests();
    batches.clear();
    store.answerWith(kApps, [](const test::RecordedRequest& request) {
        return test::queryValue(request, "platform") == "mac" ? test::FakeReply::withStatus(503) : answerFor({500});
    });
    run({app(500, "software"), app(600, "software")}, Platform::mac);
    EXPECT_EQ(catalogCalls().back(), "500,600 ipad");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(idsOf(batches[0]), "500") << "600 is one the catalog answered without";
}

TEST_F(RatingsServiceTest, AnEmptyAnswerYieldsAndStoresNothing)
{
    store.answer(kApps, test::FakeReply::json(R"({"data":[]})"));
    run({app(1, "mac-software"), app(2, "software")}, std::nullopt);
    EXPECT_THAT(catalogCalls(), ElementsAre("1 mac", "2 ipad")) << "Mac apps first, each group on its own";
    EXPECT_TRUE(batches.empty());
    EXPECT_TRUE(database.recordFlagsCalls().empty());
}

TEST_F(RatingsServiceTest, StoppingTheConsumerSendsNoFurtherRequest)
{
    store.answer(kApps, answerFor(idsFrom(1, 150)));
    run(apps(1, 150, "mac-software"), Platform::mac, [](const RatingsService::Batch&) { return false; });
    EXPECT_EQ(store.requestCount(), 1u);
    EXPECT_EQ(batches.size(), 1u);
    EXPECT_EQ(database.recordFlagsCalls().size(), 1u) << "the batch already handed over is still stored";

    store.clearRequests();
    const CancelToken cancel;
    store.setOnRequest([&cancel](const test::RecordedRequest&) { cancel.cancel(); });
    RatingsService other(client, database, [] { return Date::fromUnixTime(kNow); });
    other.ratings(
        apps(200, 150, "software"), "us", Platform::iphone, [](const auto&) { return true; }, cancel);
    EXPECT_EQ(store.requestCount(), 1u) << "cancelled during the first call";
}

} // namespace
} // namespace korvane
