#include "cli/CLIDealsPayload.h"
#include "cli/CLIJson.h"
#include "cli/CLIPriceHistoryPayload.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

CLIPriceFeed::History history(std::vector<double> prices, std::optional<std::string> name = "Example Editor")
{
    CLIPriceFeed::History record;
    record.trackId = 123;
    record.name = std::move(name);
    record.currency = "USD";
    for (std::size_t i = 0; i < prices.size(); ++i) {
        record.points.push_back({"2024-01-" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1), prices[i]});
    }
    return record;
}

TEST(CLIPriceHistoryPayloadTest, FillsPriceKeysOnlyWhenThePointsAllowThem)
{
    struct Case
    {
        std::string name;
        std::vector<double> prices;
        std::vector<std::string> keys;
    };

    const std::vector<Case> cases = {
        {"no points", {}, {"country", "currency", "name", "points", "trackId"}},
        {"one point",
         {4.99},
         {"country", "currency", "currentPrice", "highestRecorded", "lowestRecorded", "name", "points", "recordedFrom",
          "trackId"}},
        {"previous price of zero",
         {0, 4.99},
         {"country", "currency", "currentPrice", "highestRecorded", "lastChange", "lowestRecorded", "name", "points",
          "previousPrice", "recordedFrom", "trackId"}},
        {"a drop",
         {9.99, 4.99},
         {"country", "currency", "currentPrice", "highestRecorded", "lastChange", "lastChangePercent", "lowestRecorded",
          "name", "points", "previousPrice", "recordedFrom", "trackId"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto json = CLIPriceHistoryPayload(history(c.prices), "us").toJson();
        std::vector<std::string> keys;
        for (const auto& [key, value] : json.items()) {
            keys.push_back(key);
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(json["points"].size(), c.prices.size());
    }
    auto record = history({9.99, 4.99});
    record.generatedAt = Date::fromUnixTime(1709647629);
    const auto json = CLIPriceHistoryPayload(record, "us").toJson();
    EXPECT_DOUBLE_EQ(json["lastChangePercent"].get<double>(), (4.99 - 9.99) / 9.99 * 100);
    EXPECT_EQ(json["generatedAt"], "2024-03-05T14:07:09Z");
    EXPECT_EQ(json["recordedFrom"], "2024-01-01");
    EXPECT_EQ(json["points"][1], (nlohmann::json{{"date", "2024-01-02"}, {"price", 4.99}}));
}

TEST(CLIPriceHistoryPayloadTest, TextShowsTheLatestTwentyPricesAndTheLastChange)
{
    test::LocaleGuard guard("en_US.UTF-8");
    EXPECT_EQ(CLIPriceHistoryPayload::text(history({}, std::nullopt), "us"),
              "123\n\nStorefront    us\n\n0 recorded prices:");

    auto record = history({9.99, 4.99});
    record.seller = "Example\x1B Co";
    EXPECT_EQ(CLIPriceHistoryPayload::text(record, "us"), "Example Editor\n"
                                                          "Example Co\n"
                                                          "\n"
                                                          "Storefront    us\n"
                                                          "Now           $4.99\n"
                                                          "Recorded      $4.99 to $9.99\n"
                                                          "Last change   down 50% from $9.99\n"
                                                          "\n"
                                                          "2 recorded prices:\n"
                                                          "  2024-01-01   $9.99\n"
                                                          "  2024-01-02   $4.99\n"
                                                          "\n"
                                                          "Tracked since 2024-01-01.");

    EXPECT_NE(CLIPriceHistoryPayload::text(history({5, 5}), "us").find("Last change   up 0% from $5.00"),
              std::string::npos);
    EXPECT_EQ(CLIPriceHistoryPayload::text(history({0, 5}), "us").find("Last change"), std::string::npos);
    const std::string one = CLIPriceHistoryPayload::text(history({5}), "us");
    EXPECT_NE(one.find("1 recorded price:\n"), std::string::npos);

    std::vector<double> many(21, 1.0);
    const std::string text = CLIPriceHistoryPayload::text(history(many), "us");
    EXPECT_EQ(text.find("2024-01-01   "), std::string::npos);
    EXPECT_NE(text.find("  2024-01-02   $1.00\n"), std::string::npos);
    EXPECT_NE(text.find("  2024-01-21   $1.00\n  \xE2\x80\xA6 1 earlier, in --json\n\nTracked since 2024-01-01."),
              std::string::npos);
}

CLIDeal deal(std::optional<std::string> name, double percentOff, std::optional<std::string> currency = "USD")
{
    CLIDeal made;
    made.trackId = 123;
    made.name = std::move(name);
    made.currency = std::move(currency);
    made.wasPrice = 9.99;
    made.nowPrice = 4.99;
    made.percentOff = percentOff;
    return made;
}

TEST(CLIDealsPayloadTest, LinesAlignTheirColumns)
{
    test::LocaleGuard guard("en_US.UTF-8");
    EXPECT_EQ(deal("Example Editor", 50.1).textLine(),
              "123         Example Editor                   -50%   $9.99 -> $4.99");
    const std::string name32(32, 'n');
    EXPECT_EQ(deal(name32, 12.5).textLine(), "123         " + name32 + " -12%   $9.99 -> $4.99");
    EXPECT_EQ(deal(std::string(33, 'n'), 12.6).textLine(),
              "123         " + std::string(31, 'n') + "\xE2\x80\xA6 -13%   $9.99 -> $4.99");
    EXPECT_EQ(deal(std::nullopt, 50, std::nullopt).textLine(),
              "123         \xE2\x80\x94                                -50%   9.99 -> 4.99");
}

TEST(CLIDealsPayloadTest, TextCountsWhatIsListed)
{
    test::LocaleGuard guard("en_US.UTF-8");
    EXPECT_EQ(CLIDealsPayload::text({}, 0, "us"), "No price drops in the us storefront's latest data.");
    EXPECT_EQ(CLIDealsPayload::text({deal("A", 50)}, 1, "us"), "1 price drop (us)\n\n" + deal("A", 50).textLine());
    const std::vector<CLIDeal> ten(10, deal("A", 50));
    EXPECT_EQ(CLIDealsPayload::text(ten, 37, "us").substr(0, 27), "10 of 37 price drops (us)\n\n");
    EXPECT_EQ(CLIDealsPayload::text(std::vector<CLIDeal>(2, deal("A", 50)), 2, "us").substr(0, 18),
              "2 price drops (us)");

    CLIDealsPayload payload;
    payload.country = "us";
    payload.total = 1;
    payload.count = 1;
    payload.deals = {deal(std::nullopt, 50.1)};
    const auto json = payload.toJson();
    EXPECT_FALSE(json.contains("generatedAt"));
    EXPECT_EQ(json["minimumDropPercent"], 1.0);
    EXPECT_EQ(
        json["deals"][0],
        (nlohmann::json{
            {"trackId", 123}, {"currency", "USD"}, {"wasPrice", 9.99}, {"nowPrice", 4.99}, {"percentOff", 50.1}}));
}

} // namespace
} // namespace korvane
