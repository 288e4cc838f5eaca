/*
 * Tests writing the library out as JSON and CSV and reading the JSON back. Most cases follow one
 * path: fill a store on disk, export it, import a document into the same or a fresh store, then
 * compare the counts, the summary sentence and a new export with what is expected. Small text
 * builders make documents with one thing changed at a time. The last tests break the database
 * underneath, to show that an import is saved whole or not at all and that an unreadable library
 * is reported as an error.
 */
#include "services/LibraryTransfer.h"

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/DecodingError.h"
#include "models/ImportRecord.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/StoreError.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/DamagedLibrary.h"
#include "support/Fixtures.h"
#include "support/TempXdg.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {

// Failures show a result as the user reads it.
void PrintTo(const LibraryImportResult& result, std::ostream* out)
{
    *out << result.summary();
}

namespace {

// 2024-05-01T09:30:00Z
constexpr Date kAdded = Date::fromUnixTime(1714555800);
// The half second checks that exports write whole seconds: the expected text is
// 2024-06-01T00:00:00Z. An import refuses fractions, so a file that kept them could not be read
// back.
constexpr Date kExported = Date::fromUnixTime(1717200000.5);

// What the summary adds whenever it added watched apps: the file has no place for this rule.
const std::string kPurchaseRule =
    " \u201CNotify when an in-app purchase changes price\u201D is on for the watched apps "
    "added: the file does not carry it.";

// Takes the numbers in the order watched, collections, collected, present, repeated, so counts(0,
// 0, 0, 4) means that four items were already there.
LibraryImportResult counts(int watched, int collections = 0, int collected = 0, int present = 0, int repeated = 0,
                           LibraryImportResult::Skipped skipped = {})
{
    LibraryImportResult result;
    result.watchedAdded = watched;
    result.collectionsCreated = collections;
    result.collectedAdded = collected;
    result.alreadyPresent = present;
    result.repeatedInFile = repeated;
    result.skipped = skipped;
    return result;
}

class LibraryTransferTest : public test::XdgTest
{
protected:
    // The store has to be declared before context, since members are set up in that order and
    // context refers into it. It is a real file because some tests open it a second time or make
    // its reads fail.
    Store store = Store::open(xdg.root() / "library.store");
    ModelContext& context = store.mainContext();

    // Only inserts; the caller has to save the context afterwards, as with the two helpers below.
    void addWatched(std::int64_t trackId, const std::string& name, Platform platform, const std::string& country,
                    double price, std::optional<double> target, Date added)
    {
        WatchedApp app(test::appRecord(trackId, name, price), platform, country, added);
        app.targetPrice = target;
        context.insert(app);
    }

    // Hands the collection back so that addEntry can link to its id; names alone would not do, as
    // several tests use one name twice.
    AppCollection addCollection(const std::string& name, const std::string& symbol)
    {
        AppCollection collection(name, symbol, kAdded);
        context.insert(collection);
        return collection;
    }

    void addEntry(const AppCollection& collection, std::int64_t trackId, const std::string& name, Platform platform,
                  const std::string& country, const std::string& note, Date added)
    {
        CollectionEntry entry(test::appRecord(trackId, name), platform, country, note, added);
        entry.collection = collection.id;
        context.insert(entry);
    }

    // Two watched apps, a collection with two entries and an empty one; names that need quoting.
    void fillLibrary()
    {
        // The three quarters of a second must not reach the file, for the same reason as in
        // kExported.
        addWatched(1024640650, "CotEditor", Platform::mac, "us", 0, std::nullopt, kAdded.addingSeconds(0.75));
        // Built by hand because addWatched does not set the alert switches. The slash, quotes and
        // comma in the name, and the line break in the note below, need escaping in JSON or
        // quoting in CSV.
        WatchedApp tuner(test::appRecord(310633997, "AC/DC \"Live\", Tuner", 4.99), Platform::iphone, "gb",
                         kAdded.addingSeconds(3600));
        tuner.targetPrice = 2.5;
        tuner.alertOnAnyDrop = false;
        tuner.alertOnNewVersion = true;
        context.insert(tuner);
        const auto writing = addCollection("Writing", "pencil");
        addEntry(writing, 1024640650, "CotEditor", Platform::mac, "us", "Fast\nand free", kAdded.addingSeconds(60));
        addEntry(writing, 1091189122, "Bear", Platform::iphone, "de", "", kAdded.addingSeconds(120));
        // A collection without entries must survive the round trip as well, which is why two
        // collections are expected after the import.
        addCollection("Empty, for now", "folder");
        context.save();
    }

    // Asks the table directly with SQL, so the answer is what the database holds and not what the
    // context has in memory. One step is enough because count(*) gives exactly one row.
    std::int64_t count(const char* table)
    {
        auto statement = context.connection().prepare(std::string("SELECT count(*) FROM ") + table);
        statement.step();
        return statement.columnInteger(0);
    }
};

// Fixes both formats byte for byte against stored files, then imports the JSON into an empty
// store.
TEST_F(LibraryTransferTest, ExportMatchesTheGoldenFilesAndImportRoundTripsExactly)
{
    fillLibrary();
    const std::string json = LibraryTransfer::exportJSON(context, kExported);
    EXPECT_EQ(json, test::readOwnFixture("library/library.json"));
    EXPECT_EQ(LibraryTransfer::exportCSV(context), test::readOwnFixture("library/library.csv"));

    Store other = Store::open(xdg.root() / "other.store");
    const auto result = LibraryTransfer::importJSON(json, other.mainContext(), kExported);
    EXPECT_EQ(result, counts(2, 2, 2));
    EXPECT_EQ(result.summary(), "Imported 2 watched apps, 2 collections, 2 collected apps." + kPurchaseRule);
    // Comparing a second export covers each field the file carries at once; the checks below look
    // at stored values on top of that.
    EXPECT_EQ(LibraryTransfer::exportJSON(other.mainContext(), kExported), json);
    const auto imported = other.mainContext().fetch<WatchedApp>();
    ASSERT_EQ(imported.size(), 2U);
    EXPECT_EQ(imported[0].currentPrice, 0);
    EXPECT_EQ(imported[1].currentPrice, 4.99);
    EXPECT_EQ(imported[1].platformRaw, "iphone");

    // Importing the same file again finds everything present.
    const auto again = LibraryTransfer::importJSON(json, other.mainContext(), kExported);
    // Four are the two watched apps and the two entries. Collections found again are not counted
    // as present.
    EXPECT_EQ(again, counts(0, 0, 0, 4));
    EXPECT_EQ(again.summary(), "Nothing new to import: 4 already present.");
}

TEST_F(LibraryTransferTest, EmptyLibraryExportsEmptyListsAndTheHeaderAlone)
{
    // The header stands without a line break after it, and the JSON keeps both lists as empty
    // arrays instead of leaving them out.
    EXPECT_EQ(LibraryTransfer::exportCSV(context),
              "kind,collection,name,trackId,country,platform,priceWhenAdded,targetPrice,note,addedAt");
    EXPECT_EQ(LibraryTransfer::exportJSON(context, kExported),
              "{\n  \"collections\": [],\n  \"exportedAt\": \"2024-06-01T00:00:00Z\",\n  \"version\": 1,\n"
              "  \"watchlist\": []\n}");
}

// Joins the lists as raw text, so a test can pass in broken items. The bad-document rows cut and
// replace at fixed places, so version must stay the first key and exportedAt the second.
std::string document(const std::string& watchlist, const std::string& collections, int version = 1)
{
    return R"({"version":)" + std::to_string(version) + R"(,"exportedAt":"2024-06-01T00:00:00Z","watchlist":[)" +
           watchlist + R"(],"collections":[)" + collections + "]}";
}

/// A watched item of the file; `changed` replaces or adds members.
std::string watched(std::int64_t trackId, const std::string& country,
                    const nlohmann::json& changed = nlohmann::json::object())
{
    // A complete item by default, so a row fails or is skipped only for the member it changes.
    nlohmann::json item = {{"trackId", trackId},   {"country", country},        {"platform", "mac"},
                           {"name", "App"},        {"priceWhenAdded", 1.5},     {"alertOnAnyDrop", true},
                           {"alertOnFree", false}, {"alertOnNewVersion", true}, {"addedAt", "2024-05-01T09:30:00Z"}};
    item.update(changed);
    return item.dump();
}

std::string collection(const std::string& name, const std::string& symbol, const std::string& entries = "")
{
    // The entries are text already, so they are inserted after the opening brace instead of going
    // through the JSON type, which would quote them. The comma behind them is right because name
    // and symbolName always follow.
    return nlohmann::json{{"name", name}, {"symbolName", symbol}}.dump().insert(1, R"("entries":[)" + entries + "],");
}

std::string entry(std::int64_t trackId, const std::string& country,
                  const nlohmann::json& changed = nlohmann::json::object())
{
    nlohmann::json item = {{"trackId", trackId}, {"country", country}, {"platform", "ipad"},
                           {"name", "Entry"},    {"note", "n"},        {"addedAt", "2024-05-01T09:30:00Z"}};
    item.update(changed);
    return item.dump();
}

std::string joined(std::initializer_list<std::string> items)
{
    std::string text;
    for (const auto& item : items) {
        // The comma depends on the text so far, so one item comes out unchanged and no items give
        // an empty string.
        text += (text.empty() ? "" : ",") + item;
    }
    return text;
}

// What one price check of the "us" storefront raises for the app at that price and version.
std::vector<PriceAlertEvent::Kind> checkedAt(DataStore& database, std::int64_t trackId, double price,
                                             const std::string& version)
{
    // The check also reports a currency and a version, two things an imported app does not know
    // yet.
    ITunesApp found = test::appRecord(trackId, "App", price);
    found.currency = "USD";
    found.version = version;
    std::vector<PriceAlertEvent::Kind> kinds;
    for (const auto& event : database.applyPriceCheck({found}, {trackId}, "us")) {
        kinds.push_back(event.kind);
    }
    return kinds;
}

// Each row imports a file into the same library: Present (7) watched in "us" and kept in the
// collection Tools (hammer), and Other (8, "gb") in another collection named Tools (star).
TEST_F(LibraryTransferTest, AnImportAddsWhatIsMissingAndCountsWhatItLeftOut)
{
    addWatched(7, "Present", Platform::mac, "us", 0, std::nullopt, kAdded);
    const auto hammer = addCollection("Tools", "hammer");
    addEntry(hammer, 7, "Present", Platform::mac, "us", "", kAdded);
    const auto star = addCollection("Tools", "star");
    addEntry(star, 8, "Other", Platform::mac, "gb", "", kAdded);
    context.save();

    using Kind = PriceAlertEvent::Kind;
    using Check = std::function<void(Store&)>;

    // The optional last member runs on the row's own store after the import, for rows where the
    // counts alone do not show what was stored.
    struct Row
    {
        std::string name;
        std::string document;
        LibraryImportResult result;
        std::string summary;
        Check then = {};
    };

    // The watched apps' attribute, then the entries', as stored.
    const auto stored = [](std::string WatchedApp::*watchedValue, std::string CollectionEntry::*entryValue,
                           std::vector<std::string> expected) {
        // Captures by value because the returned function outlives these parameters. The values
        // are listed as all watched apps first, then all entries, each in the order fetch gives
        // them.
        return [=](Store& library) {
            std::vector<std::string> values;
            for (const auto& app : library.mainContext().fetch<WatchedApp>()) {
                values.push_back(app.*watchedValue);
            }
            for (const auto& member : library.mainContext().fetch<CollectionEntry>()) {
                values.push_back(member.*entryValue);
            }
            EXPECT_EQ(values, expected);
        };
    };
    // For the row in capitals the list reads: Present and the new watched app (us, gb), then the
    // entries of Present, Other and the new collection (us, gb, fr).
    const auto storedCodes = [&](std::vector<std::string> codes) {
        return stored(&WatchedApp::country, &CollectionEntry::country, std::move(codes));
    };
    // In the row on platforms, "IPHONE" is stored as iphone, while "watch" and the empty text
    // become mac. With Present in front that gives mac, iphone, mac, mac, and the entries add mac,
    // mac, ipad.
    const auto storedPlatforms = [&](std::vector<std::string> platforms) {
        return stored(&WatchedApp::platformRaw, &CollectionEntry::platformRaw, std::move(platforms));
    };
    // Items are matched by track id and lower-case storefront, collections by exact name and
    // symbol. A library collection is used up by the first match: with Tools (hammer) twice in the
    // file, one goes into the existing collection and the other is created, hence one collection
    // and two entries. Of the six storefront items only "DE" names one, so five are skipped. Of
    // the four dates, year 1 and the last second of 2007 are refused, while the two later than the
    // clock are kept.
    const std::vector<Row> rows = {
        {"empty", document("", ""), counts(0), "Nothing to import."},
        {"one new empty collection", document("", collection("New", "star")), counts(0, 1), "Imported 1 collection."},
        {"present key", document(watched(7, "us"), ""), counts(0, 0, 0, 1), "Nothing new to import: 1 already present."},
        {"present keys in capitals",
         document(watched(7, "US"), collection("Tools", "hammer", entry(7, "Us"))),
         counts(0, 0, 0, 2),
         "Nothing new to import: 2 already present."},
        {"same id, other storefront, in capitals",
         document(watched(7, "GB"), collection("New", "star", entry(7, "Fr"))),
         counts(1, 1, 1),
         "Imported 1 watched app, 1 collection, 1 collected app." + kPurchaseRule,
         storedCodes({"us", "gb", "us", "gb", "fr"})},
        {"storefronts that name none",
         document(joined({watched(9, "zz"), watched(10, "usa"), watched(11, "u1")}),
                  collection("Tools", "hammer", joined({entry(11, ""), entry(12, "ZZ"), entry(13, "DE")}))),
         counts(0, 0, 1, 0, 0, {.storefront = 5}),
         "Imported 1 collected app. 5 items skipped: the storefront code names no storefront."},
        {"same name, another symbol",
         document("", collection("Tools", "folder", entry(7, "us"))),
         counts(0, 1, 1),
         "Imported 1 collection, 1 collected app."},
        {"same name and symbol as the second",
         document("", collection("Tools", "star", entry(8, "gb"))),
         counts(0, 0, 0, 1),
         "Nothing new to import: 1 already present."},
        {"name differs in case",
         document("", collection("tools", "hammer", entry(7, "us"))),
         counts(0, 1, 1),
         "Imported 1 collection, 1 collected app."},
        {"same new name twice",
         document("", joined({collection("Twice", "star", entry(1, "us")), collection("Twice", "star", entry(1, "us"))})),
         counts(0, 2, 2),
         "Imported 2 collections, 2 collected apps."},
        {"a library collection stands for one of the file",
         document("", joined({collection("Tools", "hammer", entry(20, "us")),
                              collection("Tools", "hammer", entry(20, "us"))})),
         counts(0, 1, 2),
         "Imported 1 collection, 2 collected apps."},
        {"listed twice",
         document(joined({watched(8, "us"), watched(8, "US", {{"name", "Again"}})}), ""),
         counts(1, 0, 0, 0, 1),
         "Imported 1 watched app, skipped 1 repeated in the file." + kPurchaseRule},
        {"present and listed twice, nothing new",
         document(joined({watched(7, "us"), watched(7, "US")}), ""),
         counts(0, 0, 0, 1, 1),
         "Nothing new to import: 1 already present, 1 repeated in the file."},
        {"an entry listed twice in one collection",
         document("", collection("Tools", "hammer", joined({entry(7, "us"), entry(21, "us"), entry(21, "us")}))),
         counts(0, 0, 1, 1, 1),
         "Imported 1 collected app, 1 already present, skipped 1 repeated in the file."},
        {"platforms in any case",
         document(joined({watched(13, "fr", {{"platform", "IPHONE"}}), watched(14, "fr", {{"platform", "watch"}}),
                          watched(15, "fr", {{"platform", ""}})}),
                  collection("New", "star", entry(13, "fr", {{"platform", "iPad"}}))),
         counts(3, 1, 1),
         "Imported 3 watched apps, 1 collection, 1 collected app." + kPurchaseRule,
         storedPlatforms({"mac", "iphone", "mac", "mac", "mac", "mac", "ipad"})},
        {"track ids 0 and below",
         document(joined({watched(-5, "us"), watched(0, "us")}), collection("New", "star", entry(0, "us"))),
         counts(0, 1, 0, 0, 0, {.trackId = 3}),
         "Imported 1 collection. 3 items skipped: the track id is not above 0."},
        {"collections without a name",
         document("", joined({collection("", "star", entry(30, "us")), collection(" \n", "star")})),
         counts(0, 0, 0, 0, 0, {.unnamedCollections = 2}),
         "Nothing to import. 2 collections without a name skipped, with their entries."},
        {"prices beyond any store's",
         document(joined({watched(31, "us", {{"priceWhenAdded", 1e308}}), watched(32, "us", {{"targetPrice", 2e10}}),
                          watched(33, "us", {{"priceWhenAdded", 9999.99}, {"targetPrice", 250000000.0}})}),
                  ""),
         counts(1, 0, 0, 0, 0, {.price = 2}),
         "Imported 1 watched app. 2 items skipped: a price is beyond any store's." + kPurchaseRule},
        {"dates no clock wrote",
         document(watched(34, "us", {{"addedAt", "0001-01-01T00:00:00Z"}}),
                  collection("New", "star",
                             joined({entry(35, "us", {{"addedAt", "9999-12-31T23:59:59Z"}}),
                                     entry(36, "us", {{"addedAt", "2007-12-31T23:59:59Z"}}),
                                     entry(37, "us", {{"addedAt", "2024-06-01T20:00:00Z"}})}))),
         counts(0, 1, 2, 0, 0, {.date = 2}),
         "Imported 1 collection, 2 collected apps. 2 items skipped: the date added is before 2008."},
        {"version 2", document(watched(16, "fr"), "", 2), counts(1), "Imported 1 watched app." + kPurchaseRule},
        // The file carries no version, currency or current price: the first check learns them and
        // raises nothing; the next drop from there is one.
        {"an imported app's first check",
         document(watched(40, "us", {{"priceWhenAdded", 49.99}, {"targetPrice", 40.0}}), ""),
         counts(1),
         "Imported 1 watched app." + kPurchaseRule,
         [](Store& library) {
             // The clock is fixed at the import's own time, so the result does not hang on the day
             // the test runs.
             DataStore database(library, [] { return kExported; });
             // 29.99 is below both the price when added (49.99) and the target (40), and still
             // nothing is raised, because the first check has no known price to compare with.
             EXPECT_EQ(checkedAt(database, 40, 29.99, "3.12.6"), std::vector<Kind>{});
             // Index 1 is the imported app; index 0 is Present, which each row's store already
             // holds.
             const auto app = library.mainContext().fetch<WatchedApp>().at(1);
             EXPECT_EQ(app.currentPrice, 29.99);
             EXPECT_EQ(app.lastKnownVersion, "3.12.6");
             EXPECT_TRUE(app.alertOnPurchasePrices);
             // The version moves from 3.12.6 to 3.12.7 and the price falls again, below the target
             // of 40. Exactly these two are raised, in this order; the drop gets no event beside
             // the target's.
             EXPECT_EQ(checkedAt(database, 40, 19.99, "3.12.7"), (std::vector<Kind>{Kind::newVersion, Kind::targetReached}));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's name becomes the file's name, so it must be unique in the table and usable in
        // a path; otherwise a row would open the store an earlier one had filled.
        Store fresh = Store::open(xdg.root() / (row.name + ".store"));
        ModelContext& target = fresh.mainContext();
        // Each row starts from the same library, brought over by its own export.
        LibraryTransfer::importJSON(LibraryTransfer::exportJSON(context, kExported), target, kExported);
        const auto result = LibraryTransfer::importJSON(row.document, target, kExported);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(result.summary(), row.summary);
        // What was counted must also be saved, and a row that adds nothing must leave nothing
        // pending for a later save to pick up.
        EXPECT_FALSE(target.hasChanges());
        // Most rows have no extra check, and calling an empty std::function throws.
        if (row.then) {
            row.then(fresh);
        }
    }
}

// A library with same-named collections, and with codes in capitals that an earlier import kept,
// goes out and comes back whole: into an empty library with the codes in lower case, and into
// either library as nothing new.
TEST_F(LibraryTransferTest, ALibraryWithSameNamedCollectionsAndCodesInCapitalsRoundTrips)
{
    addWatched(904280696, "Things 3", Platform::mac, "us", 49.99, std::nullopt, kAdded);
    // Inserted straight into the context, because an import would turn the code into lower case
    // and the test would lose its subject.
    addWatched(846599902, "Reeder", Platform::mac, "US", 4.99, 2.0, kAdded);
    const auto briefcase = addCollection("Work", "briefcase");
    addEntry(briefcase, 904280696, "Things 3", Platform::mac, "us", "", kAdded);
    addEntry(briefcase, 846599902, "Reeder", Platform::mac, "Us", "", kAdded);
    const auto star = addCollection("Work", "star");
    addEntry(star, 1000000001, "Simple Antnotes", Platform::iphone, "gb", "", kAdded);
    // Same name and same symbol as the first collection, so the two can be told apart only by
    // their order. Merging them would give two collections, not three, on import.
    const auto later = addCollection("Work", "briefcase");
    addEntry(later, 904280696, "Things 3", Platform::mac, "us", "later", kAdded);
    context.save();
    const std::string exported = LibraryTransfer::exportJSON(context, kExported);

    Store other = Store::open(xdg.root() / "other.store");
    // Two watched apps, three collections, and four entries: two in the first, one in each of the
    // others.
    EXPECT_EQ(LibraryTransfer::importJSON(exported, other.mainContext(), kExported), counts(2, 3, 4));
    std::string lowered = exported;
    for (const std::string capitals : {"\"US\"", "\"Us\""}) {
        // Searches from the start each time and ends by itself, as the replacement is in lower
        // case and cannot match the pattern again.
        for (auto at = lowered.find(capitals); at != std::string::npos; at = lowered.find(capitals)) {
            lowered.replace(at, capitals.size(), "\"us\"");
        }
    }
    // Makes sure something was replaced; otherwise the next comparison would not show that codes
    // are lowered.
    EXPECT_NE(lowered, exported);
    EXPECT_EQ(LibraryTransfer::exportJSON(other.mainContext(), kExported), lowered);

    // Tries each spelling against the library that holds capitals, and the capitals against the
    // one in lower case, so that matching must ignore case on both sides.
    const std::vector<std::pair<ModelContext*, std::string>> again = {
        {&context, exported}, {&context, lowered}, {&other.mainContext(), exported}};
    for (const auto& [library, text] : again) {
        // Six are the two watched apps and the four entries.
        EXPECT_EQ(LibraryTransfer::importJSON(text, *library, kExported), counts(0, 0, 0, 6));
    }
    // The imports must not rewrite codes that were already there: the first library still exports
    // its capitals.
    EXPECT_EQ(LibraryTransfer::exportJSON(context, kExported), exported);
}

// Uses handwritten text with an escaped slash, whole-number prices, a country in capitals and an
// unknown key, which is ignored. The switches are set against what a default might hide, so a
// dropped value would show.
TEST_F(LibraryTransferTest, ImportedItemsKeepTheirSettingsAndDates)
{
    const auto result = LibraryTransfer::importJSON(
        document(
            R"({"trackId":5,"country":"US","platform":"ipad","name":"A\/B","priceWhenAdded":2,"targetPrice":1,)"
            R"("alertOnAnyDrop":false,"alertOnFree":false,"alertOnNewVersion":true,"addedAt":"2020-01-02T03:04:05Z",)"
            R"("extra":1})",
            ""),
        context, kExported);
    EXPECT_EQ(result.watchedAdded, 1);
    const auto app = context.fetch<WatchedApp>().at(0);
    EXPECT_EQ(app.country, "us");
    EXPECT_EQ(app.name, "A/B");
    EXPECT_EQ(app.platformRaw, "ipad");
    EXPECT_EQ(app.priceWhenAdded, 2);
    // The file has no current price, so the price when added stands in until the first check.
    EXPECT_EQ(app.currentPrice, 2);
    EXPECT_EQ(app.targetPrice, 1);
    EXPECT_FALSE(app.alertOnAnyDrop);
    EXPECT_FALSE(app.alertOnFree);
    EXPECT_TRUE(app.alertOnNewVersion);
    // The file does not carry this switch either; it is on for each app an import adds.
    EXPECT_TRUE(app.alertOnPurchasePrices);
    EXPECT_EQ(formatIso8601(app.addedAt), "2020-01-02T03:04:05Z");
}

// Items added while the clock ran ahead are Korvane's own writing: a fresh library takes them back, dated now.
TEST_F(LibraryTransferTest, ItemsAddedWhileTheClockRanAheadComeBackDatedNow)
{
    struct Row
    {
        const char* name;
        double aheadSeconds;
    };

    // The distances run from an hour to 100 days, so a rule that tolerates only a small clock
    // error would fail here.
    const Row rows[] = {
        {"an hour ahead", 3600}, {"two days ahead", 2 * kSecondsPerDay}, {"100 days ahead", 100 * kSecondsPerDay}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Store written = Store::open(xdg.root() / (std::string(row.name) + " written.store"));
        ModelContext& library = written.mainContext();
        const Date ahead = kExported.addingSeconds(row.aheadSeconds);
        WatchedApp watchedAhead(test::appRecord(61, "Ahead", 1.99), Platform::mac, "us", ahead);
        library.insert(watchedAhead);
        AppCollection tools("Tools", "hammer", ahead);
        library.insert(tools);
        CollectionEntry entry(test::appRecord(62, "Also ahead"), Platform::iphone, "gb", "", ahead);
        entry.collection = tools.id;
        library.insert(entry);
        library.save();
        // Exported with the fast clock as well, so the file's own time agrees with its items; only
        // the import below runs with the right time.
        const std::string json = LibraryTransfer::exportJSON(library, ahead);

        Store fresh = Store::open(xdg.root() / (std::string(row.name) + " fresh.store"));
        const auto result = LibraryTransfer::importJSON(json, fresh.mainContext(), kExported);
        EXPECT_EQ(result, counts(1, 1, 1));
        const auto watched = fresh.mainContext().fetch<WatchedApp>();
        ASSERT_EQ(watched.size(), 1U);
        // The stored value equals the import's clock down to the half second, which shows that it
        // was taken from there and not from the file, where only whole seconds fit.
        EXPECT_EQ(watched[0].addedAt, kExported) << "a date added ahead reads as now";
        const auto entries = fresh.mainContext().fetch<CollectionEntry>();
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries[0].addedAt, kExported);
    }
}

// Each row must be refused with a DecodingError before anything is kept; the library is exported
// before and after, and both texts must be equal.
TEST_F(LibraryTransferTest, ABadDocumentChangesNothing)
{
    fillLibrary();
    const std::string good = LibraryTransfer::exportJSON(context, kExported);
    // The edits lean on the layout that document writes. Twelve characters from position 1 are the
    // version key, its value and the comma, and the first "00Z" ends exportedAt, at the same place
    // with or without items. The row with one bad entry has good items in front of it, which must
    // not be saved. In the last row the text holds trackId 915 and then 100, and neither may
    // silently win.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"not JSON", "name,trackId\nx,1"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"another tool's file", R"({"apps":[{"id":1}]})"},
        {"missing key", document(watched(1, "us"), "").replace(1, 12, "\"versio\":1,")},
        {"fractional seconds", document(watched(1, "us"), "").replace(document("", "").find("00Z"), 3, "00.5Z")},
        {"wrong type", document(R"({"trackId":"1","country":"us","platform":"mac","name":"x","priceWhenAdded":1,)"
                                R"("alertOnAnyDrop":true,"alertOnFree":true,"alertOnNewVersion":true,)"
                                R"("addedAt":"2024-05-01T09:30:00Z"})",
                                "")},
        {"one bad entry among good ones",
         document(watched(100, "us"), collection("New", "star", entry(1, "us") + ",{}"))},
        {"a key given twice", document(watched(100, "us").insert(1, R"("trackId":915,)"), "")},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        EXPECT_THROW(LibraryTransfer::importJSON(text, context, kExported), DecodingError);
        // Items inserted before the error would otherwise stay pending and be written by the next
        // save.
        EXPECT_FALSE(context.hasChanges());
        EXPECT_EQ(LibraryTransfer::exportJSON(context, kExported), good);
    }
}

TEST_F(LibraryTransferTest, AFailedSaveLeavesTheLibraryAsItWas)
{
    fillLibrary();
    // Entries cannot be written any more; the watched apps of the same save must not be either.
    context.connection().execute("DROP TABLE ZCOLLECTIONENTRY");
    // The table is dropped on the same connection, so the document itself is fine and the trouble
    // starts only in the database.
    EXPECT_THROW(LibraryTransfer::importJSON(document(watched(500, "us"), collection("New", "star", entry(501, "us"))),
                                             context, kExported),
                 StoreError);
    EXPECT_FALSE(context.hasChanges());
    // Still the two from fillLibrary. A third would mean that app 500 was written although the
    // entry of the same save could not be.
    EXPECT_EQ(count("ZWATCHEDAPP"), 2);
    EXPECT_EQ(count("ZAPPCOLLECTION"), 2);
}

// The import merges into what the library holds: a library it cannot read is no empty one, into
// which every item would be added again. An I/O error ends SQLite's transaction: taken for no rows,
// the import would go on and save its collection outside the unit.
TEST_F(LibraryTransferTest, AnImportIntoALibraryThatCannotBeReadAddsNothing)
{
    fillLibrary();
    // Reads of this table fail while the object lives, which is until the end of the test. The
    // counts at the end therefore leave out ZWATCHEDAPP and ask only the other two tables.
    const test::FailingTableReads failing(store.file(), "ZWATCHEDAPP");
    // Another connection writes, so that this one reads the table from the file again.
    const auto other = store.newContext();
    // What the record says does not matter; saving it changes the file, so SQLite drops the pages
    // this connection has cached and has to read again.
    ImportRecord touch("touch", kAdded, kAdded);
    other->insert(touch);
    other->save();
    try {
        // The document lists no watched apps, so nothing in it needs the failing table except the
        // look at what the library already holds.
        LibraryTransfer::importJSON(document("", collection("New", "star", entry(501, "us"))), context, kExported);
        ADD_FAILURE() << "the import threw no StoreError";
    } catch (const StoreError& failure) {
        // The message must carry SQLite's own words, so that the error seen is the failed read and
        // not some later one; this is why the test catches it by hand.
        EXPECT_THAT(failure.what(), ::testing::HasSubstr("disk I/O error"));
    }
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(count("ZAPPCOLLECTION"), 2);
    EXPECT_EQ(count("ZCOLLECTIONENTRY"), 2);
}

// The watched app can still be read here, but the entries cannot. Both exports must throw instead
// of writing what is left, which would look like a complete library without collected apps.
TEST_F(LibraryTransferTest, AnUnreadableLibraryIsNoEmptyExport)
{
    addWatched(1, "One", Platform::mac, "us", 1.99, std::nullopt, kAdded);
    context.save();
    context.connection().execute("DROP TABLE ZCOLLECTIONENTRY");
    EXPECT_THROW(LibraryTransfer::exportJSON(context, kExported), StoreError);
    EXPECT_THROW(LibraryTransfer::exportCSV(context), StoreError);
}

} // namespace
} // namespace korvane
