/*
 * Checks what a Store does with a database whose contents do not match its models: cells of the
 * wrong kind, unreadable lists, a file that is not SQLite, and missing columns. The fixture opens
 * a second, raw connection on the path that Store::open uses, so a test can put in what the models
 * would not write. Results are then read through a model context or caught as a StoreError. Order
 * matters: a raw row needs the tables that an earlier open created, while a changed table must be
 * in place before the open that is to meet it.
 */
#include "models/CachedApp.h"
#include "models/ChartSnapshot.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/SqliteConnection.h"
#include "platform/Store.h"
#include "support/TempXdg.h"

#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

class StoreBadInputTest : public test::XdgTest
{
protected:
    // Writes a row behind the layer's back, as a damaged or foreign file could hold it.
    void writeRaw(const std::string& sql)
    {
        // The connection is local to the call, so it is gone before the test goes on to read
        // through the store.
        SqliteConnection raw(AppPaths::storeFile(), SqliteConnection::Mode::readWrite);
        raw.execute(sql);
    }
};

TEST_F(StoreBadInputTest, ValuesOfTheWrongKindReadAsAbsentOrEmpty)
{
    Store store = Store::open();
    // SQLite column types are only affinities: text that is no number stays text in an integer
    // column, and a blob stays a blob in a text column. That is why this one insert succeeds and
    // the mismatch first shows when the row is read.
    writeRaw(
        "INSERT INTO ZWATCHEDAPP (Z_PK, ZTRACKID, ZCOUNTRY, ZPLATFORMRAW, ZNAME, ZSELLERNAME, ZCURRENTPRICE, "
        "ZTARGETPRICE, ZLASTCHECKEDAT, ZALERTONFREE, ZALERTONANYDROP, ZADDEDAT) VALUES "
        "(5, 'not a number', X'00', NULL, CAST(X'C328' AS TEXT), X'01', 'cheap', 9e999, 'yesterday', 7, NULL, 1.5)");
    auto watched = store.mainContext().fetch<WatchedApp>();
    ASSERT_EQ(watched.size(), 1u);
    const WatchedApp& row = watched[0];
    EXPECT_EQ(row.id, RecordId{5});
    EXPECT_EQ(row.trackId, 0) << "text in an integer column";
    EXPECT_EQ(row.country, "") << "a blob in a text column";
    EXPECT_EQ(row.platformRaw, "");
    // The accessor turns the empty raw value into mac, while platformRaw itself stays empty.
    EXPECT_EQ(row.platform(), Platform::mac);
    // Byte C3 opens a two-byte sequence but 28 cannot continue it, so C3 alone becomes U+FFFD (EF
    // BF BD) and 28 survives as the parenthesis.
    EXPECT_EQ(row.name, "\xEF\xBF\xBD(") << "text that is not UTF-8, each damaged sequence U+FFFD";
    EXPECT_FALSE(row.sellerName) << "a blob in an optional text column";
    // The text 'cheap' gives 0 here because the price is a plain number; the optional fields
    // around it turn absent instead.
    EXPECT_EQ(row.currentPrice, 0);
    // 9e999 is beyond the range of a double, so SQLite stores infinity.
    EXPECT_FALSE(row.targetPrice) << "an infinite number";
    EXPECT_FALSE(row.lastCheckedAt);
    EXPECT_TRUE(row.alertOnFree) << "any non-zero value is true";
    EXPECT_FALSE(row.alertOnAnyDrop) << "NULL in a plain Bool";
    // A good value in the same row is still read, so one bad cell does not spoil its neighbours.
    EXPECT_EQ(row.addedAt, Date::fromReferenceTime(1.5));
}

TEST_F(StoreBadInputTest, UnreadableListsReadAsAbsentOrEmpty)
{
    Store store = Store::open();
    // The genres are valid JSON but mix a string with a number. The list is expected to come back
    // empty, so one wrong element drops the whole list and "Games" is not kept.
    writeRaw("INSERT INTO ZCACHEDAPP (Z_PK, ZTRACKID, ZCOUNTRY, ZNAME, ZGENRES, ZSCREENSHOTURLS, ZRATINGHISTOGRAM, "
             "ZUPDATEDAT) VALUES (1, 1, 'us', 'A', '[\"Games\", 3]', 'not json', X'62706C6973743030FFFF', 0)");
    writeRaw("INSERT INTO ZCHARTSNAPSHOT (Z_PK, ZCHARTKEY, ZTRACKIDS) VALUES (1, 'k', 'text, not an archive')");
    auto cached = store.mainContext().fetch<CachedApp>();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_TRUE(cached[0].genres.empty());
    EXPECT_TRUE(cached[0].screenshotUrls.empty());
    EXPECT_FALSE(cached[0].ratingHistogram);
    auto snapshots = store.mainContext().fetch<ChartSnapshot>();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(snapshots[0].trackIds.empty());
}

TEST_F(StoreBadInputTest, OpeningAFileThatIsNoDatabaseFailsWithTheReason)
{
    std::filesystem::create_directories(AppPaths::storeFile().parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the store opens the file.
    std::ofstream(AppPaths::storeFile()) << "this is a text file, long enough to have a header of its own..........";
    try {
        Store::open();
        FAIL() << "the open succeeded";
    } catch (const StoreError& error) {
        // The message has to carry both the path and SQLite's own reason, hence a catch block that
        // can look at the text.
        EXPECT_NE(std::string(error.what()).find(AppPaths::storeFile().string()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("not a database"), std::string::npos) << error.what();
    }
}

TEST_F(StoreBadInputTest, ATableWithoutAColumnOfItsModelFailsTheOpen)
{
    std::filesystem::create_directories(AppPaths::storeFile().parent_path());
    {
        // Only the folder exists so far; this connection creates the database file.
        SqliteConnection raw(AppPaths::storeFile(), SqliteConnection::Mode::readWrite);
        // The table is already there under its expected name but lacks ZIMPORTEDAT. The open must
        // report this required column, unlike the optional one in the next test, which it adds.
        raw.execute("CREATE TABLE ZIMPORTRECORD (Z_PK INTEGER PRIMARY KEY, ZKEY TEXT, ZSTAMP REAL)");
    }
    try {
        Store::open();
        FAIL() << "the open succeeded";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("ZIMPORTRECORD has no column ZIMPORTEDAT"), std::string::npos)
            << error.what();
    }
}

// A store written before the platform of a view was kept: it opens, keeps its rows, reads the
// view's platform as absent and keeps it once written.
TEST_F(StoreBadInputTest, AStoreWithoutALaterOptionalColumnGainsIt)
{
    {
        // The block ends the store's life before the raw connection alters the table.
        Store store = Store::open();
        CachedApp cached;
        cached.trackId = 7;
        cached.country = "fr";
        cached.name = "Things";
        cached.lastViewedAt = Date::fromReferenceTime(700'000'000);
        store.mainContext().insert(cached);
        store.mainContext().save();
    }
    {
        SqliteConnection raw(AppPaths::storeFile(), SqliteConnection::Mode::readWrite);
        raw.execute("ALTER TABLE ZCACHEDAPP DROP COLUMN ZLASTVIEWEDPLATFORM");
    }
    Store store = Store::open();
    auto cached = store.mainContext().fetch<CachedApp>();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].name, "Things");
    EXPECT_EQ(cached[0].lastViewedAt, Date::fromReferenceTime(700'000'000));
    EXPECT_FALSE(cached[0].lastViewedPlatform);
    cached[0].lastViewedPlatform = "ipad";
    store.mainContext().update(cached[0]);
    store.mainContext().save();
    // Reading through a new context shows that the value reached the added column and is not just
    // held by the context that saved it.
    EXPECT_EQ(store.newContext()->fetch<CachedApp>().front().lastViewedPlatform, "ipad");
}

TEST_F(StoreBadInputTest, ReopeningKeepsTheRowsAndCreatesNothingTwice)
{
    {
        Store store = Store::open();
        WatchedApp watched;
        watched.name = "Kept";
        store.mainContext().insert(watched);
        store.mainContext().save();
    }
    Store again = Store::open();
    auto watched = again.mainContext().fetch<WatchedApp>();
    // Exactly one row means the second open neither emptied the table nor added to it.
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].name, "Kept");
}

} // namespace
} // namespace korvane
