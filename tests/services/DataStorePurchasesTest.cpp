/*
 * Checks how DataStore turns purchase prices, alert events and app flags into saved rows. Rows go
 * in with put, a first applyPurchasePrices lays down the price to compare with, a later call
 * returns the events, and saved reads back what was stored. Each comparison rests on what earlier
 * calls saved, so the order of calls within a test matters.
 */
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/PurchasePricePoint.h"
#include "models/RankPoint.h"
#include "models/WatchedApp.h"
#include "services/DataStoreFixture.h"
#include "support/AppRecord.h"

namespace korvane::test {

namespace {

using Kind = PriceAlertEvent::Kind;

InAppPurchase purchase(std::optional<double> price, std::optional<std::string> currency = "USD",
                       std::optional<std::string> period = std::nullopt, std::string name = "Pro")
{
    InAppPurchase result = test::purchaseRecord(std::move(name), price, std::move(currency));
    result.recurringPeriod = std::move(period);
    return result;
}

// The row is built as a mac one and its raw platform overwritten afterwards, so a caller can store
// a string such as ipad without the Platform type.
WatchedApp watchedApp(std::int64_t trackId, bool purchaseAlerts = true, std::string platform = "mac")
{
    ITunesApp record = test::appRecord(trackId, "Editor");
    record.artworkUrl512 = "https://example.com/a.png";
    WatchedApp row(record, Platform::mac, "us", kNoon);
    row.alertOnPurchasePrices = purchaseAlerts;
    row.platformRaw = std::move(platform);
    return row;
}

} // namespace

TEST_F(DataStoreTest, PurchasePointsOnChangeAndEventsOnlyInTheSameCurrency)
{
    struct Step
    {
        const char* name;
        InAppPurchase purchase;
        std::size_t points;
        std::vector<Kind> kinds;
    };

    // The steps share one store, so points is a running total. 4.9905 is 0.0005 away from 4.99 and
    // counts as no change, while 3.99 adds a point and a drop. 4.99 EUR adds a point but no event,
    // because the last point was 5.99 USD; 3.99 USD after it is silent for the same reason. A
    // purchase without a price or a currency adds nothing.
    const std::vector<Step> steps = {
        {"first sight", purchase(4.99), 1, {}},
        {"the same price", purchase(4.99), 1, {}},
        {"within the tolerance", purchase(4.9905), 1, {}},
        {"cheaper", purchase(3.99), 2, {Kind::purchaseDrop}},
        {"dearer", purchase(5.99), 3, {Kind::purchaseRise}},
        {"another currency", purchase(4.99, "EUR"), 4, {}},
        {"no currency", purchase(3.99, std::nullopt), 4, {}},
        {"no price", purchase(std::nullopt), 4, {}},
        {"the first currency again", purchase(3.99), 5, {}},
        {"without a currency after it", purchase(1.99, std::nullopt), 5, {}},
    };
    put(watchedApp(1));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        now = now.addingSeconds(60);
        // App 2 is priced in every step but not watched; a point saved for it would push the
        // totals too high.
        auto events = database->applyPurchasePrices({{1, {step.purchase}}, {2, {purchase(1.0)}}}, "us");
        std::vector<Kind> kinds;
        for (const auto& event : events) {
            kinds.push_back(event.kind);
        }
        EXPECT_EQ(kinds, step.kinds);
        EXPECT_EQ(saved<PurchasePricePoint>().size(), step.points);
    }
    // The last two points are 4.99 EUR and 3.99 USD: neither is the other's earlier price.
    EXPECT_TRUE(database->purchasePriceHistory(1, "us").empty());
}

TEST_F(DataStoreTest, PurchaseEventTextsAndNames)
{
    put(watchedApp(1));
    InAppPurchase monthly = purchase(4.99, "USD", "P1M");
    InAppPurchase odd = purchase(2.0, "EUR", "monthly", "Coins");
    // Without a product id the key is made of name and period, hence the Coins|monthly looked up
    // at the end. The period monthly is not put into words as P1M is, so the event shows the bare
    // name.
    odd.productId.reset();
    database->applyPurchasePrices({{1, {monthly, odd}}}, "us");
    monthly.price = 0.0;
    odd.price = 1.5;
    auto events = database->applyPurchasePrices({{1, {monthly, odd}}}, "us");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].purchaseName, "Pro, per month");
    EXPECT_EQ(events[0].oldPriceText, "$4.99");
    EXPECT_EQ(events[0].newPriceText, "$0.00");
    EXPECT_EQ(events[0].name, "Editor");
    EXPECT_EQ(events[1].purchaseName, "Coins");
    EXPECT_EQ(events[1].newPriceText, "€1.50");
    EXPECT_EQ(saved<PurchasePricePoint>(Predicate::equal("key", std::string("Coins|monthly"))).size(), 2u);
}

TEST_F(DataStoreTest, PurchaseChangesWithAlertsOffOrUnsavedAreNotAnnounced)
{
    put(watchedApp(1, false));
    put(watchedApp(2));
    put(watchedApp(2)); // watched twice: one point and one event per change
    database->applyPurchasePrices({{1, {purchase(4.99)}}, {2, {purchase(4.99)}}}, "us");
    auto events = database->applyPurchasePrices({{1, {purchase(3.99)}}, {2, {purchase(3.99)}}}, "us");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().trackId, 2);
    // Two apps with two prices each: app 1 gets its points although its alerts are off.
    EXPECT_EQ(saved<PurchasePricePoint>().size(), 4u);

    refuseWrites("ZPURCHASEPRICEPOINT");
    // 3.99 to 2.99 would be a drop, but the refused save throws before an event is returned.
    EXPECT_EQ(failureOf([&] { database->applyPurchasePrices({{2, {purchase(2.99)}}}, "us"); }), kRefusedWriteReason);
}

TEST_F(DataStoreTest, AlertRecordsTakeThePlatformAndArtworkOfTheWatchedRow)
{
    database->recordAlerts({}, "us");
    put(watchedApp(1, true, "ipad"));
    PriceAlertEvent drop{1, "Editor", Kind::priceDrop, "$4.99", "$2.99", std::nullopt, std::nullopt, "us"};
    // App 2 has no watched row, so its record falls back to mac and has no artwork.
    PriceAlertEvent gone{2, "Gone", Kind::newVersion, "$1.00", "$1.00", "2.0", std::nullopt, "us"};
    now = now.addingSeconds(5);
    database->recordAlerts({drop, gone}, "us");
    auto records = saved<AlertRecord>();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].platformRaw, "ipad");
    EXPECT_EQ(records[0].artworkUrl, "https://example.com/a.png");
    EXPECT_EQ(records[0].kindRaw, "priceDrop");
    EXPECT_EQ(records[0].date, now);
    EXPECT_FALSE(records[0].isRead);
    EXPECT_EQ(records[1].platformRaw, "mac");
    EXPECT_FALSE(records[1].artworkUrl);
    EXPECT_EQ(records[1].version, "2.0");
}

TEST_F(DataStoreTest, FlagsOnCachedRowsWithTheirFreshnessAndRankPoints)
{
    ITunesApp macApp = app(2, 1.0);
    macApp.kind = "mac-software";
    database->recordApps({app(1, 1.0), macApp, app(3, 1.0)}, "us");
    AppFlags flags;
    flags.hasInAppPurchases = false;
    flags.rating = AppRating{4.5, 10, std::vector<int>{1, 2, 3, 4, 5}};
    flags.chartPosition = ChartPosition{"top-free", std::nullopt, 4, std::nullopt};
    // App 9 has no cached row and gets neither a row nor a rank point: the two points belong to
    // apps 1 and 2.
    database->recordFlags({{1, flags}, {2, flags}, {9, flags}}, "us");
    database->recordFlags({{1, flags}}, "us"); // the same position again adds no rank point
    EXPECT_EQ(saved<RankPoint>().size(), 2u);

    now = now.addingSeconds(86400);
    // The limit is inclusive: flags stored at noon are fresh when the limit is noon and stale when
    // it is one second later.
    auto fresh = database->cachedFlags({1, 2, 3, 9}, "us", now.addingSeconds(-86400));
    ASSERT_EQ(fresh.size(), 1u); // 2 lacks its Rosetta flag, 3 was never fetched
    EXPECT_EQ(fresh.at(1).rating, flags.rating);
    EXPECT_FALSE(fresh.at(1).chartPosition);
    EXPECT_TRUE(database->cachedFlags({1}, "us", now.addingSeconds(-86399)).empty());
    EXPECT_TRUE(database->cachedFlags({1}, "gb", kNoon).empty());
    EXPECT_EQ(saved<CachedApp>().size(), 3u);
}

} // namespace korvane::test
