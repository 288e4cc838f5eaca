// What the watchlist page, the alerts page and the tray compute on each change of the store: the
// sections and counts of 2,000 watched apps, and the kind counts, filter and day groups of 20,000
// alerts spread over a year.

#include "app/ImageLoader.h"
#include "models/WatchlistDrops.h"
#include "services/ArtworkFetcher.h"
#include "views/alerts/AlertList.h"
#include "views/alerts/AlertListModel.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistSections.h"

#include <benchmark/benchmark.h>

namespace korvane {
namespace {

constexpr int kWatchedCount = 2'000;
constexpr int kAlertCount = 20'000;
// A fixed instant instead of the clock, so that the ages of the rows measured against it are the
// same in every run.
const Date kNow = Date::fromUnixTime(1'710'072'000);

std::vector<WatchedApp> makeWatched()
{
    std::vector<WatchedApp> apps(kWatchedCount);
    for (int i = 0; i < kWatchedCount; ++i) {
        WatchedApp& app = apps[static_cast<std::size_t>(i)];
        app.id = RecordId{i + 1};
        app.trackId = 1000 + i;
        app.country = i % 3 == 0 ? "gb" : "us";
        app.name = "Watched app " + std::to_string(i);
        app.sellerName = "Maker " + std::to_string(i % 50);
        app.currency = "USD";
        // The modulus bounds the cut so that no price reaches zero: app 396 gets the largest,
        // 3.96, and costs 1.03. The cut starts again from nothing at each multiple of 400.
        app.priceWhenAdded = 4.99;
        // Every fourth app fell, by a different amount.
        app.currentPrice = i % 4 == 0 ? 4.99 - (i % 400) * 0.01 : 4.99;
        app.addedAt = kNow.addingSeconds(-60.0 * i);
    }
    return apps;
}

std::vector<AlertRecord> makeAlerts()
{
    static const char* kinds[] = {"priceDrop",  "wentFree",     "targetReached",
                                  "newVersion", "purchaseDrop", "purchaseRise"};
    // Alerts cycle through the watched apps, ten for each. The kind runs on its own cycle of six,
    // and since 2,000 % 6 is 2, the alerts of one app differ in kind: app 0 gets index 0, then 2,
    // then 4. "newVersion" is index 3, which 3,333 of the 20,000 alerts hold.
    std::vector<AlertRecord> records(kAlertCount);
    for (int i = 0; i < kAlertCount; ++i) {
        AlertRecord& record = records[static_cast<std::size_t>(i)];
        record.id = RecordId{i + 1};
        record.trackId = 1000 + i % kWatchedCount;
        record.country = "us";
        record.appName = "Watched app " + std::to_string(i % kWatchedCount);
        record.kindRaw = kinds[i % 6];
        record.oldPriceText = "$4.99";
        record.newPriceText = "$2.99";
        // Newest first, about 55 a day over a year.
        record.date = kNow.addingSeconds(-1'577.0 * i);
        // Alerts 0 to 40 are unread, which are the 41 newest.
        record.isRead = i > 40;
    }
    return records;
}

void watchlistSectionsOnChange(benchmark::State& state)
{
    // Made once outside the loop, so that only deriving the page and tray data is timed. The
    // results go to DoNotOptimize because nothing else reads them, and the compiler could
    // otherwise drop the work.
    const auto watched = makeWatched();
    for (auto _ : state) {
        auto rows = WatchlistSections::rows(watched);
        const auto dropped = WatchlistDrops::dropped(watched).size();
        auto subtitle =
            WatchlistSections::summary(watched.size(), dropped, WatchlistSections::lastChecks(watched, kNow), kNow);
        auto tray = WatchlistDrops::largest(watched, 8);
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(subtitle);
        benchmark::DoNotOptimize(tray);
    }
    state.counters["watched"] = kWatchedCount;
}

BENCHMARK(watchlistSectionsOnChange)->Unit(benchmark::kMillisecond);

void alertListOnChange(benchmark::State& state)
{
    const auto alerts = makeAlerts();
    // The benchmark's argument picks the case: 0 shows all kinds, 1 only new versions.
    const std::optional<PriceAlertEvent::Kind> filter =
        state.range(0) == 0 ? std::nullopt : std::optional(PriceAlertEvent::Kind::newVersion);
    for (auto _ : state) {
        // Built anew in each round, so that the cost of constructing the list from the records
        // counts along with its rows and summary.
        const AlertList list(alerts, filter);
        auto rows = list.rows(kNow);
        auto subtitle = list.summary(kNow, kNow);
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(subtitle);
    }
    state.counters["alerts"] = kAlertCount;
}

BENCHMARK(alertListOnChange)->Arg(0)->Arg(1)->ArgName("filtered")->Unit(benchmark::kMillisecond);

// The pages' models taking the re-read lists after one record changed: the rows are derived again
// and compared with those shown, and only the changed ones are announced.
void watchlistModelOnChange(benchmark::State& state)
{
    auto watched = makeWatched();
    ImageLoader images(std::make_shared<ArtworkFetcher>());
    WatchlistModel model(images);
    // Fills the model before timing starts; the first round would otherwise measure filling an
    // empty model instead of updating a full one.
    model.setWatched(watched);
    int round = 0;
    for (auto _ : state) {
        // Alternates between 2.00 and 1.00, so that every round brings a real change. App 500
        // starts at 3.99, already below its 4.99 when added, and stays below it throughout.
        watched[500].currentPrice = 1.0 + (++round % 2);
        model.setWatched(watched);
        benchmark::DoNotOptimize(model.droppedCount());
    }
    state.counters["watched"] = kWatchedCount;
}

BENCHMARK(watchlistModelOnChange)->Unit(benchmark::kMillisecond);

void alertModelOnChange(benchmark::State& state)
{
    auto alerts = makeAlerts();
    ImageLoader images(std::make_shared<ArtworkFetcher>());
    AlertListModel model(images);
    // Shown once untimed, so that the first round already compares against a full list.
    model.setRecords(AlertList(alerts, std::nullopt).rows(kNow));
    for (auto _ : state) {
        // Flipping the flag makes each round differ from the last. Alert 3 starts unread, so the
        // number of unread alerts goes from 41 to 40 and back.
        alerts[3].isRead = !alerts[3].isRead;
        const AlertList list(alerts, std::nullopt);
        model.setRecords(list.rows(kNow));
        auto subtitle = list.summary(kNow, kNow);
        benchmark::DoNotOptimize(subtitle);
    }
    state.counters["alerts"] = kAlertCount;
}

BENCHMARK(alertModelOnChange)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
