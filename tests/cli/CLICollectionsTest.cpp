#include "LocalStoreFixture.h"
#include "cli/CLICollection.h"
#include "cli/CLISavedSearch.h"
#include "cli/CLISearchCommandLine.h"
#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "services/LibraryTransfer.h"

#include <cstdio>

namespace korvane {
namespace {

using test::executeOnStore;
using test::makeApp;

const std::string kEllipsis = "\xE2\x80\xA6";

class CLICollectionsTest : public test::LocalStoreTest
{
protected:
    static void addEntry(ModelContext& context, const AppCollection& collection, std::int64_t trackId,
                         const std::string& name, const std::string& note, double addedAt)
    {
        CollectionEntry entry(makeApp(trackId, name), Platform::mac, "us", note, Date::fromReferenceTime(addedAt));
        entry.collection = collection.id;
        context.insert(entry);
    }

    void writeCollections()
    {
        writeStore([](ModelContext& context) {
            AppCollection writing("Writing", "pencil", Date::fromReferenceTime(0));
            AppCollection work("Work", "folder", Date::fromReferenceTime(0));
            AppCollection alpha("alpha", "star", Date::fromReferenceTime(0));
            for (auto* collection : {&writing, &work, &alpha}) {
                context.insert(*collection);
            }
            addEntry(context, writing, 123456789012, "Editor", "", 300);
            addEntry(context, writing, 7, "Notes", "for drafts", 200);
            addEntry(context, writing, 8, std::string(35, 'n'), "", 100);
            addEntry(context, writing, 9, "Orphan", "", 50);
            addEntry(context, writing, 11, "No id", "", 40);
            addEntry(context, work, 10, "Mail", "", 100);
        });
        executeOnStore("UPDATE ZCOLLECTIONENTRY SET ZCOLLECTION = 999 WHERE ZTRACKID = 9;"
                       "UPDATE ZCOLLECTIONENTRY SET ZTRACKID = NULL WHERE ZTRACKID = 11;");
    }
};

// Each member keeps one line of the text, whatever line breaks its note holds; JSON keeps the note as written.
TEST_F(CLICollectionsTest, AMultiLineNoteStaysOnItsMemberLine)
{
    struct Row
    {
        std::string note;
        std::string shown;
    };

    const std::vector<Row> rows = {
        {"first\nsecond", "  \xE2\x80\x94 first second"},
        {"\nfirst\r\n\r\nsecond\n", "  \xE2\x80\x94 first second"},
        {"a\rb\xE2\x80\xA8"
         "c\xC2\x85"
         "d",
         "  \xE2\x80\x94 a b c d"},
        {"\n\r\n", ""},
    };
    writeStore([&](ModelContext& context) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            AppCollection collection("Note " + std::to_string(i), "pencil", Date::fromReferenceTime(0));
            context.insert(collection);
            addEntry(context, collection, 7, "Notes", rows[i].note, 200);
            addEntry(context, collection, 8, "Mail", "", 100);
        }
    });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].note);
        const std::string name = "Note " + std::to_string(i);
        const auto run = test::runCLI({"collections", name});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, name +
                               "  (2 apps)\n"
                               "  7           Notes" +
                               rows[i].shown +
                               "\n"
                               "  8           Mail\n");
        EXPECT_EQ(parsed(test::runCLI({"collections", name, "--json"}))["items"][0]["apps"][0]["note"], rows[i].note);
    }
}

// Text stored as invalid UTF-8 reads the same in the command line's text and JSON, in the library
// export and in the window's reads (the store's own reading): each damaged sequence U+FFFD, never empty.
TEST_F(CLICollectionsTest, DamagedTextReadsTheSameEverywhere)
{
    writeStore([](ModelContext& context) {
        AppCollection tools("Tools", "folder", Date::fromReferenceTime(0));
        context.insert(tools);
        addEntry(context, tools, 7, "Seven", "Note", 200);
        WatchedApp watched(makeApp(8, "Eight"), Platform::mac, "us", Date::fromReferenceTime(0));
        context.insert(watched);
    });
    // "Caf" and a sequence cut short before "(", then an escape inside a damaged sequence.
    executeOnStore("UPDATE ZAPPCOLLECTION SET ZNAME = CAST(X'436166C328' AS TEXT);"
                   "UPDATE ZCOLLECTIONENTRY SET ZNAME = CAST(X'53C3A9E2801B5B32' AS TEXT), "
                   "ZNOTE = CAST(X'4E6FF09F98' AS TEXT);"
                   "UPDATE ZWATCHEDAPP SET ZNAME = CAST(X'45C0AF' AS TEXT);");
    const std::string replacement = "\xEF\xBF\xBD";
    const std::string collection = "Caf" + replacement + "(";
    const std::string entry = "S\xC3\xA9" + replacement + "\x1B[2";
    const std::string note = "No" + replacement;
    const std::string watched = "E" + replacement + replacement;

    Store store = Store::open();
    ModelContext& context = store.mainContext();
    const auto library = nlohmann::json::parse(LibraryTransfer::exportJSON(context, Date::fromReferenceTime(0)));
    EXPECT_EQ(library["collections"][0]["name"], collection);
    EXPECT_EQ(library["collections"][0]["entries"][0]["name"], entry);
    EXPECT_EQ(library["collections"][0]["entries"][0]["note"], note);
    EXPECT_EQ(library["watchlist"][0]["name"], watched);
    EXPECT_EQ(context.fetch<AppCollection>().at(0).name, collection);

    const auto listed = parsed(test::runCLI({"collections", collection, "--json"}));
    EXPECT_EQ(listed["items"][0]["name"], collection);
    EXPECT_EQ(listed["items"][0]["apps"][0]["name"], entry);
    EXPECT_EQ(listed["items"][0]["apps"][0]["note"], note);
    EXPECT_EQ(parsed(test::runCLI({"watchlist", "--json"}))["items"][0]["name"], watched);
    const auto shown = test::runCLI({"collections", collection});
    EXPECT_EQ(shown.out,
              collection + "  (1 app)\n  7           S\xC3\xA9" + replacement + "[2  \xE2\x80\x94 " + note + "\n");
}

TEST_F(CLICollectionsTest, NoCollectionsIsAnEmptyAnswerWithExitOne)
{
    writeStore([](ModelContext&) {});
    auto run = test::runCLI({"collections"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "No collections yet.\n");
    run = test::runCLI({"collections", "--json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "{\n  \"count\": 0,\n  \"items\": [],\n  \"total\": 0\n}\n");
    run = test::runCLI({"collections", "Writing"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "korvane: No collection matching 'Writing'.\n  try: korvane collections --json lists them all\n");
}

TEST_F(CLICollectionsTest, ListsCollectionsByNameIgnoringCase)
{
    writeCollections();
    auto run = test::runCLI({"collections"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "alpha  (0 apps)\nWork  (1 app)\nWriting  (3 apps)\n");
    run = test::runCLI({"collections", "--json"});
    const auto json = parsed(run);
    EXPECT_EQ(json["count"], 3);
    EXPECT_EQ(json["total"], 3);
    EXPECT_EQ(json["items"][2],
              nlohmann::json(
                  {{"name", "Writing"}, {"symbol", "pencil"}, {"createdAt", "2001-01-01T00:00:00Z"}, {"count", 3}}));
}

TEST_F(CLICollectionsTest, ANameShowsTheMatchingCollectionsWithTheirMembers)
{
    writeCollections();
    for (const auto& name : {"wri", "WRITING"}) {
        SCOPED_TRACE(name);
        const auto run = test::runCLI({"collections", name});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "Writing  (3 apps)\n"
                           "  123456789012 Editor\n"
                           "  7           Notes  \xE2\x80\x94 for drafts\n"
                           "  8           " +
                               std::string(33, 'n') + kEllipsis + "\n");
    }
    const auto json = parsed(test::runCLI({"collections", "wri", "--json"}));
    EXPECT_EQ(json["count"], 1);
    EXPECT_EQ(json["total"], 3);
    const auto& apps = json["items"][0]["apps"];
    ASSERT_EQ(apps.size(), 3U);
    EXPECT_EQ(apps[0], nlohmann::json({{"trackId", 123456789012},
                                       {"name", "Editor"},
                                       {"seller", "Acme"},
                                       {"country", "us"},
                                       {"platform", "mac"},
                                       {"addedAt", "2001-01-01T00:05:00Z"}}));
    EXPECT_EQ(apps[1]["note"], "for drafts");

    const auto empty = test::runCLI({"collections", "alpha"});
    EXPECT_EQ(empty.out, "alpha  (0 apps)\n");
    EXPECT_EQ(parsed(test::runCLI({"collections", "alpha", "--json"}))["items"][0]["apps"], nlohmann::json::array());
}

TEST_F(CLICollectionsTest, NamesMatchUnderFullCaseFoldingAndTheUsersLocale)
{
    writeStore([](ModelContext& context) {
        for (const char* name : {"Straße", "ΣΊΣΥΦΟΣ", "İzmir trips"}) {
            AppCollection collection(name, "star", Date::fromReferenceTime(0));
            context.insert(collection);
        }
    });

    struct Row
    {
        std::string locale;
        std::string wanted;
        std::string found;
    };

    const std::vector<Row> rows = {
        {"en_US.UTF-8", "STRASSE", "Straße"},    {"en_US.UTF-8", "strasse", "Straße"},
        {"en_US.UTF-8", "STRAẞE", "Straße"},     {"en_US.UTF-8", "σίσυφος", "ΣΊΣΥΦΟΣ"},
        {"tr_TR.UTF-8", "izmir", "İzmir trips"}, {"tr_TR.UTF-8", "TRİPS", "İzmir trips"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale + " " + row.wanted);
        test::LocaleGuard pinned(row.locale);
        const auto run = test::runCLI({"collections", row.wanted});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, row.found + "  (0 apps)\n");
    }
}

TEST_F(CLICollectionsTest, BadNamesAreRefused)
{
    writeCollections();
    auto run = test::runCLI({"collections", "zzz"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "korvane: No collection matching 'zzz'.\n  try: korvane collections --json lists them all\n");
    run = test::runCLI({"collections", "a", "b"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(
        run.err,
        "korvane: collections takes one collection name at most.\n  try: korvane collections \"Writing\" --json\n");
}

class CLISavedSearchesTest : public test::LocalStoreTest
{
protected:
    static SavedSearch search(const std::string& name, const std::string& query, Platform platform,
                              const std::string& country, SortOrder sort, const AppFilters& filters)
    {
        return SavedSearch(name, query, platform, country, sort, filters, Date::fromReferenceTime(0));
    }
};

TEST_F(CLISavedSearchesTest, NoSavedSearchesIsAnEmptyAnswer)
{
    writeStore([](ModelContext&) {});
    auto run = test::runCLI({"saved-searches"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "No saved searches yet.\n");
    run = test::runCLI({"saved-searches", "--json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(parsed(run), nlohmann::json({{"count", 0}, {"total", 0}, {"items", nlohmann::json::array()}}));
}

TEST_F(CLISavedSearchesTest, EachSearchComesWithTheCommandThatRunsItAgain)
{
    writeStore([](ModelContext& context) {
        AppFilters cheap;
        cheap.price = PriceFilter::paid;
        cheap.maxPrice = 5;
        auto first = search("Cheap editors", "photo editor", Platform::mac, "us", SortOrder::relevance, cheap);
        AppFilters rated;
        rated.price = PriceFilter::paid;
        rated.minRating = 4;
        auto second = search("Rated", "photo editor", Platform::iphone, "gb", SortOrder::priceAscending, rated);
        auto broken = search("broken", "", Platform::ipad, "de", SortOrder::name, AppFilters());
        for (auto* saved : {&first, &second, &broken}) {
            context.insert(*saved);
        }
    });
    executeOnStore("UPDATE ZSAVEDSEARCH SET ZPLATFORMRAW = NULL, ZCOUNTRY = NULL WHERE ZNAME = 'Cheap editors';"
                   "UPDATE ZSAVEDSEARCH SET ZFILTERSJSON = '[1]', ZQUERY = NULL WHERE ZNAME = 'broken';");
    auto run = test::runCLI({"saved-searches"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "broken\n"
                       "  Query         (no term)\n"
                       "  Store         ipad, de\n"
                       "\n"
                       "Cheap editors\n"
                       "  Query         photo editor\n"
                       "  Store         mac, us\n"
                       "  Filters       maxPrice 5.0, price paid\n"
                       "  Run it        korvane search \"photo editor\" --paid --max-price 5.0 --json\n"
                       "\n"
                       "Rated\n"
                       "  Query         photo editor\n"
                       "  Store         iphone, gb\n"
                       "  Filters       minRating 4.0, price paid\n"
                       "  Run it        korvane search \"photo editor\" --platform iphone --country gb --paid "
                       "--min-rating 4.0 --sort price-low --json\n");
    run = test::runCLI({"saved-searches", "--json"});
    const auto json = parsed(run);
    EXPECT_EQ(json["count"], 3);
    EXPECT_EQ(json["items"][0], nlohmann::json({{"name", "broken"},
                                                {"query", ""},
                                                {"platform", "ipad"},
                                                {"country", "de"},
                                                {"sort", "name"},
                                                {"filters", nlohmann::json::object()},
                                                {"createdAt", "2001-01-01T00:00:00Z"}}));
    EXPECT_EQ(json["items"][2]["filters"], nlohmann::json({{"minRating", "4.0"}, {"price", "paid"}}));
    EXPECT_EQ(json["items"][2]["sort"], "priceAscending");
}

TEST(CLISearchCommandLineTest, EveryCriterionInItsOrder)
{
    AppFilters filters;
    filters.price = PriceFilter::free;
    filters.maxPrice = 0;
    filters.minRating = 4.5;
    filters.minRatingCount = 100;
    filters.genre = "Graphics & Design";
    filters.updatedWithin = UpdatedFilter::sixMonths;
    filters.maxSize = SizeFilter::under2GB;
    filters.purchases = PurchaseFilter::hasInAppPurchases;
    filters.architecture = ArchitectureFilter::needsRosetta;
    filters.runsOn = OSRequirement::atMost("13.0");
    filters.released = ReleasedFilter::from(2020);
    filters.hideOwned = true;
    EXPECT_EQ(CLICommands::searchCommandLine("", std::string("mac"), std::nullopt, std::string("newest"), filters),
              "korvane search \"\" --free --max-price 0.0 --min-rating 4.5 --min-ratings 100 --genre \"Graphics & "
              "Design\" --updated-within 6months --max-size 2gb --purchases has-iap --architecture needs-rosetta "
              "--runs-on 13.0 --released-after 2020 --hide-owned --sort newest --json");
    const std::map<std::string, std::string> dictionary = {{"price", "free"},
                                                           {"maxPrice", "0.0"},
                                                           {"minRating", "4.5"},
                                                           {"minRatings", "100"},
                                                           {"genre", "Graphics & Design"},
                                                           {"updatedWithin", "6months"},
                                                           {"maxSize", "2gb"},
                                                           {"purchases", "has-iap"},
                                                           {"architecture", "needs-rosetta"},
                                                           {"runsOn", "13.0"},
                                                           {"releasedAfter", "2020"},
                                                           {"hideOwned", "true"}};
    EXPECT_EQ(CLICommands::filterDictionary(filters), dictionary);
    EXPECT_EQ(
        CLICommands::searchCommandLine("x", std::string("ipad"), std::string("jp"), std::string("bogus"), AppFilters()),
        "korvane search \"x\" --platform ipad --country jp --json");
}

std::string shellEcho(const std::string& word)
{
    const std::string command = "printf '%s' " + word;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, n);
    }
    ::pclose(pipe);
    return out;
}

// Stored values come from a file anyone could have written: the printed command must not run them.
TEST(CLISearchCommandLineTest, TheShellReadsQuotedValuesBackUnchanged)
{
    const std::vector<std::string> values = {"photo editor", "say \"hi\"", "$(touch pwned)", "`id`", "back\\slash",
                                             "it's",         "a'b\"c$d",   "wow!",           "",     "*",
                                             "two\nlines"};
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(shellEcho(CLICommands::quotedWord(value)), value);
        EXPECT_EQ(shellEcho(CLICommands::shellWord(value)), value);
    }
    EXPECT_EQ(CLICommands::quotedWord("photo editor"), "\"photo editor\"");
    EXPECT_EQ(CLICommands::shellWord("iphone"), "iphone");
    EXPECT_EQ(CLICommands::shellWord("us; rm -rf ~"), "'us; rm -rf ~'");
}

TEST(CLISearchCommandLineTest, DoublesReadBackInTheirShortestForm)
{
    const std::vector<std::pair<double, std::string>> cases = {{5, "5.0"},   {4.99, "4.99"},         {0, "0.0"},
                                                               {0.1, "0.1"}, {1000000, "1000000.0"}, {1e20, "1e+20"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CLICommands::roundTripText(value), text);
        EXPECT_EQ(std::stod(text), value);
    }
}

} // namespace
} // namespace korvane
