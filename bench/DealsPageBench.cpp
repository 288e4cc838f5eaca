// The Deals page's cold open on the offscreen platform: a new page over a store of 1,000,000 price
// points of 20,000 apps, 2,000 of which end in a drop, from construction to the deals loaded and
// to the first list painted. The store hosts point at the fake store, which answers at once.

#include "BenchApplication.h"
#include "StoreFilling.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "models/CachedApp.h"
#include "models/Environment.h"
#include "models/PricePoint.h"
#include "platform/Store.h"
#include "support/FakeStore.h"
#include "support/PageHarness.h"
#include "views/deals/DealsModel.h"
#include "views/deals/DealsPage.h"

#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace korvane {
namespace {

constexpr std::int64_t kApps = 20'000;
constexpr std::int64_t kPointsPerApp = 50;
constexpr std::int64_t kDealEvery = 10;
constexpr std::size_t kDeals = kApps / kDealEvery;
constexpr std::int64_t kFirstTrackId = 500'000'000;

// Every app's price steps between 1.99 and 2.99 and ends higher than before, except every tenth,
// whose last price falls (to 0 for every twentieth).
void fillHistory(ModelContext& context)
{
    for (std::int64_t i = 0; i < kApps; ++i) {
        const std::int64_t trackId = kFirstTrackId + i;
        ITunesApp app = bench::sampleApp(trackId, 2.99);
        // No icons: the benchmark reaches no address outside the machine.
        app.artworkUrl512.reset();
        CachedApp row(app, "us", bench::kHistoryStart);
        context.insert(row);
        for (std::int64_t step = 0; step < kPointsPerApp; ++step) {
            double price = 1.99 + static_cast<double>(step % 2);
            if (step == kPointsPerApp - 1 && i % kDealEvery == 0) {
                price = i % (2 * kDealEvery) == 0 ? 0 : 0.99;
            }
            const Date date = bench::kHistoryStart.addingSeconds(static_cast<double>(step * 86'400 + i));
            PricePoint point(trackId, "us", price, "USD", date, false);
            context.insert(point);
        }
    }
    context.save();
}

struct DealsFixture
{
    QTemporaryDir folder;
    std::unique_ptr<test::FakeStore> web;
    std::unique_ptr<test::PageHarness> app;

    static DealsFixture& get()
    {
        // Kept to the end of the process like the application it needs.
        static DealsFixture* fixture = [] {
            benchApplication();
            auto* made = new DealsFixture;
            made->web = std::make_unique<test::FakeStore>();
            Environment::overrideValue("KORVANE_SEARCH_URL", made->web->baseUrl());
            Environment::overrideValue("KORVANE_WEB_URL", made->web->baseUrl());
            const auto root = std::filesystem::path(made->folder.path().toStdString());
            {
                const Store store = Store::open(root / "bench.store");
                fillHistory(store.mainContext());
            }
            made->app = std::make_unique<test::PageHarness>(root / "bench.store", root / "defaults.json");
            made->app->state->setCountry("us");
            return made;
        }();
        return *fixture;
    }
};

void BM_DealsPageColdOpen(benchmark::State& state)
{
    DealsFixture& fixture = DealsFixture::get();
    double loadedTotal = 0;
    double firstLoaded = -1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto page = std::make_unique<DealsPage>(*fixture.app->context);
        page->resize(1100, 800);
        page->show();
        while ((!page->loader().hasLoaded() || page->loader().deals().size() < kDeals) && timer.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double loaded = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        while (page->model().rowCount() == 0 && timer.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        page->list().viewport()->repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (page->loader().deals().size() != kDeals) {
            state.SkipWithError("the deals never showed");
            break;
        }
        loadedTotal += loaded;
        if (firstLoaded < 0) {
            firstLoaded = loaded;
        }
        // The enrichment's requests come back before the next page.
        QElapsedTimer settle;
        settle.start();
        while (page->loader().isCheckingCloud() && settle.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        page.reset();
    }
    state.counters["loaded_ms"] = loadedTotal / static_cast<double>(state.iterations());
    state.counters["first_loaded_ms"] = firstLoaded;
}

BENCHMARK(BM_DealsPageColdOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace korvane
