#include "cli/CLIPriceFeed.h"

#include "cli/CLIError.h"
#include "models/PriceSeed.h"
#include "platform/Gzip.h"
#include "platform/TransportError.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/Gzipped.h"
#include "support/PriceDataHost.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/mman.h>

namespace korvane {
namespace {

using CLIPriceFeed::History;

CLIError readError(std::string_view body, const std::string& country)
{
    try {
        CLIPriceFeed::readHistories(body, country);
    } catch (const CLIError& error) {
        return error;
    }
    ADD_FAILURE() << "the body was read";
    return CLIError(CLIError::Code::internalFailure, "");
}

std::string document(const std::string& storefronts, const std::string& head = R"("schema": 1)")
{
    return "{" + head + R"(, "storefronts": )" + storefronts + "}";
}

TEST(CLIPriceFeedTest, ReadsTheFirstStorefrontsEntriesWithTheirPointsInDayOrder)
{
    const auto histories = CLIPriceFeed::readHistories(test::readOwnFixture("cli/changes-us.json"), "us");

    std::set<std::int64_t> ids;
    for (const auto& [id, history] : histories) {
        ids.insert(id);
        EXPECT_EQ(history.trackId, id);
        EXPECT_EQ(history.generatedAt, Date::fromUnixTime(1709647629));
    }
    EXPECT_EQ(ids, (std::set<std::int64_t>{-5, 77, 88, 99, 1024640650})) << "keys that are no whole number are skipped";

    const History& editor = histories.at(1024640650);
    EXPECT_EQ(editor.name, "Example Editor");
    EXPECT_EQ(editor.seller, "Example Maker");
    EXPECT_EQ(editor.currency, "USD");
    EXPECT_EQ(editor.kind, "mac-software");
    EXPECT_EQ(editor.points,
              (std::vector<CLIPriceFeed::Point>{{"2024-01-10", 14.99}, {"2024-02-01", 9.99}, {"2024-03-01", 4.99}}));
    EXPECT_EQ(histories.at(77).name, "Went Free");
    EXPECT_FALSE(histories.at(77).seller);
}

TEST(CLIPriceFeedTest, KeepsFileOrderForEqualDaysAndReadsAnySectionAsTheRequestedOne)
{
    const auto histories =
        CLIPriceFeed::readHistories(document(R"([{"country": "fr", "apps": {"7": {"p": [{"d": "2024-01-02", "v": 3},
                     {"d": "2024-01-01", "v": 2}, {"d": "2024-01-02", "v": 1}]}}}])",
                                             R"("schema": 0, "generatedAt": "not a time")"),
                                    "us");
    ASSERT_EQ(histories.size(), 1u);
    const History& history = histories.at(7);
    EXPECT_EQ(history.points,
              (std::vector<CLIPriceFeed::Point>{{"2024-01-01", 2}, {"2024-01-02", 3}, {"2024-01-02", 1}}));
    EXPECT_FALSE(history.generatedAt) << "an unreadable generation time is absent, not an error";
}

TEST(CLIPriceFeedTest, TwoKeysOfOneIdLeaveOneHistory)
{
    const auto histories = CLIPriceFeed::readHistories(
        document(R"([{"country": "us", "apps": {"7": {"n": "a", "p": []}, "+7": {"n": "b", "p": []}}}])"), "us");
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_TRUE(histories.at(7).name == "a" || histories.at(7).name == "b");
}

TEST(CLIPriceFeedTest, AnUnreadableBodyIsAnUpstreamErrorNamingTheCodeAsTyped)
{
    const std::string good = test::readOwnFixture("cli/changes-us.json");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty body", ""},
        {"still gzip compressed", test::gzipped(good)},
        {"not JSON", "<html>maintenance</html>"},
        {"trailing bytes", good + "x"},
        {"an array", "[]"},
        {"no schema", R"({"storefronts": []})"},
        {"schema as text", R"({"schema": "1", "storefronts": []})"},
        {"fractional schema", R"({"schema": 1.5, "storefronts": []})"},
        {"storefronts not an array", document(R"({"country": "us"})")},
        {"storefront without apps", document(R"([{"country": "us"}])")},
        {"apps null", document(R"([{"country": "us", "apps": null}])")},
        {"three letter country", document(R"([{"country": "usa", "apps": {}}])")},
        {"entry without points", document(R"([{"country": "us", "apps": {"1": {"n": "x"}}}])")},
        {"name as a number", document(R"([{"country": "us", "apps": {"1": {"n": 5, "p": []}}}])")},
        {"negative price", document(R"([{"country": "us", "apps": {"1": {"p": [{"d": "2024-01-01", "v": -1}]}}}])")},
        {"price as text", document(R"([{"country": "us", "apps": {"1": {"p": [{"d": "2024-01-01", "v": "1"}]}}}])")},
        {"point without day", document(R"([{"country": "us", "apps": {"1": {"p": [{"v": 1}]}}}])")},
        {"bad entry under a skipped key", document(R"([{"country": "us", "apps": {"abc": {"p": null}}}])")},
        {"bad later storefront", document(R"([{"country": "us", "apps": {}}, {"country": "de"}])")},
        {"invalid UTF-8", document("[{\"country\": \"us\", \"apps\": {\"1\": {\"n\": \"\xFF\", \"p\": []}}}]")},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        const CLIError error = readError(body, "GB");
        EXPECT_EQ(error.code(), CLIError::Code::upstream);
        EXPECT_EQ(error.message(), "The published price data for 'GB' could not be read.");
        EXPECT_TRUE(error.suggestions().empty());
    }
}

TEST(CLIPriceFeedTest, RefusesNewerDataAndReportsADocumentWithoutStorefronts)
{
    const CLIError newer = readError(R"({"schema": 2, "storefronts": [{"country": "us", "apps": {}}]})", "us");
    EXPECT_EQ(newer.code(), CLIError::Code::upstream);
    EXPECT_EQ(newer.message(), "The price data is newer than this build understands.");
    EXPECT_EQ(newer.suggestions(), std::vector<std::string>{"Update Korvane."});

    for (const std::string& body :
         std::vector<std::string>{R"({"schema": 1})", R"({"schema": 1, "storefronts": null})", document("[]")}) {
        SCOPED_TRACE(body);
        const CLIError none = readError(body, "Gb");
        EXPECT_EQ(none.code(), CLIError::Code::notFound);
        EXPECT_EQ(none.message(), "No price data published for 'Gb'.");
        EXPECT_TRUE(none.suggestions().empty());
    }
}

TEST(CLIPriceFeedTest, ADocumentLargerThanAnyRealFileIsRefusedWithAClearError)
{
    // Untouched anonymous pages cost no memory, however many there are.
    const std::size_t size = PriceSeed::kMaxDocumentBytes + 1;
    void* pages = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const CLIError error = readError(std::string_view(static_cast<const char*>(pages), size), "us");
    munmap(pages, size);
    EXPECT_EQ(error.code(), CLIError::Code::upstream);
    EXPECT_EQ(error.message(), "The published price data for 'us' is larger than any real price file (over 128 MB).");
}

TEST(CLIPriceFeedTest, AccessorsFollowTheLastTwoPoints)
{
    struct Case
    {
        std::string name;
        std::vector<double> prices;
        std::optional<double> lowest, highest, change, percent;
    };

    const std::vector<Case> cases = {
        {"no points", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"one point", {2.5}, 2.5, 2.5, std::nullopt, std::nullopt},
        {"went free", {4.99, 0}, 0, 4.99, -4.99, -100},
        {"was free", {0, 2.99}, 0, 2.99, 2.99, std::nullopt},
        {"earlier extremes", {1, 9, 3, 6}, 1, 9, 3, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History history;
        for (std::size_t i = 0; i < c.prices.size(); ++i) {
            history.points.push_back({"2024-01-0" + std::to_string(i + 1), c.prices[i]});
        }
        EXPECT_EQ(history.lowestRecorded(), c.lowest);
        EXPECT_EQ(history.highestRecorded(), c.highest);
        EXPECT_EQ(history.lastChange(), c.change);
        EXPECT_EQ(history.lastChangePercent(), c.percent);
    }
}

class CLIPriceFeedDownloadTest : public test::XdgTest
{
protected:
    CLIPriceFeed::Histories download(const std::string& country)
    {
        const HttpClient session(CLIPriceFeed::sessionOptions());
        return CLIPriceFeed::histories(session, country);
    }

    CLIError downloadError(const std::string& country)
    {
        try {
            download(country);
        } catch (const CLIError& error) {
            return error;
        }
        ADD_FAILURE() << "the download succeeded";
        return CLIError(CLIError::Code::internalFailure, "");
    }

    test::FakeStore store;
    test::ScopedEnv prices{"KORVANE_PRICE_DATA_URL", store.baseUrl() + "/"};
};

TEST_F(CLIPriceFeedDownloadTest, ReadsTheLowerCaseFileSentWithGzipContentEncoding)
{
    test::PriceDataHost::serveChanges(store, "gb", test::readOwnFixture("cli/changes-us.json"));
    const auto histories = download("GB");
    EXPECT_EQ(histories.size(), 5u);
    const auto requests = store.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/file/halvercot-prices/v1/changes-gb.json.gz");
}

TEST_F(CLIPriceFeedDownloadTest, StatusErrorsNameTheFileOrTheStatus)
{
    test::PriceDataHost::failChanges(store, "gb", 404);
    const CLIError missing = downloadError("GB");
    EXPECT_EQ(missing.code(), CLIError::Code::notFound);
    EXPECT_EQ(missing.message(), "No published price data at changes-gb.json.gz.");
    EXPECT_EQ(missing.suggestions(),
              std::vector<std::string>{"Tracked storefronts: us, gb, de, fr, ca, au, jp, it, es, nl"});

    test::PriceDataHost::failChanges(store, "gb", 503);
    const CLIError unavailable = downloadError("gb");
    EXPECT_EQ(unavailable.code(), CLIError::Code::upstream);
    EXPECT_EQ(unavailable.message(), "The price data server returned HTTP 503.");
    EXPECT_TRUE(unavailable.suggestions().empty());
}

TEST_F(CLIPriceFeedDownloadTest, ARawGzipBodyIsUnreadable)
{
    test::FakeReply reply = test::FakeReply::file(test::ownFixturesDir() / "cli/changes-us.json");
    reply.body = test::gzipped(reply.body);
    reply.contentType = "application/gzip";
    store.answer(test::PriceDataHost::changesPath("us"), reply);
    EXPECT_EQ(downloadError("us").message(), "The published price data for 'us' could not be read.");
}

TEST_F(CLIPriceFeedDownloadTest, ADownloadPastTheCapIsRefusedWithAClearError)
{
    test::PriceDataHost::serveChanges(store, "us", test::readOwnFixture("cli/changes-us.json"));
    auto options = CLIPriceFeed::sessionOptions();
    EXPECT_EQ(options.maxBodyBytes, PriceSeed::kMaxDocumentBytes);
    options.maxBodyBytes = 100;
    const HttpClient session(options);
    try {
        CLIPriceFeed::histories(session, "us");
        ADD_FAILURE() << "the download succeeded";
    } catch (const CLIError& error) {
        EXPECT_EQ(error.code(), CLIError::Code::upstream);
        EXPECT_EQ(error.message(),
                  "The published price data for 'us' is larger than any real price file (over 128 MB).");
    }
}

TEST_F(CLIPriceFeedDownloadTest, NoConfiguredHostIsAnUnavailableServiceAndNoRequest)
{
    test::ScopedEnv unset("KORVANE_PRICE_DATA_URL", std::nullopt);
    for (const std::string country : {"us", "zz9"}) {
        SCOPED_TRACE(country);
        const CLIError error = downloadError(country);
        EXPECT_EQ(error.code(), CLIError::Code::upstream);
        EXPECT_EQ(error.message(), "No price-data address is set: published price history is read only from the "
                                   "address in KORVANE_PRICE_DATA_URL.");
    }
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(CLIPriceFeedDownloadTest, ATransportFailurePassesThrough)
{
    std::string closedBase;
    {
        test::FakeStore gone;
        closedBase = gone.baseUrl();
    }
    test::ScopedEnv closed("KORVANE_PRICE_DATA_URL", closedBase);
    EXPECT_THROW(download("us"), TransportError);
}

} // namespace
} // namespace korvane
