#include "models/AppFilters.h"
#include "models/CachedApp.h"
#include "models/PricePoint.h"
#include "models/StorePrice.h"
#include "models/UserLocale.h"
#include "models/WatchedApp.h"
#include "models/WatchlistDrops.h"
#include "services/AppReportExporter.h"
#include "services/DataStoreFixture.h"

#include <nlohmann/json.hpp>

namespace korvane::test {

namespace {

constexpr std::string_view kUnknown = "\u2014";

/// A reply of the search service for one app in France whose price fields are `fields`.
ITunesApp answered(std::int64_t trackId, const std::string& fields)
{
    return decodeITunesApp(nlohmann::json::parse(R"({"trackId": )" + std::to_string(trackId) +
                                                 R"(, "trackName": "Atlas", "kind": "software", "currency": "EUR", )" +
                                                 fields + "}"));
}

/// The app answered readably at `price` euros.
ITunesApp answeredAt(std::int64_t trackId, double price)
{
    ITunesApp app = answered(trackId, R"("price": )" + std::to_string(price));
    app.formattedPrice = UserLocale::currencyText(price, "EUR");
    return app;
}

} // namespace

// A price the store gave unreadably is unknown on every route it takes: shown as unknown, stored without an
// amount that reads as Free, never filtered as free or paid, never a point of a history, never compared or
// alerted on, and exported as unknown. The first readable price a check reads is where the entry starts.
TEST_F(DataStoreTest, APriceTheStoreGaveUnreadablyIsUnknownEverywhere)
{
    struct Row
    {
        const char* name;
        const char* fields;
    };

    const std::vector<Row> rows = {
        {"an amount below zero with its text", R"("price": -5.00, "formattedPrice": "-5,00 €")"},
        {"a text without an amount", R"("formattedPrice": "5,00 €")"},
        {"an amount below zero without a text", R"("price": -5.00)"},
        {"an amount beyond any store's", R"("price": 1e300, "formattedPrice": "1e300 €")"},
    };
    std::int64_t trackId = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++trackId;
        const ITunesApp app = answered(trackId, row.fields);

        // The search card, the page and every list read the record's price text.
        EXPECT_EQ(app.priceText(), kUnknown);
        EXPECT_FALSE(StorePrice::isFree(app.price, app.formattedPrice));
        AppFilters filters;
        for (const PriceFilter filter : {PriceFilter::free, PriceFilter::paid}) {
            filters.price = filter;
            EXPECT_FALSE(filters.matches(app, {}, now)) << "neither free nor paid";
        }
        filters.price = PriceFilter::any;
        filters.maxPrice = 10;
        EXPECT_FALSE(filters.matches(app, {}, now)) << "not known to cost 10 or less";

        // The cached record reads back unknown and starts no history.
        database->recordApps({app}, "fr");
        const auto cached = database->cachedApp(trackId, "fr");
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->priceText(), kUnknown);
        EXPECT_FALSE(StorePrice::isFree(cached->price, cached->formattedPrice));
        EXPECT_TRUE(database->priceHistory(trackId, "fr").empty());

        // Add to Watchlist stores no price at adding: the entry reads unknown and shows no drop.
        put(WatchedApp(*cached, Platform::iphone, "fr", now));
        const auto entryOf = [&] {
            return saved<WatchedApp>(Predicate::equal("trackId", trackId)).at(0);
        };
        WatchedApp entry = entryOf();
        EXPECT_TRUE(entry.priceUnknown());
        EXPECT_FALSE(entry.currency);
        EXPECT_EQ(entry.currentPriceText(), kUnknown);
        EXPECT_EQ(entry.asITunesApp().priceText(), kUnknown);
        EXPECT_FALSE(WatchlistDrops::isDropped(entry));

        // A check answering unreadably again changes nothing; the first readable one is the starting point.
        now = now.addingSeconds(60);
        EXPECT_TRUE(database->savePriceCheck({app}, {trackId}, "fr").empty());
        EXPECT_TRUE(entryOf().priceUnknown());
        now = now.addingSeconds(60);
        EXPECT_TRUE(database->savePriceCheck({answeredAt(trackId, 0)}, {trackId}, "fr").empty())
            << "no alert from an unknown price";
        entry = entryOf();
        EXPECT_FALSE(entry.priceUnknown());
        EXPECT_EQ(entry.priceWhenAdded, 0);
        EXPECT_EQ(entry.currency, "EUR");
        EXPECT_FALSE(WatchlistDrops::isDropped(entry));

        // The app's report says unknown, in words and in JSON.
        AppReportExporter::Input input;
        input.app = app;
        input.country = "fr";
        EXPECT_EQ(AppReportExporter::priceLine(input).rfind(kUnknown, 0), 0u) << AppReportExporter::priceLine(input);
        const auto report = nlohmann::json::parse(AppReportExporter::json(input, now));
        EXPECT_FALSE(report.contains("price")) << report;
        EXPECT_EQ(report.value("formattedPrice", std::string()), kUnknown) << report;
    }
}

// An entry the store answers unreadably for while it holds a known price keeps that price and raises no
// alert: an unknown price is compared with nothing.
TEST_F(DataStoreTest, AnUnreadablePriceInACheckLeavesAWatchedPriceAsItWas)
{
    put(WatchedApp(answeredAt(7, 9.99), Platform::iphone, "fr", now));
    now = now.addingSeconds(60);
    const ITunesApp unreadable = answered(7, R"("price": -5.00, "formattedPrice": "-5,00 €")");
    EXPECT_TRUE(database->savePriceCheck({unreadable}, {7}, "fr").empty());
    const WatchedApp entry = saved<WatchedApp>().at(0);
    EXPECT_EQ(entry.currentPrice, 9.99);
    EXPECT_EQ(entry.currency, "EUR");
    EXPECT_EQ(entry.currentPriceText(), UserLocale::currencyText(9.99, "EUR"));
}

// A record an earlier version cached with the store's text and no amount reads as unknown, and so does the
// watch entry made from it: the text is not shown alone.
TEST_F(DataStoreTest, ARecordCachedWithATextAndNoAmountReadsUnknown)
{
    ITunesApp earlier = answeredAt(7, 5);
    earlier.price.reset();
    earlier.formattedPrice = "-5,00 €";
    put(CachedApp(earlier, "fr", now));
    const auto cached = database->cachedApp(7, "fr");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->formattedPrice, std::string(kUnknown));
    const WatchedApp entry(earlier, Platform::iphone, "fr", now);
    EXPECT_TRUE(entry.priceUnknown());
    EXPECT_EQ(entry.currentPriceText(), kUnknown);
}

} // namespace korvane::test
