#include "LocalStoreFixture.h"
#include "cli/CLILocalStore.h"
#include "cli/CLIPurchaseHistoryCommand.h"
#include "models/PurchasePricePoint.h"
#include "models/WatchedApp.h"

namespace korvane {
namespace {

using test::executeOnStore;
using test::makeApp;

// 2024-03-01, 02 and 03 at midnight UTC.
constexpr double kDay1 = 730944000;
constexpr double kDay2 = kDay1 + 86400;
constexpr double kDay3 = kDay2 + 86400;

const std::string kNotFoundUs =
    "42 isn't on the watchlist. Korvane records in-app purchase prices only for watched apps, from their first "
    "price check after being added.";

class CLIPurchaseHistoryTest : public test::LocalStoreTest
{
protected:
    struct Recorded
    {
        std::string country;
        std::string key;
        std::string name;
        std::optional<std::string> period;
        std::vector<std::pair<double, double>> pricesAndDays;
    };

    void write(const std::vector<std::string>& watchedIn, const std::vector<Recorded>& recorded)
    {
        writeStore([&](ModelContext& context) {
            for (const auto& country : watchedIn) {
                WatchedApp entry(makeApp(42, "Example Notes", 1.99), Platform::mac, country);
                context.insert(entry);
            }
            for (const auto& purchase : recorded) {
                for (const auto& [price, day] : purchase.pricesAndDays) {
                    PurchasePricePoint point(42, purchase.country, purchase.key, purchase.name, purchase.period, price,
                                             purchase.country == "de" ? "EUR" : "USD", Date::fromReferenceTime(day));
                    context.insert(point);
                }
            }
        });
    }

    void writeHistory()
    {
        write({"us", "de"}, {{"us", "basic", "Basic", std::nullopt, {{3.99, kDay1}, {4.99, kDay2}, {4.49, kDay3}}},
                             {"us", "Pro|P1M", "Pro", "P1M", {{3.99, kDay1}, {4.99, kDay2}}},
                             {"us", "pro.yearly", "Pro", "P1Y", {{39.99, kDay2}}},
                             {"us", "tip", "Tip", std::nullopt, {{0, kDay1}, {0.99, kDay2}}},
                             {"us", "undated", "Undated", std::nullopt, {{1.234, kDay1}}},
                             {"us", "long", std::string(36, 'Z'), std::nullopt, {{2, kDay1}}},
                             {"de", "Pro|P1M", "Pro", "P1M", {{4.49, kDay1}}}});
        executeOnStore("UPDATE ZPURCHASEPRICEPOINT SET ZDATE = NULL WHERE ZKEY = 'undated'");
    }
};

TEST_F(CLIPurchaseHistoryTest, NeedsExactlyOneTrackId)
{
    const std::string hints = "\n  try: korvane watchlist --json\n  try: korvane purchase-history 1091189122 --json\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "MISSING_REQUIRED"}, {{"abc"}, "VALIDATION"}, {{"12x"}, "VALIDATION"}, {{"1", "2"}, "VALIDATION"}};
    for (const auto& [words, code] : cases) {
        SCOPED_TRACE(code + " " + std::to_string(words.size()));
        auto arguments = words;
        arguments.insert(arguments.begin(), "purchase-history");
        auto run = test::runCLI(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "korvane: purchase-history needs one track ID." + hints);
        arguments.push_back("--json");
        run = test::runCLI(arguments);
        EXPECT_NE(run.err.find("\"code\": \"" + code + "\""), std::string::npos) << run.err;
    }
}

TEST_F(CLIPurchaseHistoryTest, TextListsEachPurchaseWithItsLastChange)
{
    writeHistory();
    const auto run = test::runCLI({"purchase-history", "+42", "-c", "us"});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto line = [](const std::string& label, const std::string& price, const std::string& rest) {
        return "  " + label + std::string(35 - label.size(), ' ') + price + std::string(11 - price.size(), ' ') + rest +
               "\n";
    };
    EXPECT_EQ(run.out, "Example Notes, in-app purchase prices\n"
                       "\n"
                       "us:\n" +
                           line("Basic", "$4.49", "was $4.99 (-10.0%)") +
                           line("Pro, per month", "$4.99", "was $3.99 (+25.1%)") +
                           line("Pro, per year", "$39.99", "unchanged since 2024-03-02") +
                           line("Tip", "$0.99", "was $0.00") + line("Undated", "$1.23", "") + "  " +
                           std::string(33, 'Z') + "\xE2\x80\xA6 $2.00      unchanged since 2024-03-01\n");
}

TEST_F(CLIPurchaseHistoryTest, JsonHoldsEveryPriceOfEveryStorefront)
{
    writeHistory();
    const auto run = test::runCLI({"purchase-history", "42", "--json"});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto json = parsed(run);
    EXPECT_EQ(json["trackId"], 42);
    EXPECT_EQ(json["name"], "Example Notes");
    EXPECT_EQ(json["watched"], true);
    ASSERT_EQ(json["storefronts"].size(), 2U);
    EXPECT_EQ(json["storefronts"][0]["country"], "de");
    const auto& us = json["storefronts"][1]["purchases"];
    EXPECT_EQ(us[0], nlohmann::json::parse(R"({"name": "Basic", "productId": "basic", "subscription": false,
        "currency": "USD", "price": 4.49, "since": "2024-03-03", "previousPrice": 4.99, "changePercent": -10.0,
        "changes": 2, "history": [{"date": "2024-03-01", "price": 3.99}, {"date": "2024-03-02", "price": 4.99},
        {"date": "2024-03-03", "price": 4.49}]})"));
    EXPECT_EQ(us[1], nlohmann::json::parse(R"({"name": "Pro", "subscription": true, "period": "per month",
        "periodDays": 30, "currency": "USD", "price": 4.99, "since": "2024-03-02", "previousPrice": 3.99,
        "changePercent": 25.1, "changes": 1, "history": [{"date": "2024-03-01", "price": 3.99},
        {"date": "2024-03-02", "price": 4.99}]})"));
    EXPECT_EQ(us[2]["periodDays"], 365);
    EXPECT_EQ(us[2]["productId"], "pro.yearly");
    EXPECT_EQ(us[3]["previousPrice"], 0.0);
    EXPECT_FALSE(us[3].contains("changePercent")) << "no percentage of a free price";
    EXPECT_FALSE(us[4].contains("since"));
    EXPECT_EQ(us[4]["history"], nlohmann::json::parse(R"([{"price": 1.23}])"));
}

// Only a purchase that became free has dropped by 100%, in the text and in the JSON.
TEST_F(CLIPurchaseHistoryTest, OnlyAFreePurchaseReadsAsAHundredPercentDrop)
{
    write({"us"}, {{"us", "big", "Big", std::nullopt, {{1234567.89, kDay1}, {1299.50, kDay2}}},
                   {"us", "cent", "Cent", std::nullopt, {{9.99, kDay1}, {0.01, kDay2}}},
                   {"us", "free", "Free", std::nullopt, {{9.99, kDay1}, {0, kDay2}}}});
    const auto json = parsed(test::runCLI({"purchase-history", "42", "--json"}));
    const auto& purchases = json["storefronts"][0]["purchases"];
    ASSERT_EQ(purchases.size(), 3U);
    const auto text = test::runCLI({"purchase-history", "42"}).out;
    for (const auto& [index, percent, written] :
         {std::tuple{0, -99.9, "(-99.9%)"}, std::tuple{1, -99.9, "(-99.9%)"}, std::tuple{2, -100.0, "(-100.0%)"}}) {
        SCOPED_TRACE(purchases[index].dump());
        EXPECT_EQ(purchases[index]["changePercent"], percent);
        const std::string name = purchases[index]["name"];
        const std::size_t line = text.find("  " + name);
        ASSERT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(written), std::string::npos) << text;
    }
}

// A price saved without its currency, or in another, is no price before the latest: no earlier price and no
// change is read across it.
TEST_F(CLIPurchaseHistoryTest, APriceWithoutItsCurrencyHasNoPriceBefore)
{
    struct Row
    {
        const char* name;
        const char* update;
    };

    const std::vector<Row> rows{
        {"the latest without a currency", "UPDATE ZPURCHASEPRICEPOINT SET ZCURRENCY = NULL WHERE ZPRICE = 4.99"},
        {"the earlier without a currency", "UPDATE ZPURCHASEPRICEPOINT SET ZCURRENCY = NULL WHERE ZPRICE = 9.99"},
        {"both without a currency", "UPDATE ZPURCHASEPRICEPOINT SET ZCURRENCY = NULL"},
        {"the earlier in another currency", "UPDATE ZPURCHASEPRICEPOINT SET ZCURRENCY = 'EUR' WHERE ZPRICE = 9.99"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write({"us"}, {{"us", "pro", "Pro", std::nullopt, {{9.99, kDay1}, {4.99, kDay2}}}});
        executeOnStore(row.update);
        const auto json = parsed(test::runCLI({"purchase-history", "42", "--json"}));
        const auto& purchase = json["storefronts"][0]["purchases"][0];
        EXPECT_EQ(purchase["price"], 4.99) << purchase;
        EXPECT_FALSE(purchase.contains("previousPrice")) << purchase;
        EXPECT_FALSE(purchase.contains("changePercent")) << purchase;
        executeOnStore("DELETE FROM ZPURCHASEPRICEPOINT");
        executeOnStore("DELETE FROM ZWATCHEDAPP");
    }
}

TEST_F(CLIPurchaseHistoryTest, TheCountryOptionKeepsOneStorefront)
{
    writeHistory();
    const auto json = parsed(test::runCLI({"purchase-history", "42", "-c", "DE", "--json"}));
    ASSERT_EQ(json["storefronts"].size(), 1U);
    EXPECT_EQ(json["storefronts"][0]["country"], "de");
    EXPECT_EQ(json["storefronts"][0]["purchases"][0]["currency"], "EUR");
    EXPECT_EQ(json["watched"], true);

    const auto run = test::runCLI({"purchase-history", "42", "-c", "gb"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.starts_with("korvane: 42 isn't on the watchlist for gb. Korvane records")) << run.err;
}

TEST_F(CLIPurchaseHistoryTest, AWatchedAppWithNothingRecordedEndsWithOne)
{
    write({"us", "gb"}, {});
    const std::string nothing = "  Nothing recorded yet. In-app prices are read with the watchlist's price checks, "
                                "every few hours while Korvane runs.";
    const std::string expected =
        "Example Notes, in-app purchase prices\n\ngb:\n" + nothing + "\n\nus:\n" + nothing + "\n";
    auto run = test::runCLI({"purchase-history", "42"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, expected);
    run = test::runCLI({"purchase-history", "42", "--json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(parsed(run)["storefronts"][0]["purchases"], nlohmann::json::array());

    executeOnStore("DROP TABLE ZPURCHASEPRICEPOINT");
    run = test::runCLI({"purchase-history", "42"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, expected) << "a store without recorded prices is no failure";
}

TEST_F(CLIPurchaseHistoryTest, AnAppNoLongerWatchedKeepsItsHistory)
{
    write({}, {{"us", "pro", "Pro", std::nullopt, {{1, kDay1}}}});
    const auto run = test::runCLI({"purchase-history", "42"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.starts_with("42, in-app purchase prices\nNo longer on the watchlist, so these stopped "
                                    "updating.\n\nus:\n"))
        << run.out;
    EXPECT_EQ(parsed(test::runCLI({"purchase-history", "42", "--json"}))["watched"], false);
}

TEST_F(CLIPurchaseHistoryTest, AnUnknownAppIsNotFoundWithOrWithoutAStore)
{
    const std::string err = "korvane: " + kNotFoundUs +
                            "\n  try: Add it to the watchlist in Korvane.\n  try: korvane info 42 --json lists "
                            "today's in-app purchases.\n";
    auto run = test::runCLI({"purchase-history", "42"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, err) << "no store is no data about this app, not a missing store";
    write({}, {{"us", "pro", "Pro", std::nullopt, {{1, kDay1}}}});
    run = test::runCLI({"purchase-history", "43"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.starts_with("korvane: 43 isn't on the watchlist.")) << run.err;
}

TEST_F(CLIPurchaseHistoryTest, PurchaseCountsTellTrackedAndChangedPerStorefront)
{
    write({"us"}, {{"us", "a", "A", std::nullopt, {{1, kDay1}, {2, kDay2}, {3, kDay3}}},
                   {"us", "b", "B", std::nullopt, {{1, kDay1}}},
                   {"de", "a", "A", std::nullopt, {{1, kDay1}}}});
    CLILocalStore store = CLILocalStore::open();
    const auto counts = CLICommands::purchaseCounts(store, {42, 43});
    ASSERT_EQ(counts.size(), 2U);
    EXPECT_EQ(counts.at("42|us").tracked, 2);
    EXPECT_EQ(counts.at("42|us").changed, 1);
    EXPECT_EQ(counts.at("42|de").tracked, 1);
    EXPECT_EQ(counts.at("42|de").changed, 0);
}

} // namespace
} // namespace korvane
