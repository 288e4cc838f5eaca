#include "cli/CLIPriceCommands.h"

#include "cli/CLIRunner.h"
#include "platform/UserDefaults.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/LocaleGuard.h"
#include "support/PriceDataHost.h"
#include "support/TempXdg.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

using test::PriceDataHost::changesPath;

class CLIPriceCommandsTest : public test::XdgTest
{
protected:
    void SetUp() override { UserDefaults::standard().set("storefrontCountry", "us"); }

    void serve(const std::string& country, const std::string& document)
    {
        test::PriceDataHost::serveChanges(store, country, document);
    }

    void serveFixture(const std::string& country = "us")
    {
        serve(country, test::readOwnFixture("cli/changes-us.json"));
    }

    test::LocaleGuard locale{"en_US.UTF-8"};
    test::FakeStore store;
    test::ScopedEnv prices{"KORVANE_PRICE_DATA_URL", store.baseUrl()};
};

nlohmann::json parsed(const test::CLIRun& run)
{
    return nlohmann::json::parse(run.out);
}

// A "changes" document of one storefront from (track id, kind or "", prices) rows.
std::string changes(const std::vector<std::tuple<std::int64_t, std::string, std::vector<double>>>& apps,
                    bool withTime = true)
{
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [id, kind, prices] : apps) {
        nlohmann::json entry = {{"n", "App " + std::to_string(id)}, {"c", "USD"}, {"p", nlohmann::json::array()}};
        if (!kind.empty()) {
            entry["k"] = kind;
        }
        for (std::size_t i = 0; i < prices.size(); ++i) {
            entry["p"].push_back(
                {{"d", "2024-01-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1)}, {"v", prices[i]}});
        }
        entries[std::to_string(id)] = entry;
    }
    nlohmann::json document = {{"schema", 1}, {"storefronts", {{{"country", "us"}, {"apps", entries}}}}};
    if (withTime) {
        document["generatedAt"] = "2024-03-05T14:07:09Z";
    }
    return document.dump();
}

TEST_F(CLIPriceCommandsTest, PriceHistoryGivesTheAppsPublishedPrices)
{
    serveFixture();
    const auto run = test::runCLI({"price-history", "1024640650", "--json", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto json = parsed(run);
    EXPECT_EQ(json["trackId"], 1024640650);
    EXPECT_EQ(json["country"], "us");
    EXPECT_EQ(json["currentPrice"], 4.99);
    EXPECT_EQ(json["previousPrice"], 9.99);
    EXPECT_EQ(json["lowestRecorded"], 4.99);
    EXPECT_EQ(json["highestRecorded"], 14.99);
    EXPECT_EQ(json["recordedFrom"], "2024-01-10");
    EXPECT_EQ(json["generatedAt"], "2024-03-05T14:07:09Z");
    EXPECT_EQ(json["points"].size(), 3u);

    const auto text = test::runCLI({"price-history", "+1024640650"});
    ASSERT_EQ(text.code, 0);
    EXPECT_EQ(text.out.rfind("Example Editor\nExample Maker\n\nStorefront    us\nNow           $4.99\n", 0), 0u);
    EXPECT_NE(text.out.find("Last change   down 50% from $9.99\n"), std::string::npos);

    const auto single = parsed(test::runCLI({"price-history", "88", "--json"}));
    EXPECT_EQ(single["currentPrice"], 1.99);
    EXPECT_FALSE(single.contains("previousPrice"));
    EXPECT_FALSE(single.contains("lastChange"));
    EXPECT_FALSE(single.contains("lastChangePercent"));
    EXPECT_EQ(store.requestCount(), 3u) << "every run downloads the file again";
}

TEST_F(CLIPriceCommandsTest, PriceHistoryNeedsANumericTrackId)
{
    for (const auto& words : std::vector<std::vector<std::string>>{{"price-history"},
                                                                   {"price-history", ""},
                                                                   {"price-history", "slack"},
                                                                   {"price-history", "--json"},
                                                                   {"price-history", "12.5"},
                                                                   {"price-history", "99999999999999999999"}}) {
        SCOPED_TRACE(words.size() > 1 ? words[1] : "no words");
        const auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty());
        if (words.size() > 1 && words[1] == "--json") {
            const auto envelope = nlohmann::json::parse(run.err)["error"];
            EXPECT_EQ(envelope["code"], "MISSING_REQUIRED");
            EXPECT_EQ(envelope["suggestions"].size(), 2u);
        } else {
            EXPECT_EQ(run.err, "korvane: price-history needs a track ID.\n"
                               "  try: korvane search <name> --json\n"
                               "  try: korvane price-history 1024640650 --json\n");
        }
    }
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(CLIPriceCommandsTest, PriceHistoryStorefrontRules)
{
    serveFixture("us");
    serveFixture("gb");
    test::PriceDataHost::failChanges(store, "br", 404);

    // A typed code in capitals reads the lower-case file; only the message repeats it.
    auto run = test::runCLI({"price-history", "5", "-c", "GB"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "korvane: No recorded price changes for 5 in the GB storefront.\n"
                       "  try: The feed only carries apps whose price moved, not every app.\n"
                       "  try: Tracked storefronts: us, gb, de, fr, ca, au, jp, it, es, nl\n");
    EXPECT_EQ(store.requests().back().path, changesPath("gb"));
    EXPECT_EQ(parsed(test::runCLI({"price-history", "88", "-c", "GB", "--json"}))["country"], "gb");

    run = test::runCLI({"price-history", "5", "--json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(nlohmann::json::parse(run.err)["error"]["code"], "NOT_FOUND");

    run = test::runCLI({"price-history", "88", "--country", "br"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "korvane: No published price data at changes-br.json.gz.\n"
                       "  try: Tracked storefronts: us, gb, de, fr, ca, au, jp, it, es, nl\n");

    // A default storefront the feed does not track falls back to us.
    UserDefaults::standard().set("storefrontCountry", "br");
    run = test::runCLI({"price-history", "5"});
    EXPECT_EQ(run.err.rfind("korvane: No recorded price changes for 5 in the us storefront.\n", 0), 0u);
    EXPECT_EQ(store.requests().back().path, changesPath("us"));
    UserDefaults::standard().set("storefrontCountry", "de");
    test::runCLI({"price-history", "5"});
    EXPECT_EQ(store.requests().back().path, changesPath("de"));
}

TEST_F(CLIPriceCommandsTest, FeedFailuresEndTheCommandsWithTheirExitCodes)
{
    test::PriceDataHost::failChanges(store, "us", 503);
    for (const std::string command : {"price-history", "deals"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> words = {command, "--json"};
        if (command == "price-history") {
            words.push_back("1");
        }
        const auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(nlohmann::json::parse(run.err)["error"]["message"], "The price data server returned HTTP 503.");
        EXPECT_TRUE(run.waits.empty()) << "only rate limits are retried";
    }
    serve("us", R"({"schema": 2, "storefronts": []})");
    EXPECT_EQ(test::runCLI({"deals"}).code, 3);
    serve("us", "not json");
    EXPECT_EQ(test::runCLI({"deals", "-c", "US"}).err,
              "korvane: The published price data for 'US' could not be read.\n");
}

TEST_F(CLIPriceCommandsTest, WithoutAPriceDataAddressBothCommandsSaySoAndAskNothing)
{
    test::ScopedEnv unset("KORVANE_PRICE_DATA_URL", std::nullopt);
    for (std::vector<std::string> words :
         {std::vector<std::string>{"price-history", "1024640650"}, std::vector<std::string>{"deals", "-c", "gb"}}) {
        SCOPED_TRACE(words.front());
        auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "korvane: No price-data address is set: published price history is read only from the "
                           "address in KORVANE_PRICE_DATA_URL.\n"
                           "  try: Set KORVANE_PRICE_DATA_URL to the https address that publishes the price data, "
                           "then run the command again.\n");
        words.push_back("--json");
        run = test::runCLI(words);
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(nlohmann::json::parse(run.err)["error"]["code"], "UPSTREAM");
    }
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST(CLIDealsScanTest, OnlyTheLastChangeDecides)
{
    struct Case
    {
        std::string name;
        std::vector<double> prices;
        double threshold;
        std::optional<double> percentOff;
    };

    const std::vector<Case> cases = {
        {"half a percent", {100, 99.5}, 1, std::nullopt},
        {"exactly the threshold", {100, 99}, 1, 1},
        {"just under one percent", {10, 9.9}, 1, std::nullopt},
        {"went free", {4.99, 0}, 1, 100},
        {"a third", {3, 2}, 1, 33.3},
        {"two thirds", {3, 1}, 1, 66.7},
        {"no change", {5, 1, 1}, 1, std::nullopt},
        {"a rise", {1, 2}, 1, std::nullopt},
        {"a fall then a rise", {5, 1, 2}, 1, std::nullopt},
        {"a rise then a fall", {1, 5, 4}, 1, 20},
        {"from free", {0, 2}, 0, std::nullopt},
        {"one point", {5}, 0, std::nullopt},
        {"any fall at zero", {100, 99.99}, 0, 0},
        {"half at fifty", {10, 5}, 50, 50},
        {"under half at fifty", {10, 5.01}, 50, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLIPriceFeed::History history;
        history.trackId = 1;
        for (std::size_t i = 0; i < c.prices.size(); ++i) {
            history.points.push_back({"2024-01-0" + std::to_string(i + 1), c.prices[i]});
        }
        const auto found = CLICommands::findDeals({{1, history}}, c.threshold, std::nullopt);
        ASSERT_EQ(found.size(), c.percentOff ? 1u : 0u);
        if (c.percentOff) {
            EXPECT_DOUBLE_EQ(found[0].percentOff, *c.percentOff);
            EXPECT_EQ(found[0].wasPrice, c.prices[c.prices.size() - 2]);
            EXPECT_EQ(found[0].nowPrice, c.prices.back());
            EXPECT_EQ(found[0].changedOn, history.points.back().day);
        }
    }
}

TEST(CLIDealsScanTest, PlatformKeepsMacAppsOrEveryOtherAppAndTiesGoToTheSmallerId)
{
    CLIPriceFeed::Histories histories;
    const auto add = [&](std::int64_t id, std::optional<std::string> kind, double now) {
        CLIPriceFeed::History history;
        history.trackId = id;
        history.kind = std::move(kind);
        history.points = {{"2024-01-01", 10}, {"2024-01-02", now}};
        histories.emplace(id, history);
    };
    add(30, "mac-software", 5);
    add(20, "software", 5);
    add(10, std::nullopt, 2);
    add(40, "mac-software", 1);

    const auto ids = [&](std::optional<Platform> platform) {
        std::vector<std::int64_t> out;
        for (const auto& deal : CLICommands::findDeals(histories, 1, platform)) {
            out.push_back(deal.trackId);
        }
        return out;
    };
    EXPECT_EQ(ids(std::nullopt), (std::vector<std::int64_t>{40, 10, 20, 30}));
    EXPECT_EQ(ids(Platform::mac), (std::vector<std::int64_t>{40, 30}));
    EXPECT_EQ(ids(Platform::iphone), (std::vector<std::int64_t>{10, 20}));
    EXPECT_EQ(ids(Platform::ipad), ids(Platform::iphone));
}

// Every drop the command line writes, in deals' text and JSON and in price-history's text: only a
// price that became free has dropped by 100%, however close to 0 another came.
TEST_F(CLIPriceCommandsTest, OnlyAFreePriceReadsAsAHundredPercentDrop)
{
    struct Row
    {
        std::int64_t id;
        std::vector<double> prices;
        std::string text;
        double percentOff;
    };

    const std::vector<Row> rows = {
        {1, {1234567.89, 1299.50}, "-99%", 99.9},
        {2, {9.99, 0.01}, "-99%", 99.9},
        {3, {200, 1}, "-99%", 99.5},
        {4, {2000, 1}, "-99%", 99.9},
        {5, {9.99, 0}, "-100%", 100},
    };
    std::vector<std::tuple<std::int64_t, std::string, std::vector<double>>> apps;
    for (const Row& row : rows) {
        apps.emplace_back(row.id, "", row.prices);
    }
    serve("us", changes(apps));
    const auto text = test::runCLI({"deals"});
    ASSERT_EQ(text.code, 0) << text.err;
    const nlohmann::json deals = parsed(test::runCLI({"deals", "--json"}))["deals"];
    ASSERT_EQ(deals.size(), rows.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const auto listed = std::find_if(deals.begin(), deals.end(),
                                         [&](const nlohmann::json& deal) { return deal["trackId"] == row.id; });
        ASSERT_NE(listed, deals.end());
        EXPECT_EQ((*listed)["percentOff"], row.percentOff);
        const std::string name = "App " + std::to_string(row.id);
        const std::size_t line = text.out.find(name);
        ASSERT_NE(line, std::string::npos);
        EXPECT_EQ(text.out.substr(line + 33, row.text.size() + 1), row.text + " ") << text.out;
        const auto history = test::runCLI({"price-history", std::to_string(row.id)});
        EXPECT_NE(history.out.find("Last change   down " + row.text.substr(1) + " from"), std::string::npos)
            << history.out;
    }
}

TEST_F(CLIPriceCommandsTest, DealsListsTheBiggestDropsUpToTheLimit)
{
    std::vector<std::tuple<std::int64_t, std::string, std::vector<double>>> apps;
    for (int i = 1; i <= 30; ++i) {
        apps.push_back({1000 + i, i % 2 ? "mac-software" : "", {100, 100.0 - i}});
    }
    apps.push_back({5, "", {1, 2}});
    serve("us", changes(apps));

    auto run = test::runCLI({"deals", "-n", "10", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    auto json = parsed(run);
    EXPECT_EQ(json["country"], "us");
    EXPECT_EQ(json["total"], 30);
    EXPECT_EQ(json["count"], 10);
    EXPECT_EQ(json["minimumDropPercent"], 1.0);
    EXPECT_EQ(json["generatedAt"], "2024-03-05T14:07:09Z");
    ASSERT_EQ(json["deals"].size(), 10u);
    EXPECT_EQ(json["deals"][0], (nlohmann::json{{"trackId", 1030},
                                                {"name", "App 1030"},
                                                {"currency", "USD"},
                                                {"wasPrice", 100.0},
                                                {"nowPrice", 70.0},
                                                {"percentOff", 30.0},
                                                {"changedOn", "2024-01-02"}}));
    EXPECT_EQ(json["deals"][9]["trackId"], 1021);

    json = parsed(test::runCLI({"deals", "--min-drop", "25", "-p", "mac", "--json"}));
    EXPECT_EQ(json["total"], 3) << "29, 27 and 25 percent";
    EXPECT_EQ(json["minimumDropPercent"], 25.0);

    run = test::runCLI({"deals", "-n", "2"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.substr(0, 30), "2 of 30 price drops (us)\n\n1030");
}

TEST_F(CLIPriceCommandsTest, NoDealIsExitOneWithTheNormalOutput)
{
    serve("us", changes({{1, "", {1, 2}}, {2, "", {3}}}));
    serve("gb", changes({{1, "", {1, 2}}}));
    auto run = test::runCLI({"deals", "--json"});
    EXPECT_EQ(run.code, 1);
    auto json = parsed(run);
    EXPECT_EQ(json["count"], 0);
    EXPECT_EQ(json["total"], 0);
    EXPECT_EQ(json["deals"], nlohmann::json::array());
    EXPECT_EQ(json["generatedAt"], "2024-03-05T14:07:09Z");

    run = test::runCLI({"deals", "-c", "GB"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.out, "No price drops in the gb storefront's latest data.\n");
    EXPECT_EQ(store.requests().back().path, changesPath("gb"));

    serve("us", changes({}));
    json = parsed(test::runCLI({"deals", "--json"}));
    EXPECT_FALSE(json.contains("generatedAt")) << "a feed without apps carries no generation time";
}

TEST_F(CLIPriceCommandsTest, DealsTakesOnlyOptions)
{
    for (const auto& words : std::vector<std::vector<std::string>>{{"deals", "12"}, {"deals", "--json", "slack"}}) {
        const auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("deals takes no arguments, only options."), std::string::npos);
    }
    EXPECT_EQ(test::runCLI({"deals", "--min-drop", "lots"}).code, 2);
    EXPECT_EQ(store.requestCount(), 0u);
}

} // namespace
} // namespace korvane
