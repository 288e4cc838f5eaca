// The Top Charts page's warm open on the offscreen platform: a new page over a store whose chart
// cache holds the 200 apps of the chart, from construction to the cached list painted. The store
// hosts point at a closed loopback port, so the live request fails at once and the cached list stays.

#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "components/AppResultsView.h"
#include "models/ChartSnapshot.h"
#include "models/Environment.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/PageHarness.h"
#include "views/charts/ChartsPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

namespace korvane {
namespace {

constexpr int kChartLength = 200;

struct ChartsFixture
{
    QTemporaryDir folder;
    std::unique_ptr<test::PageHarness> app;

    static ChartsFixture& get()
    {
        // Kept to the end of the process like the application it needs.
        static ChartsFixture* fixture = [] {
            static int argc = 1;
            static char name[] = "korvane-bench";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            Environment::overrideValue("KORVANE_SEARCH_URL", "http://127.0.0.1:9");
            Environment::overrideValue("KORVANE_WEB_URL", "http://127.0.0.1:9");
            if (QCoreApplication::instance() == nullptr) {
                new QApplication(argc, argv);
            }
            auto* made = new ChartsFixture;
            const auto root = std::filesystem::path(made->folder.path().toStdString());
            made->app = std::make_unique<test::PageHarness>(root / "bench.store", root / "defaults.json");
            made->app->state->setPlatform(Platform::iphone);
            made->app->state->setCountry("us");
            std::vector<ITunesApp> apps;
            std::vector<std::int64_t> ids;
            for (int i = 0; i < kChartLength; ++i) {
                ITunesApp app = test::appRecord(300000 + i, "Chart App " + std::to_string(i), 0.0);
                app.averageUserRating = 3.5;
                app.userRatingCount = 1000 + i;
                ids.push_back(app.trackId);
                apps.push_back(std::move(app));
            }
            DataStore& data = *made->app->services->clients().dataStore;
            data.recordApps(apps, "us");
            data.saveChartCache(chartKey(Platform::iphone, ChartType::topFree, "us", 0), ids);
            return made;
        }();
        return *fixture;
    }
};

void BM_ChartsPageWarmOpen(benchmark::State& state)
{
    ChartsFixture& fixture = ChartsFixture::get();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto page = std::make_unique<ChartsPage>(*fixture.app->context);
        page->resize(1100, 800);
        page->show();
        while (page->results().model().rowCount() < kChartLength && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        page->results().listView()->viewport()->repaint();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (page->results().model().rowCount() < kChartLength) {
            state.SkipWithError("the cached chart never showed");
            break;
        }
        // The failed live request must come back before the next page, or it lands on this one.
        while (page->loader().isLoading() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
}

BENCHMARK(BM_ChartsPageWarmOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace korvane
