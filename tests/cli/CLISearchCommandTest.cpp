#include "StoreCommandFixture.h"
#include "cli/CLISearchCommandLine.h"
#include "models/OwnedApp.h"
#include "support/ShellRun.h"
#include "support/TextLines.h"

namespace korvane {
namespace {

using test::FakeReply;
using test::runCLI;

class CLISearchCommandTest : public test::StoreCommandTest
{
protected:
    void answerNotes()
    {
        store.answer("/search", cliFixture("search-notes.json"));
        answerFlags();
    }
};

TEST_F(CLISearchCommandTest, PlainSearchAsksForTheLimitAndMergesCatalogFacts)
{
    store.answer("/search", cliFixture("search-notes.json"));
    answerFlags("gb");
    const auto run = runCLI({"search", " notes", "--limit", "10", "-c", "GB", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto search = store.requestsFor("/search").at(0);
    EXPECT_EQ(queryItem(search, "term"), " notes") << "the term goes out as typed";
    EXPECT_EQ(queryItem(search, "limit"), "10");
    EXPECT_EQ(queryItem(search, "country"), "gb") << "a typed GB reads the gb storefront";
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["query"], nlohmann::json({{"term", " notes"},
                                             {"platform", "mac"},
                                             {"country", "gb"},
                                             {"limit", 10},
                                             {"scanned", 4},
                                             {"sort", "relevance"},
                                             {"filters", nlohmann::json::object()}}));
    EXPECT_EQ(json["count"], 4);
    // Mac apps, then the others, then the others again as Mac builds.
    const auto flags = store.requestsFor(catalogList("gb"));
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(queryItem(flags[0], "ids"), "101,103");
    EXPECT_EQ(queryItem(flags[0], "platform"), "mac");
    EXPECT_EQ(queryItem(flags[1], "ids"), "102,104");
    EXPECT_EQ(queryItem(flags[1], "platform"), "ipad");
    EXPECT_EQ(queryItem(flags[2], "platform"), "mac");
    const auto& results = json["results"];
    EXPECT_EQ(results[0]["rating"], 4.5) << "the catalog's rating replaces the search's";
    EXPECT_EQ(results[0]["hasInAppPurchases"], true);
    EXPECT_FALSE(results[1].contains("rating")) << "the Mac build has no rating";
    EXPECT_EQ(results[3]["ratingCount"], 5);
}

TEST_F(CLISearchCommandTest, IphoneSearchNeverAsksForMacBuilds)
{
    answerNotes();
    const auto run = runCLI({"search", "notes", "-p", "iphone", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(queryItem(store.requestsFor("/search").at(0), "entity"), "software");
    EXPECT_EQ(store.requestsFor(catalogList()).size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(run.out)["results"][1]["rating"], 3.5);
}

TEST_F(CLISearchCommandTest, FiltersAndSortsWorkOnTwoHundredApps)
{
    answerNotes();
    auto run = runCLI({"search", "notes", "--min-rating", "4", "--sort", "price-low", "--limit", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(queryItem(store.requestsFor("/search").at(0), "limit"), "200");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "1 result for \"notes\" (mac, us) \xE2\x80\x94 minRating 4.0, from 4 scanned");
    EXPECT_NE(run.out.find("101         Foo Writer: Notes"), std::string::npos) << run.out;

    store.clearRequests();
    run = runCLI({"search", "notes", "--sort", "price-high", "--json"});
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(queryItem(store.requestsFor("/search").at(0), "limit"), "200");
    EXPECT_EQ(json["query"]["sort"], "priceDescending");
    EXPECT_EQ(json["results"][0]["trackId"], 103);
}

TEST_F(CLISearchCommandTest, NothingLeftStillPrintsAndExitsOne)
{
    answerNotes();
    auto run = runCLI({"search", "notes", "--min-rating", "5", "--json"});
    EXPECT_EQ(run.code, 1);
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["count"], 0);
    EXPECT_EQ(json["results"], nlohmann::json::array());
    EXPECT_EQ(json["query"]["filters"], nlohmann::json({{"minRating", "5.0"}}));
    run = runCLI({"search", "notes", "--min-rating", "5"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "No results for \"notes\" (mac, us) \xE2\x80\x94 minRating 5.0, from 4 scanned.\n");
}

TEST_F(CLISearchCommandTest, HideOwnedLeavesOutOwnedApps)
{
    answerNotes();
    auto run = runCLI({"search", "notes", "--hide-owned", "--json"});
    EXPECT_EQ(nlohmann::json::parse(run.out)["count"], 4) << "no database hides nothing";
    writeStore([](ModelContext& context) {
        OwnedApp owned(test::makeApp(102, "Pad Notes"), Platform::iphone, "us", true, std::nullopt);
        context.insert(owned);
    });
    run = runCLI({"search", "notes", "--hide-owned", "--json"});
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["count"], 3);
    EXPECT_EQ(json["query"]["filters"], nlohmann::json({{"hideOwned", "true"}}));
    test::executeOnStore("DROP TABLE ZOWNEDAPP");
    run = runCLI({"search", "notes", "--hide-owned"});
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.err.starts_with("korvane: Could not read Korvane's database: ")) << run.err;
}

TEST_F(CLISearchCommandTest, AFailingCatalogLeavesTheSearchRecords)
{
    store.answer("/search", cliFixture("search-notes.json"));
    store.answer(catalogList(), FakeReply::withStatus(403));
    const auto run = runCLI({"search", "notes", "--json"});
    ASSERT_EQ(run.code, 3) << "the answer lacks the catalog's facts: " << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["results"][0]["rating"], 4.0);
    ASSERT_FALSE(json["failures"].empty());
    EXPECT_EQ(json["failures"][0]["message"], "Apple's server returned HTTP 403.");
}

// The lines are English whatever the region: Latin digits and English compact counts, with the
// region's separators; the storefront is the region's, also when only the region settings name it.
TEST_F(CLISearchCommandTest, TheRegionGivesTheStorefrontAndTheSeparatorsButNotTheWords)
{
    struct Row
    {
        test::RegionSettings settings;
        std::string country;
        std::string rating;
    };

    const std::vector<Row> rows = {
        {{"ja_JP.UTF-8", ""}, "jp", "4.8 (834K)"},
        {{"ar_EG.UTF-8", ""}, "eg", "4.8 (834K)"},
        {{"de_DE.UTF-8", ""}, "de", "4,8 (834K)"},
        {{"en_US.UTF-8", "de_DE.UTF-8"}, "de", "4,8 (834K)"},
    };
    std::string notes = test::readOwnFixture("cli/search-notes.json");
    notes.replace(notes.find("\"userRatingCount\": 2000"), 23, "\"userRatingCount\": 833834");
    store.answer("/search", FakeReply::json(notes));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings.lang + " with formats of " + row.settings.formats);
        const test::LocaleGuard pinned(row.settings);
        // The catalog knows none of them: the search's own ratings stay.
        store.answer(catalogList(row.country), FakeReply::json(R"({"data":[]})"));
        store.clearRequests();
        auto run = runCLI({"search", "notes", "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out)["query"]["country"], row.country);
        EXPECT_EQ(queryItem(store.requestsFor("/search").at(0), "country"), row.country);
        run = runCLI({"search", "notes"});
        EXPECT_NE(run.out.find("Gem Notes"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(row.rating), std::string::npos) << run.out;
    }
}

TEST_F(CLISearchCommandTest, ErrorTable)
{
    struct Case
    {
        std::vector<std::string> words;
        FakeReply reply;
        int code;
        std::string err;
    };

    const std::vector<Case> cases = {
        {{"search"},
         FakeReply::json("{}"),
         2,
         "korvane: search needs a term.\n  try: korvane search \"markdown editor\" --json\n"},
        {{"search", " \t "},
         FakeReply::json("{}"),
         2,
         "korvane: search needs a term.\n  try: korvane search \"markdown editor\" --json\n"},
        {{"search", "", "more"},
         FakeReply::json("{}"),
         2,
         "korvane: search needs a term.\n  try: korvane search \"markdown editor\" --json\n"},
        {{"search", "notes", "app"},
         FakeReply::json("{}"),
         2,
         "korvane: search takes one term; got 2.\n  try: Quote terms with spaces: korvane search \"notes app\"\n"},
        {{"search", "notes", "--limit", "0"},
         FakeReply::json("{}"),
         2,
         "korvane: Limit must be a whole number from 1 to 200; got '0'.\n  try: --limit 25\n"},
        {{"search", "notes"}, FakeReply::withStatus(503), 3, "korvane: Apple's server returned HTTP 503.\n"},
        {{"search", "notes"}, FakeReply::withStatus(404), 3, "korvane: Apple's server returned HTTP 404.\n"},
        {{"search", "notes"}, FakeReply::json("[1]"), 3, "korvane: Apple's reply could not be read.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        store.answer("/search", c.reply);
        const auto run = runCLI(c.words);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

// The message is a sentence a person reads; what failed and where the reader stopped is the JSON's detail.
TEST_F(CLISearchCommandTest, AnUndecodableReplyIsAnInternalFailureThatSaysWhatFailed)
{
    store.answer("/search", FakeReply::html("<html><body>Busy</body></html>"));
    auto run = runCLI({"search", "notes", "--json"});
    EXPECT_EQ(run.code, 3);
    const auto error = nlohmann::json::parse(run.err)["error"];
    EXPECT_EQ(error["code"], "INTERNAL");
    EXPECT_EQ(error["message"], "Apple's reply could not be read.");
    EXPECT_TRUE(error["detail"].get<std::string>().starts_with("The store's search reply: malformed JSON: "))
        << error["detail"];

    store.answer("/lookup", FakeReply::json(R"({"results":{}})"));
    run = runCLI({"info", "42"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "korvane: Apple's reply could not be read.\n");
}

TEST_F(CLISearchCommandTest, RateLimitsAreRetriedByTheFrameThenExitFour)
{
    store.answer("/search", FakeReply::withStatus(429));
    auto run = runCLI({"search", "notes", "--json"});
    EXPECT_EQ(run.code, 4);
    EXPECT_NE(run.err.find("\"RATE_LIMITED\""), std::string::npos) << run.err;
    EXPECT_EQ(run.waits, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(20), std::chrono::seconds(45)}));
    EXPECT_EQ(store.requestsFor("/search").size(), 3u);

    store.answerInTurn("/search", {FakeReply::withStatus(429), cliFixture("search-notes.json")});
    answerFlags();
    run = runCLI({"search", "notes", "--json"});
    EXPECT_EQ(run.code, 0) << run.err;
}

TEST(CLISearchOfflineTest, AnUnreachableStoreIsExitThree)
{
    test::TempXdg xdg;
    // A port nothing listens on: the fake store is started and stopped to find one.
    std::string base;
    {
        test::FakeStore gone;
        base = gone.baseUrl();
    }
    test::ScopedEnv search("KORVANE_SEARCH_URL", base);
    const auto run = runCLI({"search", "notes"});
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.err.starts_with("korvane: Could not reach Apple: ")) << run.err;
}

TEST_F(CLISearchCommandTest, RealSearchReplyAndBadUtf8StillAnswer)
{
    KORVANE_REAL_FIXTURE(reply, "search-ios-us.json");
    store.answer("/search", FakeReply::json(reply));
    answerFlags();
    auto run = runCLI({"search", "minecraft", "-p", "iphone", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_GT(nlohmann::json::parse(run.out)["count"].get<int>(), 0);
    run = runCLI({"search", "minecraft", "-p", "iphone"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.find(" results for \"minecraft\" (iphone, us)") != std::string::npos) << run.out;

    store.answer("/search", FakeReply::json(R"({"resultCount":1,"results":[{"trackId":7,"trackName":"Bad )" +
                                            std::string("\xff") + R"( name"}]})"));
    run = runCLI({"search", "bad", "--json"});
    EXPECT_NE(run.out, "\n") << run.err;
    EXPECT_NE(run.out.find("\"trackId\": 7"), std::string::npos) << run.out << run.err;
}

// The words a shell reads from a printed command line, one a line.
std::vector<std::string> shellWords(const std::string& line)
{
    return test::linesOf(test::ShellRun::of("printf '%s\\n' " + line).out);
}

// A saved search's term may start with "-": the line printed to run it again searches for that term.
TEST_F(CLISearchCommandTest, ASavedTermThatStartsWithADashRunsFromItsLine)
{
    for (const std::string term : {"--free", "-x", "-", "--"}) {
        SCOPED_TRACE(term);
        store.clearRequests();
        answerNotes();
        const std::string line =
            CLICommands::searchCommandLine(term, std::string("mac"), std::string("us"), std::nullopt, AppFilters());
        auto words = shellWords(line);
        ASSERT_GE(words.size(), 2U) << line;
        EXPECT_EQ(words.front(), "korvane") << line;
        words.erase(words.begin());
        const auto run = runCLI(words);
        ASSERT_EQ(run.code, 0) << line << "\n" << run.err;
        EXPECT_EQ(queryItem(store.requestsFor("/search").at(0), "term"), term) << line;
    }
    EXPECT_EQ(CLICommands::searchCommandLine("-x", std::nullopt, std::string("us"), std::nullopt, AppFilters()),
              "korvane search --country us --json -- \"-x\"");
}

} // namespace
} // namespace korvane
