#include "services/RatingsService.h"

#include "services/CatalogClientFixture.h"
#include "services/CatalogTestDatabase.h"
#include "support/AppRecord.h"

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

TEST_F(RatingsServiceTest, FailedRequestsLoseOnlyTheirChunk)
{
    const auto list = apps(1, 150, "software");
    store.answerInTurn(kApps,
                       {answerFor(idsFrom(1, 50)), test::FakeReply::withStatus(404), answerFor(idsFrom(101, 50))});
    run(list, Platform::iphone);
    EXPECT_EQ(store.requestCount(), 3u);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_TRUE(batches[0].contains(1));
    EXPECT_TRUE(batches[1].contains(101));
    EXPECT_EQ(database.recordFlagsCalls().size(), 2u);

    store.clearRequests();
    batches.clear();
    store.answerInTurn(kApps, {test::FakeReply::withStatus(404), answerFor({500})});
    run({app(500, "software"), app(600, "software")}, Platform::mac);
    EXPECT_THAT(catalogCalls(), ElementsAre("500,600 mac", "500,600 ipad"))
        << "a failed Mac-build check sends its incomplete apps on";
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(idsOf(batches[0]), "500");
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
