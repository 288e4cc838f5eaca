#include "cli/CLIAppDetail.h"
#include "cli/CLIJson.h"
#include "cli/CLISearchPayload.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(CLIAppSummaryTest, LeavesOutWhatTheRecordLacks)
{
    auto bare = test::appRecord(1, "Bare");
    EXPECT_EQ(CLIAppSummary(bare).toJson(), (nlohmann::json{{"trackId", 1}, {"name", "Bare"}, {"free", true}}));

    auto full = test::appRecord(2, "Full");
    full.artistName = "Artist";
    full.price = 0.0;
    full.formattedPrice = "Free";
    full.averageUserRating = 4.5;
    full.userRatingCount = 0;
    full.fileSizeBytes = "123456789";
    full.releaseDate = Date::fromUnixTime(1709647629);
    full.trackViewUrl = "https://apps.example.com/us/app/full/id2";
    const auto json = CLIAppSummary(full).toJson();
    EXPECT_EQ(json["seller"], "Artist");
    EXPECT_EQ(json["price"], 0.0);
    EXPECT_EQ(json["formattedPrice"], "Free");
    EXPECT_EQ(json["free"], true);
    EXPECT_FALSE(json.contains("rating") || json.contains("ratingCount")) << "a count of 0 shows no rating";
    EXPECT_EQ(json["sizeBytes"], 123456789);
    EXPECT_EQ(json["releaseDate"], "2024-03-05T14:07:09Z");
    EXPECT_NE(CLICommands::jsonText(json)->find("\"https://apps.example.com/us/app/full/id2\""), std::string::npos);

    full.sellerName = "Seller";
    full.price = -0.0;
    full.userRatingCount = 10;
    EXPECT_EQ(CLIAppSummary(full).toJson()["seller"], "Seller");
    EXPECT_EQ(CLIAppSummary(full).free, true);
    EXPECT_EQ(CLIAppSummary(full).rating, 4.5);
    EXPECT_EQ(CLIAppSummary(full).ratingCount, 10);
    for (const char* size : {"12 MB", "", "99999999999999999999"}) {
        full.fileSizeBytes = size;
        EXPECT_FALSE(CLIAppSummary(full).sizeBytes) << size;
    }
    full.price = 1.99;
    EXPECT_FALSE(CLIAppSummary(full).free);
}

TEST(CLIAppSummaryTest, LinesAlignIdNamePriceAndRating)
{
    test::LocaleGuard guard("en_US.UTF-8");
    auto rated = test::appRecord(1024640650, std::string(34, 'a'));
    rated.price = 4.99;
    rated.currency = "USD";
    rated.averageUserRating = 4.56;
    rated.userRatingCount = 12345;
    EXPECT_EQ(CLIAppSummary::textLine(rated), "1024640650  " + std::string(34, 'a') + " $4.99     4.6 (12K)");

    auto longName = test::appRecord(7, std::string(35, 'b') + "\x1B");
    longName.averageUserRating = 4.5;
    longName.userRatingCount = 0;
    EXPECT_EQ(CLIAppSummary::textLine(longName),
              "7           " + std::string(33, 'b') + "\xE2\x80\xA6 Free      no ratings");
}

TEST(CLISearchPayloadTest, TextNamesTheSearchAndItsFilters)
{
    test::LocaleGuard guard("en_US.UTF-8");
    const std::map<std::string, std::string> filters = {{"price", "paid"}, {"maxSize", "2gb"}};
    EXPECT_EQ(CLISearchPayload::text({}, "photo editor", "mac", "us", 200, {}),
              "No results for \"photo editor\" (mac, us).");
    EXPECT_EQ(CLISearchPayload::text({}, "x", "iphone", "gb", 200, filters),
              "No results for \"x\" (iphone, gb) \xE2\x80\x94 maxSize 2gb, price paid, from 200 scanned.");

    const auto one = test::appRecord(1, "One");
    EXPECT_EQ(CLISearchPayload::text({one}, "x", "mac", "us", 50, {}),
              "1 result for \"x\" (mac, us)\n\n" + CLIAppSummary::textLine(one));
    EXPECT_EQ(CLISearchPayload::text({one, one}, "x", "mac", "us", 200, filters).substr(0, 75),
              "2 results for \"x\" (mac, us) \xE2\x80\x94 maxSize 2gb, price paid, from 200 scanned\n\n");
}

TEST(CLISearchPayloadTest, JsonCarriesTheQueryAndEveryResult)
{
    CLISearchPayload payload;
    payload.query = {"notes", "mac", "us", 25, 200, "relevance", {}};
    payload.results = {CLIAppSummary(test::appRecord(1, "One"))};
    payload.count = 1;
    const auto text = CLICommands::jsonText(payload.toJson());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({
  "count": 1,
  "query": {
    "country": "us",
    "filters": {},
    "limit": 25,
    "platform": "mac",
    "scanned": 200,
    "sort": "relevance",
    "term": "notes"
  },
  "results": [
    {
      "free": true,
      "name": "One",
      "trackId": 1
    }
  ]
})");
}

TEST(CLIAppDetailTest, WritesOnlyWhatIsKnownInSortedOrder)
{
    CLIAppDetail detail(CLIAppSummary(test::appRecord(1, "One")), "us", "mac");
    detail.architecture = "Apple silicon and Intel";
    detail.recentVersions = std::vector{CLIVersionEntry(VersionEntry{"2.0", Date::fromUnixTime(1709647629), {}})};
    const auto json = detail.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "architecture", "country", "platform", "recentVersions"}));
    EXPECT_EQ(json["recentVersions"][0], (nlohmann::json{{"version", "2.0"}, {"releaseDate", "2024-03-05T14:07:09Z"}}));
}

TEST(CLIAppDetailTest, DatesFollowTheLocaleAndTimeZone)
{
    const Date late = Date::fromUnixTime(1709677800); // 2024-03-05 22:30 UTC
    {
        test::LocaleGuard guard("en_US.UTF-8", "UTC");
        EXPECT_EQ(CLIAppDetail::dateText(late), "Mar 5, 2024");
    }
    {
        test::LocaleGuard guard("en_GB.UTF-8", "Asia/Tokyo");
        EXPECT_EQ(CLIAppDetail::dateText(late), "6 Mar 2024");
    }
}

} // namespace
} // namespace korvane
