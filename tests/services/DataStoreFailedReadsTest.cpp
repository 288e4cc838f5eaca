/*
 * Each case runs one DataStore operation while reads of one table fail, and expects a StoreError
 * that carries SQLite's reason and no change to the other tables. failedReadCases pairs operations
 * with tables, readFailureKinds supplies the ways to fail, and the suite runs every combination.
 * fillLibrary first saves rows the operations would find, then rowsOfTheLibrary takes a textual
 * copy of the tables through a separate connection. The copy is compared again after the failed
 * call, and once more with all tables if the failure can be lifted.
 */
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/ChartCache.h"
#include "models/CollectionEntry.h"
#include "models/ImportRecord.h"
#include "models/PricePoint.h"
#include "models/PurchasePricePoint.h"
#include "models/RankPoint.h"
#include "models/WatchedApp.h"
#include "services/DataStoreFixture.h"
#include "support/AppRecord.h"
#include "support/DamagedLibrary.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <memory>
#include <tuple>

namespace korvane::test {

namespace {

/// One operation of the library and the table whose reads fail under it.
struct FailedReadCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits. An
    // operation listed for a second table therefore carries a suffix, as in "dealsRecords".
    const char* name;
    std::string table;
    // Return values are dropped, because the only accepted outcome is an exception.
    std::function<void(DataStore&)> call;
};

/// A way for a table's reads to fail; what it returns keeps the failure alive.
struct ReadFailureKind
{
    const char* name;
    const char* reason;
    // The shared_ptr<void> remembers how to destroy the object it was made from, so releasing it
    // runs the destructor of the real guard. A null pointer serves a failure that needs no guard.
    std::function<std::shared_ptr<void>(const std::filesystem::path&, const std::string&)> start;
    /// Whether the table reads again once the returned guard is gone.
    bool passes;
};

ITunesApp seenApp(std::int64_t trackId, double price, std::string formattedPrice, std::string name = "Notes")
{
    ITunesApp record = test::appRecord(trackId, std::move(name), price);
    // The text is set apart from the number, since a price of the store is judged by both.
    record.formattedPrice = std::move(formattedPrice);
    record.currency = "USD";
    return record;
}

template <PersistedModel M>
std::string tableOf()
{
    // Taken from the model's schema, so a case keeps pointing at the right table if its name
    // changes.
    return M::schema().info().table;
}

AppFlags completeFlags()
{
    AppFlags flags;
    flags.hasInAppPurchases = false;
    // Place 4 differs from the place 5 that fillLibrary records, so recordFlags has a rank point
    // to add besides the flags of the cached record. That gives both of its cases, one for each
    // table, something to write.
    flags.chartPosition = ChartPosition{"top-free", std::nullopt, 4, std::nullopt};
    return flags;
}

PriceSeed seedOfNotes()
{
    PriceSeed::Entry entry;
    entry.n = "Notes Seeded";
    entry.c = "USD";
    entry.k = "software";
    entry.p = {{"2026-03-01", 1.99}};
    PriceSeed seed;
    seed.schema = 1;
    seed.generatedAt = kNoon;
    // App 1 is in the library already and app 2 is not, so the import meets both a known app and a
    // new one.
    seed.storefronts = {{"us", {{"1", entry}, {"2", entry}}}};
    return seed;
}

// fillLibrary saves its list and snapshot under this same key; with another key the chart cases
// would look for rows that do not exist.
const std::string kChart = "chart-mac-topFree-us-0";

const std::vector<FailedReadCase>& failedReadCases()
{
    const ChartPosition third{"top-free", std::nullopt, 3, std::nullopt};
    // The list is built on the first call and lives as long as the program, so the lambda that
    // needs `third` has to hold a copy of it. Operations that read two tables are listed once for
    // each: only the named table fails, so the second entry proves that an error in the other read
    // is passed on as well.
    static const std::vector<FailedReadCase> cases = {
        // Reads.
        {"cachedApp", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.cachedApp(1, "us");
         }},
        {"priceHistory", tableOf<PricePoint>(),
         [](DataStore& d) {
             d.priceHistory(1, "us");
         }},
        {"chartPositions", tableOf<ChartSnapshot>(),
         [](DataStore& d) {
             d.chartPositions(1, kChart);
         }},
        {"hasChartSnapshot", tableOf<ChartSnapshot>(),
         [](DataStore& d) {
             d.hasChartSnapshot(kChart, startOfLocalDay(kNoon));
         }},
        {"newestChartSnapshotDay", tableOf<ChartSnapshot>(),
         [](DataStore& d) {
             d.newestChartSnapshotDay(startOfLocalDay(kNoon));
         }},
        {"chartCache", tableOf<ChartCache>(),
         [](DataStore& d) {
             d.chartCache(kChart);
         }},
        {"cachedChartApps", tableOf<ChartCache>(),
         [](DataStore& d) {
             d.cachedChartApps(kChart, "us");
         }},
        {"cachedChartAppsRecords", tableOf<CachedApp>(),
         [](DataStore& d) {
             // The chart list itself reads normally here and names app 1; the failure comes from
             // looking up that app's record.
             d.cachedChartApps(kChart, "us");
         }},
        {"rankHistory", tableOf<RankPoint>(),
         [](DataStore& d) {
             d.rankHistory(1, "us");
         }},
        {"recentlyViewed", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.recentlyViewed(10);
         }},
        {"deals", tableOf<PricePoint>(),
         [](DataStore& d) {
             d.deals("us");
         }},
        {"dealsRecords", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.deals("us");
         }},
        {"dealCandidatesWatched", tableOf<WatchedApp>(),
         [](DataStore& d) {
             d.dealCandidates("us", 10);
         }},
        {"dealCandidatesCollected", tableOf<CollectionEntry>(),
         [](DataStore& d) {
             d.dealCandidates("us", 10);
         }},
        {"dealCandidatesCached", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.dealCandidates("us", 10);
         }},
        {"cachedAppCount", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.cachedAppCount("us");
         }},
        {"importRecord", tableOf<ImportRecord>(),
         [](DataStore& d) {
             d.importRecord("seed-us");
         }},
        {"watchedStorefronts", tableOf<WatchedApp>(),
         [](DataStore& d) {
             d.watchedStorefronts();
         }},
        {"watchedTrackIds", tableOf<WatchedApp>(),
         [](DataStore& d) {
             d.watchedTrackIds("us");
         }},
        {"watchedPlatforms", tableOf<WatchedApp>(),
         [](DataStore& d) {
             d.watchedPlatforms("us");
         }},
        {"purchasePriceHistory", tableOf<PurchasePricePoint>(),
         [](DataStore& d) {
             d.purchasePriceHistory(1, "us");
         }},
        {"cachedFlags", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.cachedFlags({1}, "us", Date::distantPast());
         }},
        // Writes that read the rows they change.
        {"recordApps", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.recordApps({seenApp(1, 0.99, "$0.99", "Renamed")}, "us");
         }},
        {"recordAppsPrices", tableOf<PricePoint>(),
         [](DataStore& d) {
             // The rename goes to the cached apps, which work, while the read of the price points
             // fails. The comparison of the other tables then shows whether "Renamed" was left
             // behind.
             d.recordApps({seenApp(1, 0.99, "$0.99", "Renamed")}, "us");
         }},
        {"markViewed", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.markViewed(1, "us");
         }},
        {"clearViewHistory", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.clearViewHistory();
         }},
        {"removeFromViewHistory", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.removeFromViewHistory(1, "us");
         }},
        {"saveChartCache", tableOf<ChartCache>(),
         [](DataStore& d) {
             d.saveChartCache(kChart, {2, 1});
         }},
        {"recordChartSnapshot", tableOf<ChartSnapshot>(),
         [](DataStore& d) {
             d.recordChartSnapshot(kChart, Platform::mac, ChartType::topFree, "us", 0, {2, 1});
         }},
        {"settleChartSnapshotsAhead", tableOf<ChartSnapshot>(),
         [](DataStore& d) {
             d.settleChartSnapshotsAhead(kChart);
         }},
        {"pruneChartSnapshots", tableOf<ChartSnapshot>(),
         [](DataStore& d) {
             d.pruneChartSnapshotsCounted(kNoon.addingSeconds(kSecondsPerDay));
         }},
        {"recordRankPoints", tableOf<RankPoint>(),
         [third](DataStore& d) {
             // Place 3 against the saved place 5: if the failed read were taken for an empty
             // history or a different newest point, a new row would be written.
             d.recordRankPoints(third, 1, "us", kNoon.addingSeconds(60));
         }},
        {"recordFlags", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.recordFlags({{1, completeFlags()}}, "us");
         }},
        {"recordFlagsRankPoints", tableOf<RankPoint>(),
         [](DataStore& d) {
             // The cached record can be read and changed, but the flags must not be saved without
             // the rank point that belongs to them.
             d.recordFlags({{1, completeFlags()}}, "us");
         }},
        {"saveImportRecord", tableOf<ImportRecord>(),
         [](DataStore& d) {
             d.saveImportRecord("seed-us", kNoon);
         }},
        {"removeImportRecords", tableOf<ImportRecord>(),
         [](DataStore& d) {
             d.removeImportRecords("seed-us");
         }},
        {"importPriceSeed", tableOf<PricePoint>(),
         [](DataStore& d) {
             d.importPriceSeed(seedOfNotes());
         }},
        {"importPriceSeedRecords", tableOf<CachedApp>(),
         [](DataStore& d) {
             d.importPriceSeed(seedOfNotes());
         }},
        {"applyPriceCheck", tableOf<WatchedApp>(),
         [](DataStore& d) {
             d.applyPriceCheck({seenApp(1, 0.99, "$0.99")}, {1}, "us");
         }},
        {"savePriceCheck", tableOf<WatchedApp>(),
         [](DataStore& d) {
             d.savePriceCheck({seenApp(1, 0.99, "$0.99")}, {1}, "us");
         }},
        {"savePriceCheckRecords", tableOf<CachedApp>(),
         [](DataStore& d) {
             // The watched apps read normally in this case, so the failure has to come through
             // from the cached records.
             d.savePriceCheck({seenApp(1, 0.99, "$0.99")}, {1}, "us");
         }},
        {"applyPurchasePrices", tableOf<PurchasePricePoint>(),
         [](DataStore& d) {
             d.applyPurchasePrices({{1, {test::purchaseRecord("Pro", 2.99)}}}, "us");
         }},
        {"savePurchaseCheck", tableOf<PurchasePricePoint>(),
         [](DataStore& d) {
             d.savePurchaseCheck({{1, {test::purchaseRecord("Pro", 2.99)}}}, "us");
         }},
        {"savePurchaseCheckWatched", tableOf<WatchedApp>(),
         [](DataStore& d) {
             // Here the purchase prices can be read and 2.99 differs from the saved 4.99, but the
             // watched apps cannot. The new purchase price must not stay behind, or the next check
             // would no longer see a change.
             d.savePurchaseCheck({{1, {test::purchaseRecord("Pro", 2.99)}}}, "us");
         }},
        {"recordAlerts", tableOf<WatchedApp>(),
         [](DataStore& d) {
             d.recordAlerts({{1, "Notes", PriceAlertEvent::Kind::priceDrop, "$4.99", "$2.99", {}, {}, "us"}}, "us");
         }},
    };
    return cases;
}

const std::vector<ReadFailureKind>& readFailureKinds()
{
    // The two kinds differ in how long they last. damageTable alters the file itself, so it
    // returns no guard and the table stays unreadable. FailingTableReads fails reads only while
    // the object lives, and afterwards the table can be compared as well.
    static const std::vector<ReadFailureKind> kinds = {
        {"damagedPage", "database disk image is malformed",
         [](const std::filesystem::path& file, const std::string& table) {
             damageTable(file, table);
             return std::shared_ptr<void>();
         },
         false},
        {"ioError", "disk I/O error",
         [](const std::filesystem::path& file, const std::string& table) {
             return std::make_shared<FailingTableReads>(file, table);
         },
         true},
    };
    return kinds;
}

// GoogleTest builds a new fixture object for each combination and hands it the pair of case and
// failure through GetParam.
class DataStoreFailedReadsTest : public DataStoreTest,
                                 public ::testing::WithParamInterface<std::tuple<FailedReadCase, ReadFailureKind>>
{
protected:
    /// One row in every table the cases read: a watched, viewed, collected and flagged app with a
    /// price drop, a chart list and snapshot, a rank point, a purchase price and an import record.
    void fillLibrary()
    {
        // Two sightings a minute apart, 4.99 and then 2.99, leave two price points and thus a drop
        // for the deals cases to find.
        database->recordApps({app(1, 4.99, "$4.99", "Notes")}, "us");
        now = now.addingSeconds(60);
        database->recordApps({app(1, 2.99, "$2.99", "Notes")}, "us");
        database->markViewed(1, "us");
        WatchedApp watched(app(1, 4.99, "$4.99", "Notes"), Platform::mac, "us", now);
        // The watch also covers purchase prices, so the savePurchaseCheck cases concern an app
        // whose fall from 4.99 to 2.99 matters to its watcher.
        watched.alertOnPurchasePrices = true;
        put(watched);
        put(CollectionEntry(app(1, 2.99), Platform::mac, "us", "", now));
        database->saveChartCache(kChart, {1});
        database->recordChartSnapshot(kChart, Platform::mac, ChartType::topFree, "us", 0, {1});
        database->recordRankPoints({"top-free", std::nullopt, 5, std::nullopt}, 1, "us", now);
        database->savePurchaseCheck({{1, {test::purchaseRecord("Pro", 4.99)}}}, "us");
        database->saveImportRecord("seed-us", now);
    }

    /// Every row of the library's tables but `skipped`, one line each, read through a connection of
    /// its own.
    std::vector<std::string> rowsOfTheLibrary(const std::string& skipped = {}) const
    {
        // A separate connection sees only what was committed. Changes that a failed operation
        // still holds in memory or in an open transaction do not show up, and neither do they hide
        // behind the store's own state.
        SqliteConnection connection(store.file(), SqliteConnection::Mode::readOnly);
        std::vector<std::string> tables;
        auto names = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Z%' "
                                        "ORDER BY name");
        while (names.step()) {
            tables.emplace_back(names.columnText(0));
        }
        std::vector<std::string> rows;
        for (const std::string& table : tables) {
            // The skipped table is passed over before anything is selected from it, since reading
            // it would fail here too. The "Z_" test is made in code because an underscore in a
            // LIKE pattern matches any character.
            if (table == skipped || table.starts_with("Z_")) {
                continue;
            }
            // A fixed order by key lets two copies be compared line by line.
            auto all = connection.prepare("SELECT * FROM " + table + " ORDER BY Z_PK");
            while (all.step()) {
                std::string line = table;
                for (int column = 0; column < all.columnCount(); ++column) {
                    line += '|';
                    // Archived lists as their bytes in hex, so that a line stays one line.
                    for (const std::uint8_t byte : all.columnBlob(column)) {
                        // High half first: the byte 0xA5 becomes "a5". The bar between columns is
                        // no hex digit, so neighbouring values cannot run together.
                        line += "0123456789abcdef"[byte >> 4];
                        line += "0123456789abcdef"[byte & 15];
                    }
                }
                rows.push_back(std::move(line));
            }
        }
        return rows;
    }
};

} // namespace

// A read that fails is told with SQLite's reason, never answered as no rows, not found or zero;
// an operation that reads rows to change them writes nothing of the change when its read fails.
TEST_P(DataStoreFailedReadsTest, FailsWithTheReasonAndWritesNothing)
{
    const auto& [row, kind] = GetParam();
    fillLibrary();
    // Taken while all tables can still be read; it is the reference for both comparisons below.
    const std::vector<std::string> before = rowsOfTheLibrary();
    {
        // Must stay a named variable for the whole block. A discarded result would end the I/O
        // failure at once and the operation would succeed.
        const auto failing = kind.start(store.file(), row.table);
        // A connection of its own, which holds no page of the table read before the failure.
        database = std::make_unique<DataStore>(store, [this] { return now; });
        // Moves the clock by an hour, so a row written in spite of the failure would carry another
        // time and stand out from the copy.
        now = now.addingSeconds(3600);
        // Caught by hand because the message is checked, not just the type; an exception of
        // another type leaves the test and fails it. ADD_FAILURE does not stop the test, so the
        // tables are compared even if nothing was thrown.
        try {
            row.call(*database);
            ADD_FAILURE() << "the operation threw no StoreError";
        } catch (const StoreError& failure) {
            EXPECT_THAT(failure.what(), ::testing::HasSubstr(kind.reason));
        }
        // The other tables hold what they held before the failure.
        std::vector<std::string> kept = before;
        // The bar is part of the prefix, so a table whose name merely begins with this one keeps
        // its lines.
        std::erase_if(kept, [&](const std::string& line) { return line.starts_with(row.table + "|"); });
        EXPECT_EQ(rowsOfTheLibrary(row.table), kept);
    }
    // The guard is gone by now, so an I/O failure has ended and the table it covered is compared
    // too. A damaged table would still fail to read, which leaves that kind with the comparison
    // above.
    if (kind.passes) {
        EXPECT_EQ(rowsOfTheLibrary(), before) << "nothing of the failed operation is written afterwards";
    }
}

// Combine forms every pairing of case and kind, so a new entry in either list is run against the
// whole of the other. The name function joins both names, as in "deals_ioError", which makes a
// failing pair readable in the results.
INSTANTIATE_TEST_SUITE_P(EachReadOfTheLibrary, DataStoreFailedReadsTest,
                         ::testing::Combine(::testing::ValuesIn(failedReadCases()),
                                            ::testing::ValuesIn(readFailureKinds())),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

} // namespace korvane::test
