// Writes a local database of the size agents meet in practice into $XDG_DATA_HOME/Korvane, through the
// persistence layer: 1,000 watched apps, 100,000 in-app purchase prices and 5,000 chart snapshots.
#include "models/ChartSnapshot.h"
#include "models/PurchasePricePoint.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"

#include <filesystem>
#include <iostream>

namespace {

using namespace korvane;

constexpr int kWatchedApps = 1000;
constexpr int kPurchasesPerApp = 10;
constexpr int kPricesPerPurchase = 10;
constexpr int kSnapshots = 5000;
constexpr std::int64_t kFirstTrackId = 1'000'000'000;

void addWatchlist(ModelContext& context)
{
    for (int i = 0; i < kWatchedApps; ++i) {
        ITunesApp app;
        app.trackId = kFirstTrackId + i;
        app.trackName = "Benchmark App " + std::to_string(i);
        app.sellerName = "Bench Software";
        app.price = 4.99;
        app.currency = "USD";
        WatchedApp watched(app, Platform::mac, "us", Date::fromReferenceTime(700000000.0 + i));
        watched.currentPrice = i % 3 == 0 ? 2.99 : 4.99;
        context.insert(watched);
        for (int p = 0; p < kPurchasesPerApp; ++p) {
            const std::string key = "com.bench.app" + std::to_string(i) + ".iap" + std::to_string(p);
            for (int n = 0; n < kPricesPerPurchase; ++n) {
                PurchasePricePoint point(app.trackId, "us", key, "Purchase " + std::to_string(p),
                                         p % 2 == 0 ? std::optional<std::string>("P1M") : std::nullopt, 0.99 + n, "USD",
                                         Date::fromReferenceTime(700000000.0 + n * 86400.0));
                context.insert(point);
            }
        }
    }
}

void addSnapshots(ModelContext& context)
{
    std::vector<std::int64_t> ranked;
    for (int r = 0; r < 50; ++r) {
        ranked.push_back(kFirstTrackId + r);
    }
    for (int s = 0; s < kSnapshots; ++s) {
        const std::string country = s % 2 == 0 ? "us" : "gb";
        const Date day = Date::fromReferenceTime(700000000.0 + (s / 2) * 86400.0);
        ChartSnapshot snapshot(chartKey(Platform::mac, ChartType::topPaid, country, 0) + "-" + std::to_string(s),
                               Platform::mac, ChartType::topPaid, country, 0, day, day, ranked);
        context.insert(snapshot);
    }
}

} // namespace

int main()
{
    const auto file = AppPaths::storeFile();
    if (std::filesystem::exists(file)) {
        std::cerr << "a store exists already at " << file << "\n";
        return 1;
    }
    Store store = Store::open();
    addWatchlist(store.mainContext());
    addSnapshots(store.mainContext());
    store.mainContext().save();
    std::cout << file.string() << "\n";
    return 0;
}
