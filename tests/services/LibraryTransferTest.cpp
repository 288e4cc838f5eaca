#include "services/LibraryTransfer.h"

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/DecodingError.h"
#include "models/ImportRecord.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/StoreError.h"
#include "support/AppRecord.h"
#include "support/DamagedLibrary.h"
#include "support/Fixtures.h"
#include "support/TempXdg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// 2024-05-01T09:30:00Z
constexpr Date kAdded = Date::fromUnixTime(1714555800);
constexpr Date kExported = Date::fromUnixTime(1717200000.5);

class LibraryTransferTest : public test::XdgTest
{
protected:
    Store store = Store::open(xdg.root() / "library.store");
    ModelContext& context = store.mainContext();

    void addWatched(std::int64_t trackId, const std::string& name, Platform platform, const std::string& country,
                    double price, std::optional<double> target, Date added)
    {
        WatchedApp app(test::appRecord(trackId, name, price), platform, country, added);
        app.targetPrice = target;
        context.insert(app);
    }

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
        addWatched(1024640650, "CotEditor", Platform::mac, "us", 0, std::nullopt, kAdded.addingSeconds(0.75));
        WatchedApp tuner(test::appRecord(310633997, "AC/DC \"Live\", Tuner", 4.99), Platform::iphone, "gb",
                         kAdded.addingSeconds(3600));
        tuner.targetPrice = 2.5;
        tuner.alertOnAnyDrop = false;
        tuner.alertOnNewVersion = true;
        context.insert(tuner);
        const auto writing = addCollection("Writing", "pencil");
        addEntry(writing, 1024640650, "CotEditor", Platform::mac, "us", "Fast\nand free", kAdded.addingSeconds(60));
        addEntry(writing, 1091189122, "Bear", Platform::iphone, "de", "", kAdded.addingSeconds(120));
        addCollection("Empty, for now", "folder");
        context.save();
    }

    std::int64_t count(const char* table)
    {
        auto statement = context.connection().prepare(std::string("SELECT count(*) FROM ") + table);
        statement.step();
        return statement.columnInteger(0);
    }
};

TEST_F(LibraryTransferTest, ExportMatchesTheGoldenFilesAndImportRoundTripsExactly)
{
    fillLibrary();
    const std::string json = LibraryTransfer::exportJSON(context, kExported);
    EXPECT_EQ(json, test::readOwnFixture("library/library.json"));
    EXPECT_EQ(LibraryTransfer::exportCSV(context), test::readOwnFixture("library/library.csv"));

    Store other = Store::open(xdg.root() / "other.store");
    const auto result = LibraryTransfer::importJSON(json, other.mainContext(), kExported);
    EXPECT_EQ(result, (LibraryImportResult{2, 2, 2, 0, 0}));
    EXPECT_EQ(LibraryTransfer::importSummary(result), "Imported 2 watched apps, 2 collections, 2 collected apps.");
    EXPECT_EQ(LibraryTransfer::exportJSON(other.mainContext(), kExported), json);
    const auto imported = other.mainContext().fetch<WatchedApp>();
    ASSERT_EQ(imported.size(), 2U);
    EXPECT_EQ(imported[0].currentPrice, 0);
    EXPECT_EQ(imported[1].currentPrice, 4.99);
    EXPECT_EQ(imported[1].platformRaw, "iphone");

    // Importing the same file again finds everything present.
    const auto again = LibraryTransfer::importJSON(json, other.mainContext(), kExported);
    EXPECT_EQ(again, (LibraryImportResult{0, 0, 0, 4, 0}));
    EXPECT_EQ(LibraryTransfer::importSummary(again), "Imported 4 already present.");
}

TEST_F(LibraryTransferTest, EmptyLibraryExportsEmptyListsAndTheHeaderAlone)
{
    EXPECT_EQ(LibraryTransfer::exportCSV(context),
              "kind,collection,name,trackId,country,platform,priceWhenAdded,targetPrice,note,addedAt");
    EXPECT_EQ(LibraryTransfer::exportJSON(context, kExported),
              "{\n  \"collections\": [],\n  \"exportedAt\": \"2024-06-01T00:00:00Z\",\n  \"version\": 1,\n"
              "  \"watchlist\": []\n}");
}

std::string document(const std::string& watchlist, const std::string& collections, int version = 1)
{
    return R"({"version":)" + std::to_string(version) + R"(,"exportedAt":"2024-06-01T00:00:00Z","watchlist":[)" +
           watchlist + R"(],"collections":[)" + collections + "]}";
}

std::string watched(std::int64_t trackId, const std::string& country, const std::string& platform = "mac")
{
    return R"({"trackId":)" + std::to_string(trackId) + R"(,"country":")" + country + R"(","platform":")" + platform +
           R"(","name":"App","priceWhenAdded":1.5,"alertOnAnyDrop":true,"alertOnFree":false,)"
           R"("alertOnNewVersion":true,"addedAt":"2024-05-01T09:30:00Z"})";
}

std::string collection(const std::string& name, const std::string& entries = "")
{
    return R"({"name":")" + name + R"(","symbolName":"star","entries":[)" + entries + "]}";
}

std::string entry(std::int64_t trackId, const std::string& country)
{
    return R"({"trackId":)" + std::to_string(trackId) + R"(,"country":")" + country +
           R"(","platform":"ipad","name":"Entry","note":"n","addedAt":"2024-05-01T09:30:00Z"})";
}

TEST_F(LibraryTransferTest, ImportAddsEachKeyOnceAndCountsWhatItLeftOut)
{
    addWatched(7, "Present", Platform::mac, "us", 0, std::nullopt, kAdded);
    const auto tools = addCollection("Tools", "hammer");
    addEntry(tools, 7, "Present", Platform::mac, "us", "", kAdded);
    context.save();

    struct Row
    {
        std::string name;
        std::string document;
        LibraryImportResult result;
        std::string summary;
    };

    const std::vector<Row> rows = {
        {"empty", document("", ""), {}, "Nothing to import."},
        {"one new empty collection", document("", collection("New")), {0, 1, 0, 0, 0}, "Imported 1 collection."},
        {"present key", document(watched(7, "us"), ""), {0, 0, 0, 1, 0}, "Imported 1 already present."},
        {"same id, other storefront", document(watched(7, "gb"), ""), {1, 0, 0, 0, 0}, "Imported 1 watched app."},
        {"listed twice",
         document(watched(8, "us") + "," + watched(8, "us"), ""),
         {1, 0, 0, 1, 0},
         "Imported 1 watched app, 1 already present."},
        {"storefronts not two letters",
         document(watched(9, "usa") + "," + watched(10, "u1"),
                  collection("Tools", entry(11, "")) + "," +
                      collection("Tools", entry(7, "us") + "," + entry(12, "de"))),
         {0, 0, 1, 1, 3},
         "Imported 1 collected app, 1 already present. 3 items skipped: the storefront code is not two letters."},
        {"same new name twice",
         document("", collection("Twice", entry(1, "us")) + "," + collection("Twice", entry(1, "us"))),
         {0, 1, 1, 1, 0},
         "Imported 1 collection, 1 collected app, 1 already present."},
        {"name differs in case",
         document("", collection("tools", entry(7, "us"))),
         {0, 1, 1, 0, 0},
         "Imported 1 collection, 1 collected app."},
        {"version 2, unknown platform",
         document(watched(13, "fr", "watch"), "", 2),
         {1, 0, 0, 0, 0},
         "Imported 1 watched app."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Store fresh = Store::open(xdg.root() / (row.name + ".store"));
        ModelContext& target = fresh.mainContext();
        // Each row starts from the same library: one watched app and one collection holding it.
        LibraryTransfer::importJSON(LibraryTransfer::exportJSON(context, kExported), target, kExported);
        const auto result = LibraryTransfer::importJSON(row.document, target, kExported);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(LibraryTransfer::importSummary(result), row.summary);
        EXPECT_FALSE(target.hasChanges());
    }
    Store fresh = Store::open(xdg.root() / "platform.store");
    LibraryTransfer::importJSON(document(watched(13, "fr", "watch"), ""), fresh.mainContext(), kExported);
    EXPECT_EQ(fresh.mainContext().fetch<WatchedApp>().at(0).platformRaw, "mac");
}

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
    EXPECT_EQ(app.country, "US");
    EXPECT_EQ(app.name, "A/B");
    EXPECT_EQ(app.platformRaw, "ipad");
    EXPECT_EQ(app.priceWhenAdded, 2);
    EXPECT_EQ(app.currentPrice, 2);
    EXPECT_EQ(app.targetPrice, 1);
    EXPECT_FALSE(app.alertOnAnyDrop);
    EXPECT_FALSE(app.alertOnFree);
    EXPECT_TRUE(app.alertOnNewVersion);
    EXPECT_TRUE(app.alertOnPurchasePrices);
    EXPECT_EQ(formatIso8601(app.addedAt), "2020-01-02T03:04:05Z");
}

TEST_F(LibraryTransferTest, ABadDocumentChangesNothing)
{
    fillLibrary();
    const std::string good = LibraryTransfer::exportJSON(context, kExported);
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
        {"one bad entry among good ones", document(watched(100, "us"), collection("New", entry(1, "us") + ",{}"))},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        EXPECT_THROW(LibraryTransfer::importJSON(text, context, kExported), DecodingError);
        EXPECT_FALSE(context.hasChanges());
        EXPECT_EQ(LibraryTransfer::exportJSON(context, kExported), good);
    }
}

TEST_F(LibraryTransferTest, AFailedSaveLeavesTheLibraryAsItWas)
{
    fillLibrary();
    // Entries cannot be written any more; the watched apps of the same save must not be either.
    context.connection().execute("DROP TABLE ZCOLLECTIONENTRY");
    EXPECT_THROW(LibraryTransfer::importJSON(document(watched(500, "us"), collection("New", entry(501, "us"))), context,
                                             kExported),
                 StoreError);
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(count("ZWATCHEDAPP"), 2);
    EXPECT_EQ(count("ZAPPCOLLECTION"), 2);
}

// The import merges into what the library holds: a library it cannot read is no empty one, into
// which every item would be added again. An I/O error ends SQLite's transaction: taken for no rows,
// the import would go on and save its collection outside the unit.
TEST_F(LibraryTransferTest, AnImportIntoALibraryThatCannotBeReadAddsNothing)
{
    fillLibrary();
    const test::FailingTableReads failing(store.file(), "ZWATCHEDAPP");
    // Another connection writes, so that this one reads the table from the file again.
    const auto other = store.newContext();
    ImportRecord touch("touch", kAdded, kAdded);
    other->insert(touch);
    other->save();
    try {
        LibraryTransfer::importJSON(document("", collection("New", entry(501, "us"))), context, kExported);
        ADD_FAILURE() << "the import threw no StoreError";
    } catch (const StoreError& failure) {
        EXPECT_THAT(failure.what(), ::testing::HasSubstr("disk I/O error"));
    }
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(count("ZAPPCOLLECTION"), 2);
    EXPECT_EQ(count("ZCOLLECTIONENTRY"), 2);
}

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
