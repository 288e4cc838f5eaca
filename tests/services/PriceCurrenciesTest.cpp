#include "models/PricePoint.h"
#include "models/PurchasePricePoint.h"
#include "models/WatchedApp.h"
#include "models/WatchlistDrops.h"
#include "services/DataStoreFixture.h"
#include "support/AppRecord.h"

namespace korvane::test {

namespace {

/// One sighting of the app in the storefront: its price and the currency the store gave it in.
struct Sighting
{
    double price;
    std::optional<std::string> currency;
};

std::vector<double> pricesOf(const std::vector<DataStore::DatedPrice>& history)
{
    std::vector<double> prices;
    for (const auto& point : history) {
        prices.push_back(point.price);
    }
    return prices;
}

} // namespace

// A storefront whose currency changed (dollars, then euros) or a record seen in two: a price in another
// currency starts a history of its own, so no deal, lowest price or earlier price sets one against the other.
TEST_F(DataStoreTest, PricesOfTwoCurrenciesAreNeverComparedInHistoriesOrDeals)
{
    struct Row
    {
        const char* name;
        std::vector<Sighting> sightings;
        std::vector<double> history;
        std::size_t points;
        bool deal;
    };

    const std::vector<Row> rows = {
        {"a drop in one currency", {{9.99, "USD"}, {8.99, "USD"}}, {9.99, 8.99}, 2, true},
        {"dollars, then fewer euros", {{9.99, "USD"}, {8.99, "EUR"}}, {8.99}, 2, false},
        {"the same figure in another currency", {{9.99, "USD"}, {9.99, "EUR"}}, {9.99}, 2, false},
        {"a drop after the change", {{19.99, "USD"}, {9.99, "EUR"}, {8.99, "EUR"}}, {9.99, 8.99}, 3, true},
        // A reply without its currency is compared with nothing: it neither starts nor cuts a history.
        {"a price without a currency", {{9.99, "USD"}, {8.99, std::nullopt}}, {9.99}, 1, false},
        {"a price without a currency amid drops",
         {{9.99, "USD"}, {7.99, "USD"}, {5.99, "USD"}, {5.99, std::nullopt}, {5.99, "USD"}, {4.99, "USD"}},
         {9.99, 7.99, 5.99, 4.99},
         4,
         true},
        {"a drop across a price without a currency",
         {{9.99, "USD"}, {1.99, std::nullopt}, {7.99, "USD"}},
         {9.99, 7.99},
         2,
         true},
        {"only prices without a currency", {{9.99, std::nullopt}, {7.99, std::nullopt}}, {}, 0, false},
    };
    std::int64_t trackId = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++trackId;
        for (const Sighting& sighting : row.sightings) {
            ITunesApp record = app(trackId, sighting.price);
            record.currency = sighting.currency;
            database->recordApps({record}, "tr");
            now = now.addingSeconds(kSecondsPerDay);
        }
        EXPECT_EQ(pricesOf(database->priceHistory(trackId, "tr")), row.history);
        EXPECT_EQ(saved<PricePoint>(Predicate::equal("trackId", trackId)).size(), row.points);
        bool listed = false;
        for (const Deal& deal : database->deals("tr")) {
            listed = listed || deal.app.trackId == trackId;
        }
        EXPECT_EQ(listed, row.deal);
    }
}

// A purchase's price in another currency is a point of its own, and the price before the latest is one
// of the same currency, or none.
TEST_F(DataStoreTest, APurchasesEarlierPriceIsOneOfItsCurrency)
{
    struct Row
    {
        const char* name;
        std::vector<InAppPurchase> sightings;
        std::size_t points;
        std::map<std::string, double> before;
    };

    const std::string key = test::purchaseRecord("Pro", 0, "USD").historyKey();
    const std::vector<Row> rows = {
        {"a drop in one currency",
         {test::purchaseRecord("Pro", 4.99, "USD"), test::purchaseRecord("Pro", 3.99, "USD")},
         2,
         {{key, 4.99}}},
        {"dollars, then euros",
         {test::purchaseRecord("Pro", 4.99, "USD"), test::purchaseRecord("Pro", 3.99, "EUR")},
         2,
         {}},
        {"the same figure in euros",
         {test::purchaseRecord("Pro", 4.99, "USD"), test::purchaseRecord("Pro", 4.99, "EUR")},
         2,
         {}},
    };
    std::int64_t trackId = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++trackId;
        WatchedApp watched(appRecord(trackId, "Editor"), Platform::iphone, "tr", now);
        put(watched);
        for (const InAppPurchase& sighting : row.sightings) {
            database->applyPurchasePrices({{trackId, {sighting}}}, "tr");
            now = now.addingSeconds(kSecondsPerDay);
        }
        EXPECT_EQ(database->purchasePriceHistory(trackId, "tr"), row.before);
        EXPECT_EQ(saved<PurchasePricePoint>(Predicate::equal("trackId", trackId)).size(), row.points);
    }
}

// An entry made from a library file holds a price without its currency: a reply without one is no
// price to compare with it, nor a starting point for the next reply.
TEST_F(DataStoreTest, APriceCheckComparesNothingWhenNeitherSideHasACurrency)
{
    ITunesApp imported = app(1, 9.99);
    imported.currency.reset();
    put(WatchedApp(imported, Platform::iphone, "tr", now));
    std::size_t alerts = 0;
    for (const double price : {4.99, 2.99, 1.99}) {
        ITunesApp answered = app(1, price);
        answered.currency.reset();
        alerts += database->applyPriceCheck({answered}, {1}, "tr").size();
    }
    EXPECT_EQ(alerts, 0u);
    ITunesApp euros = app(1, 0.99);
    euros.currency = "EUR";
    EXPECT_TRUE(database->applyPriceCheck({euros}, {1}, "tr").empty()) << "the first euro price was compared";
    const WatchedApp stored = saved<WatchedApp>().front();
    EXPECT_EQ(stored.currency, "EUR");
    EXPECT_EQ(stored.currentPrice, 0.99);
}

// A watched entry's price is compared only with a price in its own currency: a reply without one
// changes neither its price nor its text, and an entry that holds its price without a currency (one made
// from a library file) takes the first price a check gives in a currency as the price it was added at.
TEST_F(DataStoreTest, AWatchCheckComparesOnlyPricesThatNameTheirCurrency)
{
    struct Row
    {
        const char* name;
        std::optional<std::string> entryCurrency;
        std::vector<Sighting> replies;
        std::size_t alerts;
        double priceWhenAdded;
        double currentPrice;
        std::optional<std::string> currency;
        bool dropped;
    };

    const std::optional<std::string> none;
    const std::vector<Row> rows = {
        {"a reply without a currency", "EUR", {{4.99, none}}, 0, 9.99, 9.99, "EUR", false},
        {"a drop after a reply without a currency", "EUR", {{4.99, none}, {7.99, "EUR"}}, 1, 9.99, 7.99, "EUR", true},
        {"an imported entry's first check", none, {{6.99, "EUR"}}, 0, 6.99, 6.99, "EUR", false},
        {"an imported entry, a reply without a currency, then one in euros",
         none,
         {{4.99, none}, {6.99, "EUR"}},
         0,
         6.99,
         6.99,
         "EUR",
         false},
        {"an imported entry's drop after its first check",
         none,
         {{6.99, "EUR"}, {4.99, "EUR"}},
         1,
         6.99,
         4.99,
         "EUR",
         true},
    };
    std::int64_t trackId = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++trackId;
        ITunesApp added = app(trackId, 9.99, "9,99 \u20AC");
        added.currency = row.entryCurrency;
        put(WatchedApp(added, Platform::iphone, "fr", now));
        std::size_t alerts = 0;
        for (const Sighting& reply : row.replies) {
            ITunesApp answered = app(trackId, reply.price, "?");
            answered.currency = reply.currency;
            alerts += database->applyPriceCheck({answered}, {trackId}, "fr").size();
        }
        const WatchedApp stored = saved<WatchedApp>(Predicate::equal("trackId", trackId)).front();
        EXPECT_EQ(alerts, row.alerts);
        EXPECT_EQ(stored.priceWhenAdded, row.priceWhenAdded);
        EXPECT_EQ(stored.currentPrice, row.currentPrice);
        EXPECT_EQ(stored.currency, row.currency);
        EXPECT_EQ(WatchlistDrops::isDropped(stored), row.dropped);
        if (row.replies.back().currency) {
            EXPECT_EQ(stored.formattedPrice, "?");
        } else {
            EXPECT_EQ(stored.formattedPrice, "9,99 \u20AC") << "a reply without a currency changed the price's text";
        }
    }
}

} // namespace korvane::test
