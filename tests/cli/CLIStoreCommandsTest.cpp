/*
 * Drives the compare and storefronts commands through test::runCLI against a fake store and checks
 * what a user or a script sees. A test first sets the replies for each path, then runs the
 * command, then reads the exit code, the two output streams, the recorded waits and the requests
 * the store received. The fixture points the search and web addresses at the fake store, so the
 * replies must be in place before the run. The exit codes expected here are 0 for a full answer, 1
 * for not found, 2 for wrong words, 3 for a failed request and 4 for rate limiting.
 */
#include "cli/CLIRunner.h"
#include "platform/UserDefaults.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/LocaleGuard.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

using namespace std::chrono_literals;

// Member order matters: the two ScopedEnv initializers call store.baseUrl(), and members are
// constructed in the order they are declared, so store has to stay above search and web.
class CLIStoreCommandsTest : public test::XdgTest
{
protected:
    // Runs without -c then use the us storefront, which is why the catalog paths in the tests
    // contain /us/.
    void SetUp() override { UserDefaults::standard().set("storefrontCountry", "us"); }

    test::FakeReply fixture(const std::string& name) const
    {
        return test::FakeReply::file(test::ownFixturesDir() / "cli" / name);
    }

    // Builds a lookup reply whose resultCount follows from the list. An empty list gives a count
    // of 0 and an empty results array, which the commands read as an app that is not in that
    // storefront.
    static test::FakeReply lookupOf(const std::vector<nlohmann::json>& apps)
    {
        return test::FakeReply::json(nlohmann::json{{"resultCount", apps.size()}, {"results", apps}}.dump());
    }

    // formatted is given apart from price because the commands hand on the store's own text, such
    // as "1,99 €", next to the number.
    static nlohmann::json app(std::int64_t id, const std::string& name, double price, const std::string& formatted,
                              const std::string& currency)
    {
        return {{"trackId", id},
                {"trackName", name},
                {"price", price},
                {"formattedPrice", formatted},
                {"currency", currency}};
    }

    // Reduces the catalog requests to "id:platform" pairs in the order they are recorded. A
    // request for /api/apps/v1/catalog/us/apps/111 with platform=ipad becomes "111:ipad": the text
    // after the last slash, a colon and the query value. A catalog request without a platform item
    // adds nothing.
    std::vector<std::string> catalogPlatforms() const
    {
        std::vector<std::string> platforms;
        for (const auto& request : store.requests()) {
            if (request.path.starts_with("/api/apps/v1/catalog/")) {
                for (const auto& [name, value] : request.queryItems) {
                    if (name == "platform") {
                        platforms.push_back(request.path.substr(request.path.rfind('/') + 1) + ":" + value);
                    }
                }
            }
        }
        return platforms;
    }

    // The expected texts group thousands with a comma, as in 12,345, so the tests fix the locale
    // instead of taking the machine's.
    test::LocaleGuard locale{"en_US.UTF-8"};
    test::FakeStore store;
    test::ScopedEnv search{"KORVANE_SEARCH_URL", store.baseUrl()};
    test::ScopedEnv web{"KORVANE_WEB_URL", store.baseUrl()};
};

TEST_F(CLIStoreCommandsTest, CompareListsTheAppsInTheOrderGivenWithTheirFirstYear)
{
    store.answer("/lookup", fixture("lookup-compare.json"));
    store.answer("/api/apps/v1/catalog/us/apps/111", fixture("compare-enrichment.json"));
    // The lookup knows 111 and 222, and 333 ends up under missing, so no catalog reply is prepared
    // for 333.
    store.answer("/api/apps/v1/catalog/us/apps/222", test::FakeReply::withStatus(404));

    const auto run = test::runCLI({"compare", "111", "222", "333", "--json"});
    // An assertion that stops the test, because parsing output that is not JSON would throw and
    // hide the error text.
    ASSERT_EQ(run.code, 3) << "one app's catalog details failed: " << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["country"], "us");
    // Counts the apps found, not the ids given: three were asked for and 333 is reported apart.
    EXPECT_EQ(json["count"], 2);
    EXPECT_EQ(json["missing"], nlohmann::json::array({333}));
    ASSERT_EQ(json["apps"].size(), 2u);

    const auto& notes = json["apps"][0];
    EXPECT_EQ(notes["trackId"], 111);
    EXPECT_EQ(notes["seller"], "Example Artist");
    EXPECT_EQ(notes["rating"], 4.6) << "the catalog's rating replaces the lookup's";
    EXPECT_EQ(notes["ratingCount"], 12345);
    EXPECT_EQ(notes["purchasesChecked"], true);
    EXPECT_EQ(notes["subscription"]["name"], "Yearly");
    EXPECT_EQ(notes["subscription"]["period"], "per year");
    EXPECT_EQ(notes["oneTimeUnlock"]["name"], "Lifetime");
    // The app is free and its subscription costs 49.99 a year, so the first year is 0 + 49.99. The
    // one-time unlock is an alternative to the subscription and is not added.
    EXPECT_DOUBLE_EQ(notes["firstYearCost"].get<double>(), 49.99);

    const auto& mac = json["apps"][1];
    EXPECT_EQ(mac["trackId"], 222);
    // Marks that the absence of a subscription below means "not known" and not "none".
    EXPECT_EQ(mac["purchasesChecked"], false);
    EXPECT_EQ(mac["error"], "Apple's server returned HTTP 404.");
    EXPECT_EQ(json["failures"], nlohmann::json::parse(R"([{"code": "UPSTREAM", "message": "Apple's server returned )"
                                                      R"(HTTP 404.", "part": "the catalog details of 222"}])"));
    EXPECT_EQ(mac["rating"], 4.2) << "a failed catalog request keeps the lookup's rating";
    // A priced app keeps a first-year figure without its catalog details: the 4.99 purchase price
    // alone. The next test covers the free app, where the field is left out.
    EXPECT_EQ(mac["firstYearCost"], 4.99);
    EXPECT_FALSE(mac.contains("subscription"));

    // No -p was given, so each app is asked for on a platform of its own.
    EXPECT_EQ(catalogPlatforms(), (std::vector<std::string>{"111:ipad", "222:mac"}));
    // Two found apps make one pause. The missing 333 causes neither a catalog request nor a wait.
    EXPECT_EQ(run.waits, std::vector<std::chrono::milliseconds>{1200ms}) << "a pause before every app but the first";
    const auto lookups = store.requestsFor("/lookup");
    // All three ids travel in one lookup, joined by commas in the order given.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].queryItems, (test::HeaderList{{"id", "111,222,333"}, {"country", "us"}}));
}

// A free app whose catalog did not answer readably has no known first year: it is not an app without purchases.
TEST_F(CLIStoreCommandsTest, CompareTellsAnUnansweredCatalogFromAnAppWithoutPurchases)
{
    store.answer("/lookup", fixture("lookup-compare.json"));
    store.answer("/api/apps/v1/catalog/us/apps/222", fixture("compare-enrichment.json"));
    // Two ways of not answering: an error status, and a body that arrives but is not the JSON the
    // catalog reader needs. Both must lead to the same result.
    const std::vector<std::pair<const char*, test::FakeReply>> failures = {
        {"refused", test::FakeReply::withStatus(404)},
        {"an HTML page", test::FakeReply::html("<html>Busy</html>")},
    };
    for (const auto& [name, reply] : failures) {
        SCOPED_TRACE(name);
        // Setting a reply for a path again replaces the earlier one, so each pass sees its own
        // failure for 111 while 222 keeps its good reply.
        store.answer("/api/apps/v1/catalog/us/apps/111", reply);
        // 222 comes first here, so the app with the failed catalog request is at index 1.
        const auto run = test::runCLI({"compare", "222", "111", "--json"});
        ASSERT_EQ(run.code, 3) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        ASSERT_EQ(json["apps"].size(), 2u);
        EXPECT_EQ(json["apps"][0]["purchasesChecked"], true);
        const auto& notes = json["apps"][1];
        EXPECT_EQ(notes["trackId"], 111);
        EXPECT_EQ(notes["purchasesChecked"], false);
        EXPECT_EQ(notes["rating"], 3.0) << "the lookup's rating stays";
        // The field is absent, not 0. A zero would claim that the free app costs nothing in its
        // first year, although its purchases were never seen.
        EXPECT_FALSE(notes.contains("firstYearCost")) << notes;
    }
}

TEST_F(CLIStoreCommandsTest, CompareTextSetsTheAppsSideBySide)
{
    store.answer("/lookup", fixture("lookup-compare.json"));
    store.answer("/api/apps/v1/catalog/us/apps/111", fixture("compare-enrichment.json"));
    store.answer("/api/apps/v1/catalog/us/apps/222", test::FakeReply::withStatus(404));

    const auto run = test::runCLI({"compare", "111", "222", "333"});
    ASSERT_EQ(run.code, 3) << run.err;
    // Compares the whole text, so blank lines and column widths count too. Labels are padded to 14
    // columns: "Subscription" has 12 letters and gets 2 spaces, "Price" has 5 and gets 9. The
    // failure is told at the end of standard output, below the apps that could be compared.
    EXPECT_EQ(run.out, "Comparing 2 apps (us)\n"
                       "\n"
                       "Example Notes\n"
                       "  Price         Free\n"
                       "  Rating        4.6 (12,345)\n"
                       "  Subscription  $49.99 per year\n"
                       "  One-time      Lifetime: $99.99\n"
                       "  First year    $49.99\n"
                       "\n"
                       "Example Mac Editor\n"
                       "  Price         $4.99\n"
                       "  Rating        4.2 (80)\n"
                       "  First year    $4.99\n"
                       "\n"
                       "Not found in this storefront: 333\n"
                       "\n"
                       "Incomplete: the store could not be asked for the catalog details of 222. Apple's server "
                       "returned HTTP 404.\n");
}

TEST_F(CLIStoreCommandsTest, ComparePlatformOptionAndRepeatedIds)
{
    store.answer("/lookup", fixture("lookup-compare.json"));
    // One reply for every catalog path, since this test looks at order and platform and not at
    // each app's details.
    store.answerPrefix("/api/apps/v1/catalog/", fixture("compare-enrichment.json"));

    const auto run = test::runCLI({"compare", "222", "111", "222", "-p", "ipad", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    // Repeated ids are not merged: 222, 111, 222 gives three entries, with 222 at both ends.
    EXPECT_EQ(json["count"], 3);
    EXPECT_EQ(json["apps"][0]["trackId"], 222);
    EXPECT_EQ(json["apps"][2]["trackId"], 222);
    EXPECT_EQ(json["missing"], nlohmann::json::array());
    // Three entries give two pauses; the repeated app is waited for like any other.
    EXPECT_EQ(run.waits, (std::vector<std::chrono::milliseconds>{1200ms, 1200ms}));
    // -p ipad applies to every app, including 222, which the first test shows being asked for as
    // mac without the option.
    for (const auto& platform : catalogPlatforms()) {
        EXPECT_TRUE(platform.ends_with(":ipad")) << platform;
    }
}

TEST_F(CLIStoreCommandsTest, CompareErrorTable)
{
    struct Case
    {
        std::vector<std::string> words;
        int code;
        std::string report;
    };

    // The rows also pin the order of the checks. "compare slack" has too few words as well, yet it
    // is told that only track IDs are accepted, so the form of the ids is checked before their
    // number.
    const std::vector<Case> cases = {
        {{"compare"},
         2,
         "korvane: compare needs at least two track IDs.\n  try: korvane compare 1091189122 1225570693 --json\n"},
        {{"compare", "111"},
         2,
         "korvane: compare needs at least two track IDs.\n  try: korvane compare 1091189122 1225570693 --json\n"},
        {{"compare", "slack"},
         2,
         "korvane: compare takes track IDs only.\n  try: korvane search <name> --json to find them\n"},
        {{"compare", "1", "2", "x3"},
         2,
         "korvane: compare takes track IDs only.\n  try: korvane search <name> --json to find them\n"},
        {{"compare", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2, "korvane: compare takes at most 8 apps.\n"},
        {{"compare", "1", "2", "--limit", "0"},
         2,
         "korvane: Limit must be a whole number from 1 to 200; got '0'.\n  try: --limit 25\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.size());
        const auto run = test::runCLI(c.words);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, c.report);
    }
    // Wrong words must be refused before the network is used. This has to stand ahead of the run
    // below, which does reach the store.
    EXPECT_EQ(store.requestCount(), 0u);

    store.answer("/lookup", fixture("lookup-compare.json"));
    store.answerPrefix("/api/apps/v1/catalog/", fixture("compare-enrichment.json"));
    // Nine ids were refused above and eight pass here, which fixes the limit from both sides. The
    // fixture knows 111, so the run does not end as not found, and ids that are missing do not
    // fail it.
    EXPECT_EQ(test::runCLI({"compare", "1", "2", "3", "4", "5", "6", "7", "111"}).code, 0) << "eight ids are fine";
}

TEST_F(CLIStoreCommandsTest, CompareLookupFailures)
{
    // The store answered and knows none of the ids, so this is not found with code 1, unlike the
    // failed requests that follow.
    store.answer("/lookup", lookupOf({}));
    auto run = test::runCLI({"compare", "1", "2"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "korvane: None of those IDs exist in the us storefront.\n");

    store.answer("/lookup", test::FakeReply::withStatus(429));
    // Drops the request of the first run, so that the count of 3 below belongs to the rate-limited
    // run alone.
    store.clearRequests();
    run = test::runCLI({"compare", "1", "2", "--json"});
    EXPECT_EQ(run.code, 4);
    EXPECT_EQ(run.waits, (std::vector<std::chrono::milliseconds>{20s, 45s}));
    // One first try and two retries make three requests, with the 20 and 45 second waits between
    // them.
    EXPECT_EQ(store.requestCount(), 3u) << "the frame retries twice";
    EXPECT_NE(run.err.find(R"("message": "Apple is rate limiting this address (HTTP 429).")"), std::string::npos);

    store.answer("/lookup", test::FakeReply::withStatus(500));
    run = test::runCLI({"compare", "1", "2"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "korvane: Apple's server returned HTTP 500.\n");
}

TEST_F(CLIStoreCommandsTest, CompareWithoutNetworkIsOffline)
{
    std::string closedBase;
    {
        // The store is destroyed at the end of this block, which leaves a base address where
        // nothing listens any more.
        test::FakeStore gone;
        closedBase = gone.baseUrl();
    }
    // Overrides the fixture's search address until the end of the test.
    test::ScopedEnv closed("KORVANE_SEARCH_URL", closedBase);
    const auto run = test::runCLI({"compare", "1", "2", "--no-retry"});
    EXPECT_EQ(run.code, 3);
    // Checks the start of the message and leaves the rest open, because the reason after the colon
    // comes from the transport.
    EXPECT_EQ(run.err.rfind("korvane: Could not reach Apple: ", 0), 0u) << run.err;
}

TEST_F(CLIStoreCommandsTest, StorefrontsAsksEachTrackedStorefrontInTurn)
{
    const auto empty = lookupOf({});
    // One reply for each tracked storefront, by position: index 2 is de, index 6 is jp and index 8
    // is es, as the list of asked countries at the end shows.
    std::vector<test::FakeReply> replies(10, empty);
    replies[2] = test::FakeReply::withStatus(404);
    // The string is split after \xA5 because a hex escape takes every hex digit that follows, so
    // "\xA5800" would be read as one oversized character.
    replies[6] = lookupOf({app(5, "Nur in Japan", 800,
                               "\xC2\xA5"
                               "800",
                               "JPY")});
    // A second name in a later storefront, there to show that it does not replace the one from jp.
    replies[8] = lookupOf({app(5, "Later Name", 1.99, "1,99 \xE2\x82\xAC", "EUR")});
    // Replies are handed out in the order the requests arrive, so they match the storefronts only
    // while the command asks one after the other.
    store.answerInTurn("/lookup", replies);

    // The second id, -c and -p leave the result alone: 5 is the id asked for, and the tracked list
    // is walked from us on.
    const auto run = test::runCLI({"storefronts", "5", "7", "-c", "fr", "-p", "mac", "--json"});
    ASSERT_EQ(run.code, 3) << "one storefront failed: " << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["trackId"], 5);
    EXPECT_EQ(json["name"], "Nur in Japan") << "the first storefront in list order names the app";
    ASSERT_EQ(json["storefronts"].size(), 10u);
    EXPECT_EQ(json["storefronts"][0], (nlohmann::json{{"country", "us"}, {"available", false}}));
    EXPECT_EQ(json["storefronts"][1], (nlohmann::json{{"country", "gb"}, {"available", false}}));
    // A failed storefront has an error and no available field, so a script cannot mistake it for
    // false.
    EXPECT_EQ(json["storefronts"][2],
              (nlohmann::json{{"country", "de"}, {"error", "Apple's server returned HTTP 404."}}))
        << "a storefront that failed is not one that does not sell the app";
    EXPECT_EQ(json["failures"].size(), 1u);
    EXPECT_EQ(json["failures"][0]["part"], "the de storefront");
    EXPECT_EQ(json["storefronts"][6], (nlohmann::json{{"country", "jp"},
                                                      {"available", true},
                                                      {"price", 800.0},
                                                      {"formattedPrice", "\xC2\xA5"
                                                                         "800"},
                                                      {"currency", "JPY"}}));

    std::vector<std::string> asked;
    for (const auto& request : store.requestsFor("/lookup")) {
        // The query items are read by position, id first and country second, so this also fixes
        // their order.
        asked.push_back(request.queryItems.at(1).second);
        EXPECT_EQ(request.queryItems.at(0), (std::pair<std::string, std::string>{"id", "5"}));
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"us", "gb", "de", "fr", "ca", "au", "jp", "it", "es", "nl"}));
}

TEST_F(CLIStoreCommandsTest, StorefrontsTextMarksWhereTheAppIsNotSold)
{
    std::vector<test::FakeReply> replies(10, lookupOf({app(5, "Example Editor", 4.99, "$4.99", "USD")}));
    replies[1] = lookupOf({});
    // An app that is sold but has no price in the record. It must show a dash and not "not sold
    // here", which is kept for GB, where the lookup came back empty.
    replies[3] = lookupOf({nlohmann::json{{"trackId", 5}, {"trackName", "Sans Prix"}}});
    store.answerInTurn("/lookup", replies);
    const auto run = test::runCLI({"storefronts", "5"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The bytes E2 80 94 are the dash in UTF-8.
    EXPECT_EQ(run.out, "Example Editor\n\nUS    $4.99\nGB    not sold here\nDE    $4.99\nFR    \xE2\x80\x94\n"
                       "CA    $4.99\nAU    $4.99\nJP    $4.99\nIT    $4.99\nES    $4.99\nNL    $4.99\n");
}

TEST_F(CLIStoreCommandsTest, BrokenUtf8InStoreTextNeverEmptiesTheJson)
{
    const std::string broken = std::string(R"({"resultCount": 1, "results": [{"trackId": 5, "trackName": "Caf)") +
                               "\xE9" + R"( \u001b[31m", "price": 1, "formattedPrice": "$1.00", "currency": "USD"}]})";
    store.answer("/lookup", test::FakeReply::json(broken));
    store.answerPrefix("/api/apps/v1/catalog/", fixture("compare-enrichment.json"));
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"storefronts", "5", "--json"}, {"compare", "5", "5", "--json"}}) {
        SCOPED_TRACE(words[0]);
        const auto run = test::runCLI(words);
        // By default nlohmann's dump throws on invalid UTF-8, so a name passed on unchanged would
        // cost the whole answer.
        ASSERT_EQ(run.code, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        // compare has a name for each app, while storefronts has one for the whole answer.
        const std::string name = words[0] == "compare" ? json["apps"][0]["name"] : json["name"];
        // Checks the letters before the bad byte and leaves open what takes its place.
        EXPECT_EQ(name.rfind("Caf", 0), 0u);
    }
    const auto text = test::runCLI({"storefronts", "5"});
    EXPECT_EQ(text.out.find('\x1B'), std::string::npos) << "no control characters reach the terminal";
}

TEST_F(CLIStoreCommandsTest, StorefrontsErrorTable)
{
    // No word, a word that is not a number, an empty word, and an option where the id should be.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"storefronts"}, {"storefronts", "slack"}, {"storefronts", ""}, {"storefronts", "--json"}}) {
        const auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("storefronts needs a track ID."), std::string::npos);
    }
    EXPECT_EQ(store.requestCount(), 0u);

    // When no storefront answers, the run failed: rate limited, or the store is out of reach. Not found needs
    // a storefront that answered without the app.
    store.answer("/lookup", test::FakeReply::withStatus(429));
    auto run = test::runCLI({"storefronts", "5", "--no-retry"});
    EXPECT_EQ(run.code, 4);
    // A run in which no storefront answered prints no half-filled table, which a script might read
    // as an answer.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvane: Apple is rate limiting this address (HTTP 429).\n"
                       "  try: Wait a minute, then run the same command again.\n");
    run = test::runCLI({"storefronts", "5"});
    EXPECT_EQ(run.code, 4);
    EXPECT_EQ(run.waits, (std::vector<std::chrono::milliseconds>{20s, 45s})) << "the frame waits and runs it again";

    // jp answers without the app and the others are rate limited. That is the mixed case: one real
    // "no" is not enough to report not found.
    store.answerWith("/lookup", [this](const test::RecordedRequest& request) {
        const bool answers = test::queryValue(request, "country") == "jp";
        return answers ? lookupOf({}) : test::FakeReply::withStatus(429);
    });
    run = test::runCLI({"storefronts", "5", "--no-retry"});
    EXPECT_EQ(run.code, 4) << "storefronts that could not be asked might sell it";
    EXPECT_EQ(run.err, "korvane: No storefront that answered sells track ID 5, and some could not be asked: Apple is "
                       "rate limiting this address (HTTP 429).\n");
    {
        // A second store, declared before the variable that points to it, so the fixture's address
        // is back in place before this store goes away.
        test::FakeStore answering;
        answering.answer("/lookup", lookupOf({}));
        test::ScopedEnv answeringSearch("KORVANE_SEARCH_URL", answering.baseUrl());
        run = test::runCLI({"storefronts", "5", "--no-retry"});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "korvane: No app with track ID 5 in any tracked storefront.\n");
    }

    std::string closedBase;
    {
        test::FakeStore gone;
        closedBase = gone.baseUrl();
    }
    test::ScopedEnv closed("KORVANE_SEARCH_URL", closedBase);
    run = test::runCLI({"storefronts", "5", "--json"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.out, "");
    // With --json the error too is JSON, and it goes to standard error while standard output stays
    // empty.
    EXPECT_EQ(nlohmann::json::parse(run.err)["error"]["code"], "OFFLINE");
}

} // namespace
} // namespace korvane
