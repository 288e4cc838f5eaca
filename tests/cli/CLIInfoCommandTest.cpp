/*
 * Runs the info command from its arguments to its output against a fake store. A test first
 * registers replies for the lookup, which finds the app, and for the catalog record, which adds
 * details; then it runs the command and checks the exit code, the output and sometimes the
 * requests that were sent. Tests that vary a field replace it in the fixture's text, so they
 * depend on the exact spelling and spacing of that text.
 */
#include "StoreCommandFixture.h"

namespace korvane {
namespace {

using test::FakeReply;
using test::runCLI;

class CLIInfoCommandTest : public test::StoreCommandTest
{
protected:
    // Holds the storefront us and the track ID 1234. A run by bundle ID reaches this path too,
    // because the catalog is asked with the track ID that the lookup returned.
    const std::string detailPath = "/api/apps/v1/catalog/us/apps/1234";
};

TEST_F(CLIInfoCommandTest, MergesTheCatalogRecordIntoTheReport)
{
    store.answer("/lookup", cliFixture("lookup-writer.json"));
    store.answer(detailPath, FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
    // The words after the ID are ignored: the lookup is asked for 1234 alone and the run succeeds.
    const auto run = runCLI({"info", "1234", "more", "words", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(queryItem(store.requestsFor("/lookup").at(0), "id"), "1234");
    EXPECT_EQ(queryItem(store.requestsFor(detailPath).at(0), "platform"), "mac") << "a Mac app reads its Mac record";
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["platform"], "mac");
    EXPECT_EQ(json["country"], "us");
    EXPECT_EQ(json["app"]["rating"], 4.6);
    EXPECT_EQ(json["app"]["ratingCount"], 120);
    // The five counts agree with the rating above: they add up to 120, and weighted from 1 to 5
    // they give 553 / 120, which is about 4.6.
    EXPECT_EQ(json["ratingHistogram"], nlohmann::json({2, 3, 5, 20, 90}));
    EXPECT_EQ(json["app"]["needsRosetta"], false);
    EXPECT_EQ(json["app"]["hasSubscription"], true);
    EXPECT_EQ(json["architecture"], "Apple silicon and Intel");
    EXPECT_EQ(json["chartPosition"], "#7 in Productivity");
    EXPECT_EQ(json["editorialBadge"], "Editors\xE2\x80\x99 Choice");
    const auto& purchases = json["inAppPurchases"];
    // Looked up by name, so its place in the list does not matter. The check of purchases[0] below
    // does depend on order: it expects a one-time purchase first.
    const auto monthly = std::find_if(purchases.begin(), purchases.end(),
                                      [](const nlohmann::json& p) { return p["name"] == "Monthly"; });
    ASSERT_NE(monthly, purchases.end()) << purchases;
    EXPECT_EQ((*monthly)["period"], "per month");
    // Twelve months at 1.99 make 23.88.
    EXPECT_EQ((*monthly)["pricePerYear"], 23.88);
    EXPECT_FALSE(purchases[0].contains("pricePerYear")) << "a one-time purchase has no yearly price";
    // The list is capped at five versions, and each is an object whose release date has its own
    // key.
    EXPECT_LE(json["recentVersions"].size(), 5u);
    EXPECT_EQ(json["recentVersions"][0].count("releaseDate"), 1u);
}

TEST_F(CLIInfoCommandTest, TextReportHasItsLabelledLines)
{
    store.answer("/lookup", cliFixture("lookup-writer.json"));
    store.answer(detailPath, FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
    const auto run = runCLI({"info", "com.foo.writer"});
    ASSERT_EQ(run.code, 0) << run.err;
    // An argument that is not a number is sent as bundleId instead of id.
    EXPECT_EQ(queryItem(store.requestsFor("/lookup").at(0), "bundleId"), "com.foo.writer");
    // The line feeds around a piece make it match a whole line, so extra text after a value fails
    // too. The last piece stays open because the count in its brackets is not fixed here.
    for (const std::string line :
         {"Foo Writer: Notes\nFoo Labs\n\nTrack ID      1234\n", "\nBundle ID     com.foo.writer\n",
          "\nStore         mac, us\n", "\nPrice         $4.99\n", "\nRating        4.6 from 120 ratings\n",
          "\nUpdated       May 20, 2024\n", "\nMinimum OS    macOS 13.0\n", "\nChart         #7 in Productivity\n",
          "\nIn-app purchases ("}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n---\n" << run.out;
    }
    // The opening bracket begins the yearly price, which the report leaves out when the price
    // cannot be read.
    EXPECT_NE(run.out.find("  Monthly  $1.99 per month  ("), std::string::npos) << run.out;
}

// The Price line follows the rule of every list: the store's text, else "Free" for a price of 0 or
// none, else the price in its currency; an empty text is no text.
TEST_F(CLIInfoCommandTest, ThePriceLineFollowsThePriceRule)
{
    struct Row
    {
        const char* name;
        // JSON members that take the place of the fixture's price; they end in a comma because
        // other members follow them.
        const char* fields;
        const char* line;
    };

    // In the last row the empty text counts as none, so 2.99 and USD are formatted to "$2.99".
    const std::vector<Row> rows{
        {"the store's text", R"("price": 4.99, "formattedPrice": "$4.99", "currency": "USD",)", "$4.99"},
        {"free with an empty text", R"("price": 0, "formattedPrice": "", "currency": "USD",)", "Free"},
        {"free without a text", R"("price": 0, "currency": "USD",)", "Free"},
        {"priced with an empty text", R"("price": 2.99, "formattedPrice": "", "currency": "USD",)", "$2.99"},
    };
    const std::string fixture = test::readOwnFixture("cli/lookup-writer.json");
    const std::string fields = R"("price": 4.99,)";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string lookup = fixture;
        // The fixture's text and currency are removed first. Rows bring their own, and leaving the
        // old ones in would give the object the same key twice, so that a row without a text would
        // still have one.
        for (const std::string field : {R"("formattedPrice": "$4.99",)", R"("currency": "USD",)"}) {
            ASSERT_NE(lookup.find(field), std::string::npos);
            lookup.erase(lookup.find(field), field.size());
        }
        ASSERT_NE(lookup.find(fields), std::string::npos);
        lookup.replace(lookup.find(fields), fields.size(), row.fields);
        store.answer("/lookup", FakeReply::json(lookup));
        store.answer(detailPath, FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
        const auto run = runCLI({"info", "1234"});
        ASSERT_EQ(run.code, 0) << run.err;
        // Labels are padded to 14 columns, so "Price" is followed by nine spaces; the closing line
        // feed rejects anything after the price.
        EXPECT_NE(run.out.find("\nPrice         " + std::string(row.line) + "\n"), std::string::npos) << run.out;
    }
}

// A price the store gave unreadably (below zero, or a text without an amount) is unknown in the search list
// and in the app's report, in text and in JSON: never Free, and never the store's text alone.
TEST_F(CLIInfoCommandTest, AnUnreadablePriceIsUnknownInSearchAndInfo)
{
    struct Row
    {
        const char* name;
        const char* fields;
    };

    const std::vector<Row> rows{
        {"an amount below zero with its text", R"("price": -5.00, "formattedPrice": "-5,00 €", "currency": "EUR",)"},
        {"a text without an amount", R"("formattedPrice": "5,00 €", "currency": "EUR",)"},
        {"an amount below zero without a text", R"("price": -5.00, "currency": "EUR",)"},
    };
    const std::string fixture = test::readOwnFixture("cli/lookup-writer.json");
    // The three members must stand next to each other in the fixture for this search to find them;
    // the row then replaces them in one step.
    const std::string fields = R"("price": 4.99, "formattedPrice": "$4.99", "currency": "USD",)";
    ASSERT_NE(fixture.find(fields), std::string::npos);
    // An unknown price keeps the key "free" with the value null, so that a reader of the JSON can
    // tell it from false, while the amount and its text are left out altogether.
    const auto expectUnknown = [](const nlohmann::json& app) {
        EXPECT_TRUE(app.contains("free") && app["free"].is_null()) << app;
        EXPECT_FALSE(app.contains("price")) << app;
        EXPECT_FALSE(app.contains("formattedPrice")) << app;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string reply = fixture;
        reply.replace(reply.find(fields), fields.size(), row.fields);
        store.answer("/lookup", FakeReply::json(reply));
        // The same edited record answers both commands, so the list and the report are judged on
        // identical input.
        store.answer("/search", FakeReply::json(reply));
        store.answer(detailPath, FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
        answerFlags();

        const auto info = runCLI({"info", "1234"});
        ASSERT_EQ(info.code, 0) << info.err;
        EXPECT_NE(info.out.find("\nPrice         unknown\n"), std::string::npos) << info.out;
        const auto infoJson = runCLI({"info", "1234", "--json"});
        ASSERT_EQ(infoJson.code, 0) << infoJson.err;
        expectUnknown(nlohmann::json::parse(infoJson.out)["app"]);

        const auto search = runCLI({"search", "writer"});
        ASSERT_EQ(search.code, 0) << search.err;
        // Cuts the app's own row out of the list, from its ID to the end of the line, so that a
        // dash or a "Free" elsewhere in the output cannot decide the checks below.
        const std::size_t line = search.out.find("1234        Foo Writer: Notes");
        ASSERT_NE(line, std::string::npos) << search.out;
        const std::string listed = search.out.substr(line, search.out.find('\n', line) - line);
        // The list shows an em dash where the report writes "unknown".
        EXPECT_NE(listed.find("\xE2\x80\x94"), std::string::npos) << listed;
        EXPECT_EQ(listed.find("Free"), std::string::npos) << listed;
        EXPECT_EQ(listed.find("5,00"), std::string::npos) << listed;
        const auto searchJson = runCLI({"search", "writer", "--json"});
        ASSERT_EQ(searchJson.code, 0) << searchJson.err;
        expectUnknown(nlohmann::json::parse(searchJson.out)["results"][0]);
    }
}

// A price beyond any store's (a damaged or forged reply) is not readable: the text and the JSON both
// leave it and the yearly price made from it out, and both answer.
TEST_F(CLIInfoCommandTest, APriceBeyondAnyStoresIsUnreadableInTextAndJson)
{
    std::string catalog = test::readOwnFixture("catalog/enrichment.json");
    const std::string monthly = R"("priceFormatted": "$1.99", "price": 1.99,)";
    ASSERT_NE(catalog.find(monthly), std::string::npos);
    // 1e308 still parses as a finite double, but twelve times that overflows to infinity, for
    // which JSON has no number. The price therefore has to be dropped before the yearly price is
    // made from it.
    catalog.replace(catalog.find(monthly), monthly.size(), R"("priceFormatted": "$1.99", "price": 1e308,)");
    store.answer("/lookup", cliFixture("lookup-writer.json"));
    store.answer(detailPath, FakeReply::json(catalog));

    const auto text = runCLI({"info", "1234"});
    ASSERT_EQ(text.code, 0) << text.err;
    const std::size_t line = text.out.find("  Monthly  $1.99 per month");
    ASSERT_NE(line, std::string::npos) << text.out;
    // The line has to end right after the period, with no bracket for a yearly price.
    EXPECT_EQ(text.out.substr(line, text.out.find('\n', line) - line), "  Monthly  $1.99 per month") << text.out;

    const auto json = runCLI({"info", "1234", "--json"});
    ASSERT_EQ(json.code, 0) << json.err << json.out;
    const auto answer = nlohmann::json::parse(json.out);
    const auto& purchases = answer["inAppPurchases"];
    const auto found = std::find_if(purchases.begin(), purchases.end(),
                                    [](const nlohmann::json& p) { return p["name"] == "Monthly"; });
    ASSERT_NE(found, purchases.end()) << json.out;
    EXPECT_FALSE(found->contains("price")) << *found;
    EXPECT_FALSE(found->contains("pricePerYear")) << *found;
    // The purchase keeps the store's text although its amount is dropped. The app's own price
    // differs: there an unreadable amount takes the text away as well.
    EXPECT_EQ((*found)["formattedPrice"], "$1.99");
}

// Labels, words and month names are English under any region; digits are Latin, and separators and
// the order of a date are the region's.
TEST_F(CLIInfoCommandTest, TheReportIsEnglishWithTheFormatsOfTheRegion)
{
    struct Row
    {
        test::RegionSettings settings;
        std::string rating;
        std::string updated;
    };

    // The last row shows that the setting for formats wins over the language: under en_US with
    // German formats the rating is "4,6" and the date "20 May 2024".
    const std::vector<Row> rows = {
        {{"ar_EG.UTF-8", ""}, "4.6 from 833,834 ratings", "May 20, 2024"},
        {{"ja_JP.UTF-8", ""}, "4.6 from 833,834 ratings", "May 20, 2024"},
        {{"de_DE.UTF-8", ""}, "4,6 from 833.834 ratings", "20 May 2024"},
        {{"en_US.UTF-8", "de_DE.UTF-8"}, "4,6 from 833.834 ratings", "20 May 2024"},
    };
    std::string catalog = test::readOwnFixture("catalog/enrichment.json");
    // The count needs more than three digits, or no grouping separator would show. The 18 is the
    // length of the text being replaced. Should the fixture's spelling change, find gives npos and
    // replace throws, which fails the test.
    catalog.replace(catalog.find("\"ratingCount\": 120"), 18, "\"ratingCount\": 833834");
    store.answer("/lookup", cliFixture("lookup-writer.json"));
    store.answer(detailPath, FakeReply::json(catalog));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings.lang + " with formats of " + row.settings.formats);
        // Made before the run and ended with this pass of the loop, so each row runs under its own
        // settings.
        const test::LocaleGuard pinned(row.settings);
        // The country is given outright, so the request goes to the us path registered above
        // whatever region the row sets.
        const auto run = runCLI({"info", "1234", "-c", "us"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("\nRating        " + row.rating + "\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nUpdated       " + row.updated + "\n"), std::string::npos) << run.out;
    }
}

// The release day is the day of the zone TZ names, in the rules of the system's zone data: the rules of
// these zones changed in the last years.
TEST_F(CLIInfoCommandTest, TheReleaseDayIsTheDayInTheSystemsZone)
{
    struct Row
    {
        const char* zone;
        const char* released;
        const char* day;
    };

    // Each time lies half an hour from midnight, so that an hour's difference in the zone's rules
    // changes the day. Mexico City at UTC-6 makes 05:30 into 23:30 on Jun 30, where UTC-5 would
    // give Jul 1. Cairo's summer time, UTC+3, makes 21:30 into 00:30 on Jul 2. Almaty at UTC+5
    // makes 18:30 into 23:30, where UTC+6 would give Jul 2. Asuncion at UTC-3 makes 03:30 into
    // 00:30 on Jul 1, where UTC-4 would give Jun 30.
    const std::vector<Row> rows = {
        {"America/Mexico_City", "2025-07-01T05:30:00Z", "Jun 30, 2025"},
        {"Africa/Cairo", "2025-07-01T21:30:00Z", "Jul 2, 2025"},
        {"Asia/Almaty", "2025-07-01T18:30:00Z", "Jul 1, 2025"},
        {"America/Asuncion", "2025-07-01T03:30:00Z", "Jul 1, 2025"},
    };
    std::string lookup = test::readOwnFixture("cli/lookup-writer.json");
    const std::string fixtureRelease = "\"releaseDate\": \"2020-01-15T08:00:00Z\"";
    // The position is taken once from the unedited text. It holds for each row because each pass
    // edits a fresh copy.
    const auto releaseAt = lookup.find(fixtureRelease);
    ASSERT_NE(releaseAt, std::string::npos);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.released);
        std::string released = lookup;
        released.replace(releaseAt, fixtureRelease.size(), std::string("\"releaseDate\": \"") + row.released + "\"");
        store.answer("/lookup", FakeReply::json(released));
        store.answer(detailPath, FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
        const test::LocaleGuard pinned("en_US.UTF-8", row.zone);
        const auto run = runCLI({"info", "1234"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\nReleased      ") + row.day + "\n"), std::string::npos) << run.out;
    }
}

TEST_F(CLIInfoCommandTest, WithoutTheCatalogTheLookupStillAnswers)
{
    store.answer("/lookup", cliFixture("lookup-pad.json"));
    store.answer("/api/apps/v1/catalog/us/apps/555", FakeReply::withStatus(500));
    // A leading plus sign is read as part of a number: the lookup is asked for the ID 555, not for
    // a bundle ID.
    const auto run = runCLI({"info", "+555", "--json"});
    // An incomplete answer has its own outcome: the exit code is 3, yet the report is still
    // printed and can be parsed.
    ASSERT_EQ(run.code, 3) << "the answer lacks the catalog's details: " << run.err;
    EXPECT_EQ(queryItem(store.requestsFor("/lookup").at(0), "id"), "555");
    const auto json = nlohmann::json::parse(run.out);
    // The failure names the part that is lacking, so a script can tell a partial report from a
    // full one.
    EXPECT_EQ(json["failures"], nlohmann::json::parse(R"([{"code": "UPSTREAM", "message": "Apple's server returned )"
                                                      R"(HTTP 500.", "part": "the catalog details"}])"));
    EXPECT_EQ(json["platform"], "iphone");
    EXPECT_EQ(json["deviceFamilies"], nlohmann::json({"iphone", "ipad"}));
    // Details that the catalog would supply are left out, not written as null or as empty lists.
    for (const char* key : {"architecture", "inAppPurchases", "recentVersions", "chartPosition", "requirements"}) {
        EXPECT_FALSE(json.contains(key)) << key;
    }
}

TEST_F(CLIInfoCommandTest, ErrorTable)
{
    store.answer("/lookup", cliFixture("lookup-empty.json"));
    auto run = runCLI({"info"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "korvane: info needs a track ID or a bundle ID.\n  try: korvane info 1024640650 --json\n"
                       "  try: korvane search <name> --json\n");
    // The number is above 9223372036854775807, the largest signed 64-bit value, so it is not taken
    // for a track ID and goes out as a bundle ID. The country may be given in capitals; the
    // message shows it in small letters.
    run = runCLI({"info", "12345678901234567890", "-c", "DE"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(queryItem(store.requestsFor("/lookup").at(0), "bundleId"), "12345678901234567890");
    EXPECT_EQ(run.err, "korvane: Nothing matching '12345678901234567890' in the de storefront.\n"
                       "  try: korvane search \"12345678901234567890\" --json\n"
                       "  try: The app may be sold elsewhere: try --country gb, de, jp\n");
    // The suggested command is meant to be pasted into a shell. Double quotes would let the shell
    // expand $HOME, so single quotes are used, and the apostrophe is written by closing them,
    // escaping it and opening them again.
    run = runCLI({"info", "it's$HOME"});
    EXPECT_NE(run.err.find("try: korvane search 'it'\\''s$HOME' --json"), std::string::npos) << run.err;
    // A country of three letters is a usage error with code 2, unlike a search that finds nothing,
    // which ends with 1.
    run = runCLI({"info", "1", "-c", "usa"});
    EXPECT_EQ(run.code, 2);
    store.answer("/lookup", FakeReply::withStatus(429));
    // With --no-retry the first 429 is final; rate limiting has the exit code 4, apart from other
    // failures of the server.
    run = runCLI({"info", "1", "--no-retry"});
    EXPECT_EQ(run.code, 4);
    EXPECT_EQ(run.err, "korvane: Apple is rate limiting this address (HTTP 429).\n"
                       "  try: Wait a minute, then run the same command again.\n");
}

TEST_F(CLIInfoCommandTest, RealLookupOfAMacApp)
{
    KORVANE_REAL_FIXTURE(reply, "lookup-mac-us.json");
    store.answer("/lookup", FakeReply::json(reply));
    // The catalog reply is the one used for the app 1234, so the test checks nothing but the
    // platform.
    store.answer("/api/apps/v1/catalog/us/apps/803453959",
                 FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
    const auto run = runCLI({"info", "803453959", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["platform"], "mac");
}

} // namespace
} // namespace korvane
