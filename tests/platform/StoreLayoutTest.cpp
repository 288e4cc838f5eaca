/*
 * Pins down the store's layout on disk: table names, column order, cell types, encodings, defaults
 * and journal mode. The fixture's writeEveryModel saves one record of each of the thirteen models
 * and must run first in a test. The file is then inspected with plain SQL through a read-only
 * handle, or read back through a new store and context. As each table holds a single row, the
 * queries need no WHERE clause.
 */
#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CachedApp.h"
#include "models/ChartCache.h"
#include "models/ChartSnapshot.h"
#include "models/CollectionEntry.h"
#include "models/ImportRecord.h"
#include "models/OwnedApp.h"
#include "models/PricePoint.h"
#include "models/PurchasePricePoint.h"
#include "models/RankPoint.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/KeyedArchive.h"
#include "platform/ReadOnlyDatabase.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using Db = test::ReadOnlyDatabase;
using Cell = Db::Cell;

// Dates are stored as seconds from the reference date, so these two give a zero and a negative
// value: one day is 86400 seconds.
const Date kReference = Date::fromReferenceTime(0);
const Date kDayBefore = Date::fromReferenceTime(-86400);

// The artist name is set because the tests expect "Acme" in the seller name of the models built
// from this record; 4.99 returns as the price when added.
ITunesApp sampleApp()
{
    ITunesApp app = test::appRecord(42, "Notes", 4.99);
    app.artistName = "Acme";
    app.currency = "USD";
    app.version = "1.0";
    return app;
}

// Decodes a list column and throws instead of returning an empty list when that fails. A cell that
// is not a blob, such as NULL, already throws in std::get. A check for an empty result therefore
// passes only for a real archive with no elements.
std::vector<std::int64_t> integers(const Cell& cell)
{
    auto decoded = KeyedArchive::decodeIntegers(std::get<Db::Blob>(cell));
    if (!decoded) {
        throw std::runtime_error("the column holds no readable archive");
    }
    return *decoded;
}

class StoreLayoutTest : public test::XdgTest
{
protected:
    // Writes one record of every model through the layer, with the edge values of the layout.
    void writeEveryModel()
    {
        // The store is local, so it is gone when this method returns and the tests open the file
        // after the writer.
        Store store = Store::open();
        ModelContext& context = store.mainContext();

        CachedApp cached(sampleApp(), "us", kReference);
        context.insert(cached);
        // Three decimals would expose rounding to cents, the missing currency has to become NULL,
        // and the date lies before the reference date.
        PricePoint price(42, "us", 0.999, std::nullopt, kDayBefore, false);
        context.insert(price);
        RankPoint rank(42, "us", "top-paid", std::nullopt, 3, kReference);
        context.insert(rank);
        // The ids are deliberately out of order, so a list that was sorted on the way would not
        // compare equal. The key is spelled out here, while the snapshot below has it built by
        // chartKey; for mac, topPaid, gb and genre 0 both give chart-mac-topPaid-gb-0.
        ChartCache cache("chart-mac-topPaid-gb-0", {3, 1, 2}, kReference);
        context.insert(cache);
        ChartSnapshot snapshot(chartKey(Platform::mac, ChartType::topPaid, "gb", 0), Platform::mac, ChartType::topPaid,
                               "gb", 0, kDayBefore, kReference, {3, 1, 2});
        context.insert(snapshot);
        // The one record here with a platform other than mac, so the read-back test can tell a
        // stored platform from the mac fallback.
        WatchedApp watched(sampleApp(), Platform::iphone, "us", kReference);
        context.insert(watched);
        AppCollection collection("Favourites", "folder", kReference);
        context.insert(collection);
        CollectionEntry entry(sampleApp(), Platform::mac, "us", "", kReference);
        // The collection must be inserted before its id is taken, and the id set before the entry
        // is inserted. This happens ahead of the save, so the id given by insert has to be the one
        // that ends up in the file.
        entry.collection = collection.id;
        context.insert(entry);
        SavedSearch search("Editors", "editor", Platform::mac, "us", SortOrder::priceAscending, AppFilters{},
                           kReference);
        context.insert(search);
        OwnedApp owned(sampleApp(), Platform::mac, "us", true, std::nullopt, kReference);
        context.insert(owned);
        PriceAlertEvent event{42, "Notes", PriceAlertEvent::Kind::wentFree, "$4.99", "Free", {}, {}, "us"};
        AlertRecord alert(event, "us", Platform::mac, std::nullopt, kReference);
        context.insert(alert);
        ImportRecord import("bundled", kDayBefore, kReference);
        context.insert(import);
        PurchasePricePoint purchase(42, "us", "Pro Monthly|P1M", "Pro Monthly", "P1M", 2.99, "USD", kReference);
        context.insert(purchase);
        context.save();
        // Kept in the fixture because the collection object ends with this method, while the tests
        // still compare its id with the ZCOLLECTION cell.
        collectionId = collection.id.value;
    }

    // Stays 0 until writeEveryModel has run.
    std::int64_t collectionId = 0;
};

TEST_F(StoreLayoutTest, TheSchemaHoldsTheThirteenTablesWithTheirColumnsInDeclarationOrder)
{
    writeEveryModel();
    Db db(AppPaths::storeFile());
    std::vector<std::string> tables;
    // GLOB respects case and wants a letter right after the Z, so names such as Z_PK or
    // sqlite_sequence would not match. The explicit order makes the comparison with a sorted list
    // stable.
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'Z[A-Z]*' "
                                    "ORDER BY name")) {
        tables.push_back(std::get<std::string>(row[0]));
    }
    EXPECT_EQ(tables,
              (std::vector<std::string>{"ZALERTRECORD", "ZAPPCOLLECTION", "ZCACHEDAPP", "ZCHARTCACHE", "ZCHARTSNAPSHOT",
                                        "ZCOLLECTIONENTRY", "ZIMPORTRECORD", "ZOWNEDAPP", "ZPRICEPOINT",
                                        "ZPURCHASEPRICEPOINT", "ZRANKPOINT", "ZSAVEDSEARCH", "ZWATCHEDAPP"}));

    // Twelve of the thirteen tables are listed in full; ZCACHEDAPP is checked separately below.
    // Whole vectors are compared, so an added, missing or moved column fails. A new model field
    // therefore needs its column entered here at the matching position.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"ZPRICEPOINT", {"Z_PK", "ZTRACKID", "ZCOUNTRY", "ZPRICE", "ZCURRENCY", "ZDATE", "ZISBACKFILL"}},
        {"ZRANKPOINT", {"Z_PK", "ZTRACKID", "ZCOUNTRY", "ZCHART", "ZGENRENAME", "ZPOSITION", "ZDATE"}},
        {"ZCHARTCACHE", {"Z_PK", "ZKEY", "ZTRACKIDS", "ZUPDATEDAT", "ZPREVIOUSTRACKIDS", "ZPREVIOUSUPDATEDAT"}},
        {"ZCHARTSNAPSHOT",
         {"Z_PK", "ZCHARTKEY", "ZPLATFORMRAW", "ZCHARTRAW", "ZCOUNTRY", "ZGENREID", "ZDAY", "ZCAPTUREDAT", "ZTRACKIDS",
          "ZCALENDARDAY"}},
        {"ZWATCHEDAPP",
         {"Z_PK",
          "ZTRACKID",
          "ZCOUNTRY",
          "ZPLATFORMRAW",
          "ZNAME",
          "ZSELLERNAME",
          "ZARTWORKURL",
          "ZTRACKVIEWURL",
          "ZCURRENCY",
          "ZPRICEWHENADDED",
          "ZCURRENTPRICE",
          "ZFORMATTEDPRICE",
          "ZLASTKNOWNVERSION",
          "ZADDEDAT",
          "ZLASTCHECKEDAT",
          "ZALERTONANYDROP",
          "ZALERTONFREE",
          "ZALERTONNEWVERSION",
          "ZALERTONPURCHASEPRICES",
          "ZTARGETPRICE",
          "ZLASTNOTIFIEDPRICE",
          "ZISUNAVAILABLE"}},
        {"ZAPPCOLLECTION", {"Z_PK", "ZNAME", "ZSYMBOLNAME", "ZCREATEDAT"}},
        {"ZCOLLECTIONENTRY",
         {"Z_PK", "ZTRACKID", "ZCOUNTRY", "ZPLATFORMRAW", "ZNAME", "ZSELLERNAME", "ZARTWORKURL", "ZNOTE", "ZADDEDAT",
          "ZCOLLECTION"}},
        {"ZSAVEDSEARCH",
         {"Z_PK", "ZNAME", "ZQUERY", "ZPLATFORMRAW", "ZCOUNTRY", "ZSORTRAW", "ZFILTERSJSON", "ZCREATEDAT",
          "ZLASTUSEDAT"}},
        {"ZOWNEDAPP",
         {"Z_PK", "ZTRACKID", "ZCOUNTRY", "ZPLATFORMRAW", "ZNAME", "ZSELLERNAME", "ZARTWORKURL", "ZBUNDLEID",
          "ZTRACKVIEWURL", "ZSOURCERAW", "ZADDEDAT", "ZINSTALLEDVERSION", "ZINSTALLEDPATH", "ZLASTSCANNEDAT",
          "ZSTOREVERSION", "ZPRICEWHENADDED", "ZCURRENCY", "ZINSTALLEDSIZEBYTES", "ZPRIMARYGENRENAME"}},
        {"ZALERTRECORD",
         {"Z_PK", "ZTRACKID", "ZCOUNTRY", "ZPLATFORMRAW", "ZAPPNAME", "ZARTWORKURL", "ZKINDRAW", "ZOLDPRICETEXT",
          "ZNEWPRICETEXT", "ZVERSION", "ZPURCHASENAME", "ZDATE", "ZISREAD"}},
        {"ZIMPORTRECORD", {"Z_PK", "ZKEY", "ZSTAMP", "ZIMPORTEDAT"}},
        {"ZPURCHASEPRICEPOINT",
         {"Z_PK", "ZTRACKID", "ZCOUNTRY", "ZKEY", "ZNAME", "ZRECURRINGPERIOD", "ZPRICE", "ZCURRENCY", "ZDATE"}},
    };
    for (const auto& [table, columns] : expected) {
        SCOPED_TRACE(table);
        EXPECT_EQ(db.columns(table), columns);
    }
    // With 43 columns this table is checked by its count and by a few positions. The count is
    // asserted first, since index 42 is the last one and would run past the end of a shorter list.
    auto cachedColumns = db.columns("ZCACHEDAPP");
    // The platform a view was made for is kept after the record's own columns; the views' save order last.
    ASSERT_EQ(cachedColumns.size(), 43u);
    EXPECT_EQ(cachedColumns[0], "Z_PK");
    EXPECT_EQ(cachedColumns[17], "ZAPPDESCRIPTION");
    EXPECT_EQ(cachedColumns[27], "ZLANGUAGECODES");
    EXPECT_EQ(cachedColumns[41], "ZNEEDSROSETTA");
    EXPECT_EQ(cachedColumns[42], "ZVIEWORDER");
}

TEST_F(StoreLayoutTest, ValuesAreEncodedAsTheCommandLineReadsThem)
{
    writeEveryModel();
    Db db(AppPaths::storeFile());

    // A cell compares equal only if its type matches too: an integer 0 in the column would not
    // equal Cell(0.0).
    EXPECT_EQ(db.value("SELECT ZUPDATEDAT FROM ZCACHEDAPP"), Cell(0.0)) << "2001-01-01 UTC is 0.0";
    EXPECT_EQ(db.value("SELECT ZDATE FROM ZPRICEPOINT"), Cell(-86400.0)) << "one day earlier is negative";
    // Asks SQLite for the storage class itself, so the answer does not depend on how the reading
    // handle converts values.
    EXPECT_EQ(db.value("SELECT typeof(ZDATE) FROM ZPRICEPOINT"), Cell(std::string("real")));
    EXPECT_EQ(db.value("SELECT ZPRICE FROM ZPRICEPOINT"), Cell(0.999)) << "prices are kept unrounded";
    EXPECT_EQ(integers(db.value("SELECT ZTRACKIDS FROM ZCHARTSNAPSHOT")), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(integers(db.value("SELECT ZTRACKIDS FROM ZCHARTCACHE")), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(db.value("SELECT ZCHARTKEY FROM ZCHARTSNAPSHOT"), Cell(std::string("chart-mac-topPaid-gb-0")));
    // Equal to the id taken after the save, which shows that the reference set before the save
    // still points to the right row.
    EXPECT_EQ(db.value("SELECT ZCOLLECTION FROM ZCOLLECTIONENTRY"), Cell(collectionId));
    // Enum values are stored by name, not by number, so renaming one would change what existing
    // files mean.
    EXPECT_EQ(db.value("SELECT ZSORTRAW FROM ZSAVEDSEARCH"), Cell(std::string("priceAscending")));
    EXPECT_EQ(db.value("SELECT ZKINDRAW FROM ZALERTRECORD"), Cell(std::string("wentFree")));
    EXPECT_EQ(db.value("SELECT ZSELLERNAME FROM ZWATCHEDAPP"), Cell(std::string("Acme")));

    // Never-set optionals are NULL.
    const std::vector<std::string> nulls = {
        "SELECT ZCURRENCY FROM ZPRICEPOINT",          "SELECT ZGENRENAME FROM ZRANKPOINT",
        "SELECT ZRATINGHISTOGRAM FROM ZCACHEDAPP",    "SELECT ZLASTVIEWEDAT FROM ZCACHEDAPP",
        "SELECT ZNEEDSROSETTA FROM ZCACHEDAPP",       "SELECT ZPREVIOUSUPDATEDAT FROM ZCHARTCACHE",
        "SELECT ZLASTCHECKEDAT FROM ZWATCHEDAPP",     "SELECT ZTARGETPRICE FROM ZWATCHEDAPP",
        "SELECT ZLASTNOTIFIEDPRICE FROM ZWATCHEDAPP", "SELECT ZLASTUSEDAT FROM ZSAVEDSEARCH",
        "SELECT ZINSTALLEDPATH FROM ZOWNEDAPP",       "SELECT ZLASTSCANNEDAT FROM ZOWNEDAPP",
        "SELECT ZARTWORKURL FROM ZALERTRECORD",       "SELECT ZPURCHASENAME FROM ZALERTRECORD",
    };
    for (const auto& sql : nulls) {
        SCOPED_TRACE(sql);
        // NULL is a cell type of its own, so an empty string or a zero written for an unset
        // optional fails here.
        EXPECT_EQ(db.value(sql), Cell(Db::Null{}));
    }

    // Declared defaults, and Bool as INTEGER 1 or 0.
    EXPECT_EQ(db.query("SELECT ZALERTONANYDROP, ZALERTONFREE, ZALERTONNEWVERSION, ZALERTONPURCHASEPRICES, "
                       "ZISUNAVAILABLE FROM ZWATCHEDAPP")[0],
              (Db::Row{std::int64_t{1}, std::int64_t{1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{0}}));
    EXPECT_EQ(db.value("SELECT ZISBACKFILL FROM ZPRICEPOINT"), Cell(std::int64_t{0}));
    EXPECT_EQ(db.value("SELECT ZISREAD FROM ZALERTRECORD"), Cell(std::int64_t{0}));
    EXPECT_TRUE(integers(db.value("SELECT ZPREVIOUSTRACKIDS FROM ZCHARTCACHE")).empty())
        << "an empty list is an archive of an empty array, not NULL";
    // An empty list of device families is still written as text and not as NULL, unlike the track
    // id lists, which are archives in blobs.
    EXPECT_EQ(db.value("SELECT typeof(ZDEVICEFAMILIES) FROM ZCACHEDAPP"), Cell(std::string("text")));
}

TEST_F(StoreLayoutTest, EveryModelReadsBackWhatWasWritten)
{
    writeEveryModel();
    // The writing store no longer exists, so what this one returns comes from the file.
    Store store = Store::open();
    auto context = store.newContext();

    auto snapshots = context->fetch<ChartSnapshot>();
    ASSERT_EQ(snapshots.size(), 1u);
    // The order of the ids is the content of a chart, so it has to survive the trip through the
    // archive unchanged.
    EXPECT_EQ(snapshots[0].trackIds, (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(snapshots[0].day, kDayBefore);

    auto watched = context->fetch<WatchedApp>();
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].platformRaw, "iphone");
    EXPECT_EQ(watched[0].priceWhenAdded, 4.99);
    // Optionals that were never set come back absent, not as a zero date or an empty value.
    EXPECT_FALSE(watched[0].lastCheckedAt);
    EXPECT_TRUE(watched[0].alertOnPurchasePrices);

    auto cached = context->fetch<CachedApp>();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].sellerName, "Acme");
    EXPECT_TRUE(cached[0].deviceFamilies.empty());
    EXPECT_TRUE(cached[0].genres.empty());
    EXPECT_FALSE(cached[0].ratingHistogram);

    auto cache = context->fetch<ChartCache>();
    ASSERT_EQ(cache.size(), 1u);
    // The previous list and its date part ways when nothing came before: the list is empty, the
    // date absent.
    EXPECT_TRUE(cache[0].previousTrackIds.empty());
    EXPECT_FALSE(cache[0].previousUpdatedAt);

    auto entries = context->fetch<CollectionEntry>();
    ASSERT_EQ(entries.size(), 1u);
    // The link to the collection returns as a typed id around the same number that the ZCOLLECTION
    // cell holds.
    EXPECT_EQ(entries[0].collection, RecordId{collectionId});
    EXPECT_EQ(context->fetch<PurchasePricePoint>()[0].recurringPeriod, "P1M");
    EXPECT_EQ(context->fetch<PricePoint>()[0].currency, std::nullopt);
    // For the remaining models only the number of rows is checked, which still catches a record
    // that was not saved or was saved twice.
    EXPECT_EQ(context->fetchCount<AlertRecord>(), 1);
    EXPECT_EQ(context->fetchCount<ImportRecord>(), 1);
    EXPECT_EQ(context->fetchCount<OwnedApp>(), 1);
    EXPECT_EQ(context->fetchCount<SavedSearch>(), 1);
    EXPECT_EQ(context->fetchCount<RankPoint>(), 1);
    EXPECT_EQ(context->fetchCount<AppCollection>(), 1);
}

TEST_F(StoreLayoutTest, TheStoreRunsInWriteAheadLogModeInTheDataFolder)
{
    writeEveryModel();
    EXPECT_EQ(AppPaths::storeFile(), xdg.dataHome() / "Korvane" / "default.store");
    Db db(AppPaths::storeFile());
    // Write-ahead mode is recorded in the database file itself, so a later connection sees it
    // although the store that set it is closed.
    EXPECT_EQ(db.value("PRAGMA journal_mode"), Cell(std::string("wal")));
}

} // namespace
} // namespace korvane
