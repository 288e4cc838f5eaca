#include "StoreCommandFixture.h"
#include "cli/CLIChartCommands.h"
#include "cli/CLIChartPayload.h"
#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "models/ChartSnapshot.h"
#include "services/ChartPages.h"
#include "support/DamagedLibrary.h"

namespace korvane {
namespace {

using test::FakeReply;
using test::runCLI;

const std::string kMacFeed = "/us/rss/topfreemacapps/limit=200/json";

class CLIChartsCommandTest : public test::StoreCommandTest
{
protected:
    void answerMacChart()
    {
        store.answer(kMacFeed, cliFixture("feed-topfree-mac.json"));
        store.answer("/lookup", cliFixture("search-notes.json"));
        answerFlags();
    }

    void record(Date day, std::vector<std::int64_t> ids)
    {
        writeStore([&](ModelContext& context) {
            ChartSnapshot snapshot(chartKey(Platform::mac, ChartType::topFree, "us", 0), Platform::mac,
                                   ChartType::topFree, "us", 0, day, day, std::move(ids));
            context.insert(snapshot);
        });
    }
};

TEST_F(CLIChartsCommandTest, StoreWideChartWithMovementSinceTheRecordedDay)
{
    answerMacChart();
    const Date today = startOfLocalDay(Date::now());
    record(today.addingSeconds(-2 * kSecondsPerDay), {101, 102, 103, 104});
    record(today.addingSeconds(-kSecondsPerDay), {103, 101, 104});
    record(today, {102});
    const auto run = runCLI({"charts"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(store.requestsFor("/us/mac/charts/36").size(), 1u) << "the chart page is asked first";
    const std::string expected = "Top Free \xC2\xB7 mac \xC2\xB7 us\n"
                                 "Movement since " +
                                 CLICommands::dayText(today.addingSeconds(-kSecondsPerDay)) +
                                 ", from Korvane's daily record of the top 3.\n\n"
                                 "1    \xE2\x96\xB2"
                                 "1    101         Foo Writer: Notes                Free      4.5 (12)\n"
                                 "3    new   102         Pad Notes                        $2.99     no ratings\n"
                                 "4    \xE2\x96\xBC"
                                 "3    103         Gem Notes                        $9.99     4.8 (2K)\n"
                                 "5    \xE2\x96\xBC"
                                 "2    104         Tiny Notes                       Free      2.0 (5)\n";
    EXPECT_EQ(run.out, expected);

    const auto json = nlohmann::json::parse(runCLI({"charts", "--json", "-n", "2"}).out);
    EXPECT_EQ(json["query"]["scanned"], 4);
    EXPECT_EQ(json["movementDepth"], 3);
    EXPECT_EQ(json["count"], 2);
    EXPECT_EQ(json["results"][0]["movement"], "up");
    EXPECT_EQ(json["results"][0]["change"], 1);
    EXPECT_EQ(json["results"][0]["previousRank"], 2);
    EXPECT_EQ(json["results"][1]["rank"], 3);
    EXPECT_FALSE(json["results"][1].contains("previousRank"));
}

// A record that cannot be read is told, never taken for a chart that was never recorded.
TEST_F(CLIChartsCommandTest, ARecordThatCannotBeReadIsToldNotLeftOut)
{
    answerMacChart();
    record(startOfLocalDay(Date::now()).addingSeconds(-kSecondsPerDay), {103, 101, 104});
    test::damageTable(AppPaths::storeFile(), "ZCHARTSNAPSHOT");
    const auto run = runCLI({"charts"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "korvane: Could not read Korvane's database: database disk image is malformed\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(CLIChartsCommandTest, FiltersKeepTheStoreRanks)
{
    answerMacChart();
    auto run = runCLI({"charts", "--min-rating", "4", "--sort", "price-high", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    auto json = nlohmann::json::parse(run.out);
    EXPECT_FALSE(json.contains("movementSince")) << "no database, no movement";
    EXPECT_EQ(json["query"]["filters"], nlohmann::json({{"minRating", "4.0"}}));
    ASSERT_EQ(json["count"], 2);
    EXPECT_EQ(json["results"][0]["rank"], 4);
    EXPECT_EQ(json["results"][1]["rank"], 1);
    run = runCLI({"charts", "--min-rating", "4"});
    EXPECT_TRUE(run.out.starts_with("Top Free \xC2\xB7 mac \xC2\xB7 us \xE2\x80\x94 minRating 4.0, from 4 ranked\n\n"))
        << run.out;
    run = runCLI({"charts", "--min-rating", "5"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Top Free \xC2\xB7 mac \xC2\xB7 us \xE2\x80\x94 minRating 5.0, from 4 ranked\n\n"
                       "Nothing in this chart matches.\n");
}

TEST_F(CLIChartsCommandTest, CategoryChartsComeFromTheirOwnFeed)
{
    store.answer("/us/rss/topfreemacapps/genre=6014/limit=200/json", cliFixture("feed-topfree-mac.json"));
    store.answer("/lookup", cliFixture("search-notes.json"));
    answerFlags();
    for (const std::string genre : {"6014", "+6014", "Games", "games"}) {
        SCOPED_TRACE(genre);
        const auto run = runCLI({"charts", "--genre", genre, "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["query"]["genre"], "Games");
        EXPECT_EQ(json["query"]["genreId"], 6014);
        EXPECT_EQ(json["query"]["filters"], nlohmann::json::object());
        EXPECT_FALSE(json.contains("movementSince"));
    }
    EXPECT_EQ(store.requestsFor("/us/mac/charts/6014").size(), 4u);
    EXPECT_EQ(CLIChartCommands::resolveGenre("photo-video").name, "Photo & Video");
    const auto run = runCLI({"charts", "--genre", "6999"});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.starts_with("korvane: Unknown category '6999' for --genre.\n  try: Books\n")) << run.err;
}

TEST_F(CLIChartsCommandTest, ErrorTable)
{
    store.answer("/us/rss/toppaidapplications/genre=6014/limit=100/json", cliFixture("feed-empty.json"));

    struct Case
    {
        std::vector<std::string> words;
        int code;
        std::string err;
    };

    const std::vector<Case> cases = {
        {{"charts", "games"},
         2,
         "korvane: charts takes no arguments; pick a category with --genre.\n"
         "  try: korvane charts --chart top-paid --genre \"Developer Tools\" --json\n"},
        {{"charts", "--chart", "grossing"},
         2,
         "korvane: Apple publishes no mac top-grossing chart. Its Mac grossing feed returns the iPhone chart, so "
         "Korvane does not offer it.\n  try: --chart top-free\n  try: --chart top-paid\n"
         "  try: --chart top-grossing --platform iphone\n"},
        {{"charts", "--chart", "paid"},
         1,
         "korvane: Apple published no top-paid chart for mac in the us storefront.\n"
         "  try: Try --chart top-free, or another --genre.\n"},
        {{"charts", "--chart", "paid", "-p", "iphone", "--genre", "games"},
         1,
         "korvane: Apple published no top-paid chart for iphone in the us storefront under Games.\n"
         "  try: Try --chart top-free, or another --genre.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        store.clearRequests();
        const auto run = runCLI(c.words);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, c.err);
        if (c.code == 2) {
            EXPECT_EQ(store.requestCount(), 0u);
        }
    }
    store.answer("/us/rss/topfreemacapps/limit=200/json", FakeReply::withStatus(503));
    EXPECT_EQ(runCLI({"charts"}).code, 3);
}

TEST_F(CLIChartsCommandTest, IphoneChartFromItsPageAndTheRealFeed)
{
    store.answer("/us/iphone/charts/36", FakeReply::html(test::chartPage("top-free", {104, 102})));
    store.answer("/lookup", cliFixture("search-notes.json"));
    answerFlags();
    auto run = runCLI({"charts", "-p", "iphone", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["results"][0]["app"]["trackId"], 104);

    KORVANE_REAL_FIXTURE(feed, "rss-topfree-ios-us.json");
    store.answer("/us/iphone/charts/36", FakeReply::withStatus(404));
    store.answer("/us/rss/topfreeapplications/limit=100/json", FakeReply::json(feed));
    store.clearRequests();
    run = runCLI({"charts", "-p", "iphone", "--json"});
    const auto lookup = store.requestsFor("/lookup").at(0);
    EXPECT_GT(queryItem(lookup, "id").size(), 10u) << "the feed's ids are looked up";
}

TEST(CLIChartEntryTest, MovementAndBadges)
{
    CLIChartCommands::RecordedRanking day{Date::fromUnixTime(0), {{7, 7}, {4, 4}, {5, 5}}, 50};

    struct Case
    {
        std::int64_t id;
        int rank;
        std::optional<std::string> movement;
        std::string badge;
    };

    const std::vector<Case> cases = {{7, 4, "up",
                                      "\xE2\x96\xB2"
                                      "3"},
                                     {4, 7, "down",
                                      "\xE2\x96\xBC"
                                      "3"},
                                     {5, 5, "same", "="},
                                     {12, 12, "new", "new"},
                                     {60, 60, std::nullopt, ""},
                                     {7, 0, std::nullopt, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ITunesApp app;
        app.trackId = c.id;
        const CLIChartEntry entry(c.rank, app, day);
        EXPECT_EQ(entry.movement, c.movement);
        EXPECT_EQ(CLIChartCommands::movementBadge(entry), c.badge);
    }
}

} // namespace
} // namespace korvane
