/*
 * Checks how DataStore imports a price seed and keeps the record of past imports. The helpers
 * build a seed document in memory, importPriceSeed merges it with the price points and cached apps
 * already stored, and the returned counts are compared with the rows read back. Failure cases
 * first make the price point table unwritable or unreadable, then expect the import to throw and
 * leave no cached app behind.
 */
#include "models/CachedApp.h"
#include "models/ImportRecord.h"
#include "models/PricePoint.h"
#include "services/DataStoreFixture.h"

namespace korvane::test {

namespace {

PriceSeed::Entry entry(std::optional<std::string> name, std::vector<PriceSeed::Point> points)
{
    PriceSeed::Entry result;
    result.n = std::move(name);
    result.c = "USD";
    result.k = "software";
    result.p = std::move(points);
    return result;
}

PriceSeed seedOf(std::vector<PriceSeed::StorefrontSeed> storefronts)
{
    PriceSeed seed;
    seed.schema = 1;
    seed.generatedAt = kNoon;
    seed.storefronts = std::move(storefronts);
    return seed;
}

const Date kMarch1 = *parseUtcDay("2026-03-01");

} // namespace

TEST_F(DataStoreTest, ASeedImportedTwiceAddsNothingTheSecondTime)
{
    // Two entries count. App 1 gives two points, as its repeated 2 March price is taken once, and
    // +2 is read as a valid id and gives one. The id x3, the month 13 and the empty point list are
    // skipped without failing the import, and gb is not reported because nothing was added for it.
    const PriceSeed seed = seedOf({
        {"us",
         {{"1", entry("One", {{"2026-03-01", 4.99}, {"2026-03-02", 2.99}, {"2026-03-02", 2.99}})},
          {"+2", entry(std::nullopt, {{"2026-03-01", 0.99}})},
          {"x3", entry("Bad id", {{"2026-03-01", 1.0}})},
          {"4", entry("Bad day", {{"2026-13-01", 1.0}})},
          {"5", entry("No points", {})}}},
        {"gb", {}},
    });
    auto first = database->importPriceSeed(seed);
    EXPECT_EQ(first.pointsInserted, 3);
    EXPECT_EQ(first.appsSeeded, 2);
    EXPECT_EQ(first.storefronts, (std::vector<std::string>{"us"}));
    EXPECT_EQ(first.generatedAt, kNoon);

    auto points = saved<PricePoint>();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points.front().isBackfill);
    EXPECT_EQ(points.front().date, kMarch1);
    auto cached = saved<CachedApp>();
    ASSERT_EQ(cached.size(), 1u); // the nameless entry gets points but no record
    EXPECT_EQ(cached.front().name, "One");
    // The record takes the price of the latest day, 2.99, not the first one.
    EXPECT_EQ(cached.front().price, 2.99);
    EXPECT_EQ(cached.front().updatedAt, Date::distantPast());

    auto second = database->importPriceSeed(seed);
    EXPECT_EQ(second, (SeedImportResult{0, 0, {}, kNoon}));
    EXPECT_EQ(saved<PricePoint>().size(), 3u);
}

TEST_F(DataStoreTest, ADayPriceIsTheUtcDayAndThePriceInCents)
{
    // Stored: a live point late on 1 March at 4.994, and one of 2 March at 0.125.
    put(PricePoint(1, "us", 4.994, "USD", kMarch1.addingSeconds(23 * 3600), false));
    // One minute into 2 March UTC. In cents 4.994 becomes 499, so the seed's 4.99 for 1 March is
    // already known, and 0.125 becomes 13, so 0.13 is known and 0.12 is new.
    put(PricePoint(1, "us", 0.125, "USD", kMarch1.addingSeconds(kSecondsPerDay + 60), false));
    database->recordApps({app(1, 0.125, "$0.13", "Kept")}, "us");
    auto result = database->importPriceSeed(seedOf(
        {{"us",
          {{"1", entry("Seed name",
                       {{"2026-03-01", 4.99}, {"2026-03-01", 3.99}, {"2026-03-02", 0.13}, {"2026-03-02", 0.12}})},
           {"01", entry("Same app", {{"2026-03-01", 3.99}, {"2026-03-03", 1.0}})}}}}));
    EXPECT_EQ(result.pointsInserted, 3); // 3.99, 0.12 and the 3 March point
    // Both 1 and 01 parse to app 1 and are counted as two entries, yet their shared 3.99 of 1
    // March is stored once.
    EXPECT_EQ(result.appsSeeded, 2);
    auto cached = saved<CachedApp>();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached.front().name, "Kept");
    EXPECT_EQ(saved<PricePoint>(Predicate::equal("price", 0.12)).size(), 1u);
}

TEST_F(DataStoreTest, ASeedWhosePointsCannotBeSavedIsNoImport)
{
    const PriceSeed seed = seedOf({{"us", {{"1", entry("One", {{"2026-03-01", 4.99}, {"2026-03-02", 2.99}})}}}});
    refuseWrites("ZPRICEPOINT");
    EXPECT_EQ(failureOf([&] { database->importPriceSeed(seed); }), kRefusedWriteReason);
    EXPECT_TRUE(saved<PricePoint>().empty());
    // The refused points also keep out the cached app, so no half of the seed remains.
    EXPECT_TRUE(saved<CachedApp>().empty());

    // Nothing new to save is no failure.
    EXPECT_EQ(database->importPriceSeed(seedOf({{"us", {}}})), (SeedImportResult{0, 0, {}, kNoon}));
}

// Without the storefront's stored points the import cannot tell new day prices from old ones: the
// document is no import, so its record is not written and the next run tries it again.
TEST_F(DataStoreTest, ASeedWhoseStorefrontsPointsCannotBeReadIsNoImport)
{
    const PriceSeed seed = seedOf(
        {{"gb", {{"2", entry("Two", {{"2026-03-01", 1.99}})}}}, {"us", {{"1", entry("One", {{"2026-03-01", 4.99}})}}}});
    breakTable("ZPRICEPOINT");
    EXPECT_EQ(failureOf([&] { database->importPriceSeed(seed); }), "no such table: ZPRICEPOINT");
    // The price points cannot be read back here, since their table is gone; the cached apps show
    // that nothing was written.
    EXPECT_TRUE(saved<CachedApp>().empty());
}

TEST_F(DataStoreTest, ImportRecordsOneRowPerKey)
{
    EXPECT_FALSE(database->importRecord("bundled"));
    for (int i = 0; i < 3; ++i) {
        put(ImportRecord("remote-us", kMarch1, kMarch1));
    }
    // Keys are case-sensitive: this row is neither merged with remote-us nor removed with it, and
    // is one of the two left at the end.
    put(ImportRecord("Remote-us", kMarch1, kMarch1));
    // Saving replaces the three rows of the same key with one.
    database->saveImportRecord("remote-us", kNoon);
    auto rows = saved<ImportRecord>(Predicate::equal("key", std::string("remote-us")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().importedAt, now);
    EXPECT_EQ(database->importRecord("remote-us"), kNoon);

    // With the clock at noon, getting 1 March back shows that importRecord returns the date passed
    // in, not the time of the import.
    database->saveImportRecord("bundled", kMarch1);
    EXPECT_EQ(database->importRecord("bundled"), kMarch1);
    database->removeImportRecords("remote-us");
    database->removeImportRecords("nothing");
    EXPECT_FALSE(database->importRecord("remote-us"));
    EXPECT_EQ(saved<ImportRecord>().size(), 2u);
}

} // namespace korvane::test
