/*
 * Builds made-up rows and inserts them into a ModelContext, so that a benchmark can measure
 * against a store of chosen size. One filler writes cached apps with a price history, the other
 * watched apps with in-app purchase prices; both count track IDs upward from the caller's first
 * one. Prices and times come from constants and loop counters, so equal arguments give equal ones.
 * Neither filler saves, which leaves that step to the caller.
 */
#include "StoreFilling.h"

#include "models/CachedApp.h"
#include "models/PricePoint.h"
#include "models/PurchasePricePoint.h"
#include "models/WatchedApp.h"
#include "platform/Store.h"

#include <algorithm>

namespace korvane::bench {

ITunesApp sampleApp(std::int64_t trackId, double price)
{
    const std::string index = std::to_string(trackId);
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = "App " + index;
    app.bundleId = "com.example.app" + index;
    app.sellerName = "Maker " + std::to_string(trackId % 500);
    app.kind = "software";
    app.price = price;
    std::string text = "$";
    text += std::to_string(price);
    app.formattedPrice = price == 0 ? "Free" : text;
    app.currency = "USD";
    app.version = "1.0";
    app.description = std::string(600, 'x');
    app.primaryGenreName = "Productivity";
    app.genres = std::vector<std::string>{"Productivity", "Utilities"};
    app.screenshotUrls = std::vector<std::string>(5, "https://example.com/screenshot.png");
    app.artworkUrl512 = "https://example.com/artwork.png";
    return app;
}

void addPriceHistory(ModelContext& context, std::int64_t firstTrackId, std::int64_t apps, std::int64_t points)
{
    for (std::int64_t i = 0; i < apps; ++i) {
        CachedApp row(sampleApp(firstTrackId + i, 0.99), "us", kHistoryStart);
        context.insert(row);
    }
    // `apps` must be above zero, as it divides here. Points left over by the division wrap round
    // to the first apps: with 10 points and 3 apps perApp is 3, and point 9 goes to app 9 / 3 % 3
    // = 0. With fewer points than apps, the later apps get none.
    const std::int64_t perApp = std::max<std::int64_t>(points / apps, 1);
    for (std::int64_t i = 0; i < points; ++i) {
        const std::int64_t app = i / perApp % apps;
        const std::int64_t step = i % perApp;
        // Neighbouring points of an app differ in price, within 0.99 to 19.99: app 2 starts at
        // 2.99, then 5.99, and at step 6 wraps to 0.99.
        const double price = 0.99 + static_cast<double>((app + step * 3) % 20);
        PricePoint point(firstTrackId + app, "us", price, "USD", kHistoryStart.addingSeconds(static_cast<double>(i)),
                         false);
        context.insert(point);
    }
}

void addWatchlist(ModelContext& context, std::int64_t firstTrackId, const WatchlistShape& shape)
{
    for (std::int64_t i = 0; i < shape.apps; ++i) {
        ITunesApp app;
        app.trackId = firstTrackId + i;
        app.trackName = "Benchmark App " + std::to_string(i);
        app.sellerName = "Bench Software";
        app.price = 4.99;
        app.currency = "USD";
        // The list must not be empty, since its size is the divisor. With five storefronts, app 7
        // takes index 2.
        const std::string& country = shape.storefronts[static_cast<std::size_t>(i) % shape.storefronts.size()];
        WatchedApp watched(app, Platform::mac, country, Date::fromReferenceTime(700000000.0 + static_cast<double>(i)));
        watched.currentPrice = i % 3 == 0 ? 2.99 : 4.99;
        context.insert(watched);
        for (int p = 0; p < shape.purchasesPerApp; ++p) {
            const std::string key = "com.bench.app" + std::to_string(i) + ".iap" + std::to_string(p);
            for (int n = 0; n < shape.pricesPerPurchase; ++n) {
                // One price a day, each 1.00 higher: 0.99, 1.99, 2.99. Odd purchases carry no
                // period, so both cases are stored.
                PurchasePricePoint point(app.trackId, country, key, "Purchase " + std::to_string(p),
                                         p % 2 == 0 ? std::optional<std::string>("P1M") : std::nullopt, 0.99 + n, "USD",
                                         Date::fromReferenceTime(700000000.0 + n * 86400.0));
                context.insert(point);
            }
        }
    }
}

} // namespace korvane::bench
