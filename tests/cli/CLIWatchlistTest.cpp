/*
 * Checks the two commands that read the local store, watchlist and my-apps: entries are written
 * through the model, the command runs, and its text or parsed JSON is compared. NULLs that the
 * entry helpers do not produce are set afterwards with SQL, so executeOnStore has to follow
 * writeStore. Each fixture pairs a helper that builds one entry with one that writes a fixed set
 * shared by several tests, so a change to that set shifts counts and expected text in more than
 * one place. Exit code 0 means something was listed, 1 that nothing was, 3 that the answer could
 * not be produced.
 */
#include "LocalStoreFixture.h"
#include "cli/CLIOwnedApp.h"
#include "cli/CLIWatchedApp.h"
#include "models/OwnedApp.h"
#include "models/PurchasePricePoint.h"
#include "models/WatchedApp.h"

namespace korvane {
namespace {

using test::executeOnStore;
using test::makeApp;

// Shown where a column has no value: a price that is NULL, or an app without an installed version.
const std::string kDash = "\xE2\x80\x94";
// Ends a name that was cut to fit its column. It is three bytes long but counts as one character
// of the width.
const std::string kWatchlistEllipsis = "\xE2\x80\xA6";

class CLIWatchlistTest : public test::LocalStoreTest
{
protected:
    // Entry `order` 1 is the newest.
    static WatchedApp watched(std::int64_t trackId, const std::string& name, double added, double now, int order)
    {
        // The added price goes in through the app and stays as priceWhenAdded; the current price
        // is replaced afterwards, so the two can differ. The date counts back in steps of 1000
        // seconds: order 1 is 999,000 seconds after the start of 2001, which is
        // 2001-01-12T13:30:00Z.
        WatchedApp entry(makeApp(trackId, name, added), Platform::mac, "us",
                         Date::fromReferenceTime(1000000.0 - order * 1000.0));
        entry.currentPrice = now;
        return entry;
    }

    // Records the price history of one in-app purchase. Prices run from oldest to newest, one day
    // apart; a list with a single price makes the purchase tracked but not changed.
    static void addPoints(ModelContext& context, std::int64_t trackId, const std::string& key,
                          const std::vector<double>& prices)
    {
        for (std::size_t i = 0; i < prices.size(); ++i) {
            PurchasePricePoint point(trackId, "us", key, key, std::nullopt, prices[i], "USD",
                                     Date::fromReferenceTime(static_cast<double>(i) * 86400));
            context.insert(point);
        }
    }

    // Writes seven entries of which the command lists six: the one whose name becomes NULL is
    // missing from the list and from the total. Orders run from 1 to 7, so newest first is also
    // the order of the track IDs.
    void writeWatchlist()
    {
        writeStore([](ModelContext& context) {
            auto down = watched(42, "Notes", 4.99, 2.99, 1);
            auto target = watched(43, "Sketch", 1.99, 1.99, 2);
            // The price has not moved since the entry was added, so its text line carries the
            // target and the no-longer-sold note but no change.
            target.targetPrice = 0.99;
            target.isUnavailable = true;
            // Thirty characters fill the name column exactly and stay whole. The 31 of the next
            // entry are cut to 29 plus an ellipsis, which is thirty again.
            auto thirty = watched(44, std::string(30, 'a'), 0, 0, 3);
            auto thirtyOne = watched(45, std::string(31, 'b'), 1, 2, 4);
            auto stored = watched(46, "Stored", 3, 3, 5);
            // A stored price text is shown as it is, in place of one formatted from the number 3
            // and the currency.
            stored.formattedPrice = "3,00 €";
            auto blank = watched(47, "Blank", 3, 3, 6);
            auto nameless = watched(48, "Nameless", 3, 3, 7);
            for (auto* entry : {&down, &target, &thirty, &thirtyOne, &stored, &blank, &nameless}) {
                context.insert(*entry);
            }
            // App 42 gets one changed purchase. App 43 gets four: team moves twice and still
            // counts once, and kept has a single price and does not count, which makes 3 changed
            // of 4 tracked.
            addPoints(context, 42, "pro", {3.99, 4.99});
            addPoints(context, 43, "pro", {1.99, 2.99});
            addPoints(context, 43, "team", {9.99, 8.99, 7.99});
            addPoints(context, 43, "lite", {0.99, 0.49});
            addPoints(context, 43, "kept", {5.0});
        });
        // watched() always supplies a price, a country and a name, so the NULLs are written
        // straight into the rows, which must already exist for the UPDATE to find them.
        executeOnStore("UPDATE ZWATCHEDAPP SET ZCURRENTPRICE = NULL, ZCOUNTRY = NULL WHERE ZTRACKID = 47;"
                       "UPDATE ZWATCHEDAPP SET ZNAME = NULL WHERE ZTRACKID = 48;");
    }
};

TEST_F(CLIWatchlistTest, AnEmptyWatchlistSaysSoAndEndsWithOne)
{
    writeStore([](ModelContext&) {});
    auto run = test::runCLI({"watchlist"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Nothing on the watchlist yet.\n");
    // The JSON form prints a complete object even with exit code 1, so a reader can parse the
    // output before looking at the code.
    run = test::runCLI({"watchlist", "--json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "{\n  \"count\": 0,\n  \"items\": [],\n  \"total\": 0\n}\n");
}

// 19.99 - 39.99 is -20.000000000000004 in binary: the change reads in the currency's places.
TEST_F(CLIWatchlistTest, TheJsonChangeSinceAddedReadsInTheCurrencysPlaces)
{
    writeStore([](ModelContext& context) {
        auto fallen = watched(42, "Things", 39.99, 19.99, 1);
        context.insert(fallen);
    });
    const auto run = test::runCLI({"watchlist", "--json"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The numbers are compared exactly, so a difference left unrounded would fail here.
    EXPECT_EQ(parsed(run)["items"][0]["changeSinceAdded"], -20.0);
}

TEST_F(CLIWatchlistTest, TextShowsPricesChangesTargetsAndPurchaseChanges)
{
    writeWatchlist();
    // The entries are for mac and us, yet these options take none of them away: the watchlist is
    // listed whatever storefront or platform is named.
    const auto run = test::runCLI({"watchlist", "-c", "de", "-p", "iphone"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The whole output is compared, trailing blanks included. The price column is ten characters
    // and a separator, padded by characters and not by bytes: the stored euro price has six
    // characters and gets five blanks, although its currency sign takes three bytes.
    EXPECT_EQ(run.out, "6 watching\n"
                       "\n"
                       "42          Notes                          $2.99      down $2.00 since added  1 in-app price "
                       "changed\n"
                       "43          Sketch                         $1.99      target $0.99  (no longer sold)  3 "
                       "in-app prices changed\n"
                       "44          " +
                           std::string(30, 'a') +
                           " Free       \n"
                           "45          " +
                           std::string(29, 'b') + kWatchlistEllipsis +
                           " $2.00      up $1.00 since added\n"
                           "46          Stored                         3,00 €     \n"
                           "47          Blank                          " +
                           kDash + "          \n");
}

TEST_F(CLIWatchlistTest, JsonListsEveryFieldAndCountsPurchases)
{
    writeWatchlist();
    const auto run = test::runCLI({"watchlist", "--json", "--limit", "3"});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto json = parsed(run);
    EXPECT_EQ(json["count"], 3);
    EXPECT_EQ(json["total"], 6);
    const auto& first = json["items"][0];
    // Compared as a whole object, so a surplus key fails too. targetPrice is absent because this
    // entry has no target.
    const nlohmann::json expected = {{"trackId", 42},
                                     {"name", "Notes"},
                                     {"seller", "Acme"},
                                     {"country", "us"},
                                     {"platform", "mac"},
                                     {"currency", "USD"},
                                     {"priceWhenAdded", 4.99},
                                     {"currentPrice", 2.99},
                                     {"alertOnAnyDrop", true},
                                     {"alertOnFree", true},
                                     {"alertOnNewVersion", false},
                                     {"addedAt", "2001-01-12T13:30:00Z"},
                                     {"unavailable", false},
                                     {"purchasesTracked", 1},
                                     {"purchasesChanged", 1},
                                     {"changeSinceAdded", -2.0}};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(json["items"][1]["purchasesTracked"], 4);
    EXPECT_EQ(json["items"][1]["purchasesChanged"], 3);
    EXPECT_EQ(json["items"][1]["targetPrice"], 0.99);
    // An unchanged price gives 0.0 rather than a missing key.
    EXPECT_EQ(json["items"][1]["changeSinceAdded"], 0.0);
    EXPECT_EQ(json["items"][2]["purchasesTracked"], 0) << "no recorded prices is 0, not absent";
    EXPECT_EQ(json["items"][2]["purchasesChanged"], 0);
}

TEST_F(CLIWatchlistTest, TheLimitCutsTheListButNotTheTotal)
{
    writeStore([](ModelContext& context) {
        for (int i = 0; i < 40; ++i) {
            // The index serves as both ID offset and order, so App 0 is the newest and heads the
            // list.
            auto entry = watched(100 + i, "App " + std::to_string(i), 1, 1, i);
            context.insert(entry);
        }
    });
    auto run = test::runCLI({"watchlist"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.starts_with("25 of 40 watching\n\n100         App 0 ")) << run.out;
    // This option answers in JSON as well, and the default limit of 25 applies to it too.
    run = test::runCLI({"watchlist", "--agent"});
    EXPECT_EQ(parsed(run)["count"], 25);
    EXPECT_EQ(parsed(run)["total"], 40);
}

TEST_F(CLIWatchlistTest, NullCountryReadsAsUsForItsPurchaseCounts)
{
    writeStore([](ModelContext& context) {
        auto entry = watched(42, "Notes", 1, 1, 1);
        context.insert(entry);
        // These prices are recorded under us. Once the entry's country is NULL, a search with the
        // bare column value would match none of them and the count would be 0.
        addPoints(context, 42, "pro", {1, 2});
    });
    executeOnStore("UPDATE ZWATCHEDAPP SET ZCOUNTRY = NULL");
    const auto item = parsed(test::runCLI({"watchlist", "--json"}))["items"][0];
    EXPECT_EQ(item["country"], "us");
    EXPECT_EQ(item["purchasesChanged"], 1);
}

// A name a damaged library or an imported file stored reaches the terminal without a control it acts on:
// the text answer drops them, the JSON answer escapes them and keeps the text.
TEST_F(CLIWatchlistTest, StoreTextReachesTheTerminalWithoutControlCharacters)
{
    struct Row
    {
        const char* label;
        std::string stored;
        // Only the control characters go; the printable rest of a sequence, such as ]0;owned,
        // stays in the name as ordinary text.
        std::string shown;
        /// The name the JSON answer reads back as, and the escapes its raw text holds.
        std::string read;
        std::vector<std::string> escapes;
    };

    // In the second row, E2 opens a three-byte sequence that the escape breaks off: the lone byte
    // becomes U+FFFD, and the escape must still be treated as a control of its own. In the third,
    // C2 9B is the UTF-8 form of U+009B, and the literals are split because the 2 that follows is
    // a hex digit and would join the escape.
    const std::vector<Row> rows = {
        {"a title and a bell",
         "Bad\x1B]0;owned\x07Name",
         "Bad]0;ownedName",
         "Bad\x1B]0;owned\x07Name",
         {"\\u001b", "\\u0007"}},
        {"an escape inside a damaged sequence", "A\xE2\x1B[2J", "A\uFFFD[2J", "A\uFFFD\x1B[2J", {"\\u001b"}},
        {"a C1 control sequence introducer",
         "A\xC2\x9B"
         "2J",
         "A2J",
         "A\xC2\x9B"
         "2J",
         {"\\u009b"}},
        {"a right-to-left override", "gnp.\u202Eexe", "gnp.exe", "gnp.\u202Eexe", {"\\u202e"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        writeStore([&row](ModelContext& context) {
            // Clears what the previous row wrote, so that items[0] below is this row's entry.
            for (auto& entry : context.fetch<WatchedApp>()) {
                context.remove(entry);
            }
            auto entry = watched(42, row.stored, 1, 1, 1);
            context.insert(entry);
        });
        const auto text = test::runCLI({"watchlist"});
        // The ID column is twelve characters wide, hence ten blanks after 42.
        EXPECT_NE(text.out.find("42" + std::string(10, ' ') + row.shown + " "), std::string::npos) << text.out;
        const auto json = test::runCLI({"watchlist", "--json"});
        EXPECT_EQ(parsed(json)["items"][0]["name"], row.read);
        // Searches the raw output for the six characters of the escape, because parsing has
        // already turned them back into the control itself.
        for (const std::string& escape : row.escapes) {
            EXPECT_NE(json.out.find(escape), std::string::npos) << json.out;
        }
        // Looks for each control in its raw form in both answers, whichever one the row stored.
        for (const char* acting : {"\x1B", "\x07", "\xC2\x9B", "\u202E"}) {
            EXPECT_EQ(text.out.find(acting), std::string::npos) << text.out;
            EXPECT_EQ(json.out.find(acting), std::string::npos) << json.out;
        }
    }
}

// JSON has no infinity: a stored number that reads as one fails the answer instead of emptying it.
TEST_F(CLIWatchlistTest, ANumberJsonCannotHoldFailsTheJsonAnswer)
{
    // SQLite reads 1e999 as infinity. In the second row both stored numbers are finite, but 1e308
    // minus -1e308 is 2e308, beyond the largest double of about 1.8e308, so only the computed
    // change is infinite.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"an infinite price", "UPDATE ZWATCHEDAPP SET ZCURRENTPRICE = 1e999"},
        {"a change beyond the largest number",
         "UPDATE ZWATCHEDAPP SET ZCURRENTPRICE = 1e308, ZPRICEWHENADDED = -1e308"},
    };
    writeStore([](ModelContext& context) {
        auto entry = watched(42, "Notes", 1, 1, 1);
        context.insert(entry);
    });
    for (const auto& [name, sql] : rows) {
        SCOPED_TRACE(name);
        // Both statements act on the same entry. The second sets the current price again, so the
        // infinity of the first does not carry over.
        executeOnStore(sql);
        auto run = test::runCLI({"watchlist", "--json"});
        EXPECT_EQ(run.code, 3);
        // Not even the start of a list may reach standard output; the error goes to standard
        // error, as JSON too.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(nlohmann::json::parse(run.err)["error"]["code"], "INTERNAL") << run.err;
        run = test::runCLI({"watchlist"});
        EXPECT_EQ(run.code, 0) << "the text answer still lists it";
    }
}

class CLIMyAppsTest : public test::LocalStoreTest
{
protected:
    // The installed version decides the kind of entry. With one, the app gets an installed record
    // with path and size; without one, the flag passed as !found is true and the JSON answer calls
    // the source manual. A size given without an installed version is dropped.
    static OwnedApp owned(std::int64_t trackId, const std::string& name, Platform platform,
                          std::optional<std::string> installed, std::optional<std::string> store,
                          std::optional<std::int64_t> size = std::nullopt)
    {
        auto app = makeApp(trackId, name, 2.5);
        app.version = std::move(store);
        app.bundleId = "com.acme." + name;
        std::optional<InstalledApp> found;
        if (installed) {
            found = InstalledApp{"com.acme." + name, name, installed, "/Applications/" + name + ".app", size};
        }
        return OwnedApp(app, platform, "us", !found, found, Date::fromReferenceTime(0));
    }

    void writeMyApps()
    {
        writeStore([](ModelContext& context) {
            // Inserted out of name order on purpose of the sorting check. 2.0 against 2.0b1 and
            // 1.2 against 1.2.0 are no updates, while 1.9 against 1.10 is one: the parts compare
            // as numbers, 10 after 9, although as plain text 1.10 would sort first.
            std::vector<OwnedApp> apps = {owned(1, "Gamma", Platform::iphone, "2.0", "2.0b1"),
                                          owned(2, "beta", Platform::mac, "1.2", "1.2.0", 1234567),
                                          owned(3, "Alpha", Platform::mac, "1.9", "1.10", 5000),
                                          owned(4, "Delta", Platform::mac, std::nullopt, "3.0"),
                                          owned(5, "Epsilon", Platform::iphone, "1.0", "1.1")};
            for (auto& app : apps) {
                context.insert(app);
            }
        });
        // Without a platform Epsilon still appears in the full list and under --outdated, but -p
        // iphone no longer finds it, although it was written as an iPhone app.
        executeOnStore("UPDATE ZOWNEDAPP SET ZPLATFORMRAW = NULL WHERE ZTRACKID = 5");
    }
};

TEST_F(CLIMyAppsTest, ListsByNameWithVersionsUpdatesAndSizes)
{
    writeMyApps();
    const auto run = test::runCLI({"my-apps"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Names sort without regard to case; by byte value beta would come last. An update takes the
    // place of the size: Alpha has 5000 bytes on record, yet its line shows only the update. Gamma
    // has neither and ends in blanks.
    EXPECT_EQ(run.out, "5 in My Apps\n"
                       "\n"
                       "Alpha                              1.9         update to 1.10\n"
                       "beta                               1.2         1.2 MB\n"
                       "Delta                              " +
                           kDash +
                           "           \n"
                           "Epsilon                            1.0         update to 1.1\n"
                           "Gamma                              2.0         \n");
}

TEST_F(CLIMyAppsTest, PlatformAndOutdatedFiltersCountOnlyWhatStays)
{
    writeMyApps();

    struct Case
    {
        std::vector<std::string> words;
        std::vector<std::string> names;
        // Counts the matches before the limit: --outdated with -n 1 lists one name and still has a
        // total of 2.
        std::int64_t total;
        // The text's first line: a narrowed list is counted against all of My Apps.
        std::string header;
    };

    // A limit alone does not narrow the list, so -n 2 keeps the plain header with 2 of 5. Combined
    // with a filter, the header counts the matches against all five apps and adds how many are
    // listed.
    const std::vector<Case> cases = {
        {{"-p", "iphone"}, {"Gamma"}, 1, "1 of the 5 apps in My Apps matches these options"},
        {{"--outdated"}, {"Alpha", "Epsilon"}, 2, "2 of the 5 apps in My Apps match these options"},
        {{"--outdated", "-p", "mac"}, {"Alpha"}, 1, "1 of the 5 apps in My Apps matches these options"},
        {{"--outdated", "-n", "1"}, {"Alpha"}, 2, "2 of the 5 apps in My Apps match these options, 1 listed"},
        {{"-n", "2"}, {"Alpha", "beta"}, 5, "2 of 5 in My Apps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front() + " " + c.words.back());
        // Copied because the case is const. The text run comes first and --json is appended after
        // it, so both forms answer the same options.
        auto words = c.words;
        words.insert(words.begin(), "my-apps");
        const auto text = test::runCLI(words);
        EXPECT_EQ(text.code, 0);
        EXPECT_EQ(text.out.substr(0, text.out.find('\n')), c.header);
        words.push_back("--json");
        const auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 0);
        const auto json = parsed(run);
        EXPECT_EQ(json["total"], c.total);
        std::vector<std::string> names;
        for (const auto& item : json["items"]) {
            names.push_back(item["name"]);
        }
        EXPECT_EQ(names, c.names);
    }
    // Apps that none of the options keep are not an empty My Apps.
    executeOnStore("DELETE FROM ZOWNEDAPP WHERE ZTRACKID IN (3, 5)");
    // The deleted apps were the two outdated ones. Of Gamma, beta and Delta, none has an update
    // and none is an iPad app; the 3 in the message counts the apps before the options apply.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"my-apps", "--outdated"}, std::vector<std::string>{"my-apps", "-p", "ipad"}}) {
        SCOPED_TRACE(words.back());
        const auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "None of the 3 apps in My Apps match these options.\n");
    }
    // With nothing stored, the message about an empty My Apps takes precedence over the one about
    // options, also when --outdated is given.
    executeOnStore("DELETE FROM ZOWNEDAPP");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"my-apps"}, std::vector<std::string>{"my-apps", "--outdated"}}) {
        SCOPED_TRACE(words.back());
        const auto run = test::runCLI(words);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "My Apps is empty. Scan your Applications folder in the app.\n");
    }
}

TEST_F(CLIMyAppsTest, JsonTellsUpdatesOnlyWhenBothVersionsAreKnown)
{
    writeMyApps();
    // Sorted by name, so index 0 is Alpha, 1 is beta and 2 is Delta.
    const auto items = parsed(test::runCLI({"my-apps", "--json"}))["items"];
    const nlohmann::json alpha = {{"trackId", 3},
                                  {"name", "Alpha"},
                                  {"seller", "Acme"},
                                  {"bundleId", "com.acme.Alpha"},
                                  {"platform", "mac"},
                                  {"source", "scanned"},
                                  {"installedVersion", "1.9"},
                                  {"storeVersion", "1.10"},
                                  {"installedPath", "/Applications/Alpha.app"},
                                  {"installedSizeBytes", 5000},
                                  {"pricePaid", 2.5},
                                  {"currency", "USD"},
                                  {"addedAt", "2001-01-01T00:00:00Z"},
                                  {"updateAvailable", true}};
    EXPECT_EQ(items[0], alpha);
    EXPECT_EQ(items[1]["updateAvailable"], false) << "1.2 and 1.2.0 are the same version";
    // Delta has a store version but no installed one. The key is left out, because false would say
    // that the app is up to date.
    EXPECT_FALSE(items[2].contains("updateAvailable"));
    EXPECT_EQ(items[2]["source"], "manual");
}

} // namespace
} // namespace korvane
