// The search page against the fake store with no latency, on the offscreen platform: from the last
// keystroke to the first paint of the results, not counting the pause after typing (the pause is a
// clock that the benchmark moves at once), and the main thread's share of one enrichment batch of
// 50 apps on a 200-app list (the work that must never hold up typing).

#include "BenchApplication.h"
#include "app/AppSignals.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "components/AppResultsView.h"
#include "models/Environment.h"
#include "support/SearchRig.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <benchmark/benchmark.h>
#include <memory>

namespace korvane {
namespace {

constexpr int kAppCount = 200;

test::FakeReply fullPage()
{
    std::vector<std::string> apps;
    for (int id = 1; id <= kAppCount; ++id) {
        apps.push_back(test::searchAppJson(id, "App " + std::to_string(id), "software",
                                           "Genre " + std::to_string(id % 7), id % 3 == 0 ? 1.99 : 0));
    }
    return test::searchReply(apps);
}

/// Notes the first paint of the list after it is armed.
class PaintWatch : public QObject
{
public:
    bool armed = false;
    bool painted = false;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed && event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

struct PageBench
{
    test::SearchRig rig;
    std::unique_ptr<Services> services;
    AppSignals signals_;
    std::optional<PageContext> context;
    std::unique_ptr<SearchPage> page;

    PageBench()
    {
        benchApplication();
        rig.server.answer("/search", fullPage());
        Environment::overrideValue("KORVANE_SEARCH_URL", rig.server.baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", rig.server.baseUrl());
        services = std::make_unique<Services>(rig.defaults, rig.store);
        context.emplace(PageContext::make(rig.appState, *services, signals_));
        page = std::make_unique<SearchPage>(*context, rig.dependencies());
        page->resize(1100, 760);
        page->show();
        QCoreApplication::processEvents();
    }

    void settle()
    {
        while (page->pipeline().isSearching() || page->pipeline().isEnriching()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

void searchKeystrokeToFirstPaint(benchmark::State& state)
{
    PageBench bench;
    PaintWatch watch;
    bench.page->resultsView().listView()->viewport()->installEventFilter(&watch);
    int round = 0;
    for (auto _ : state) {
        // A new term each round, so that every round searches and paints a new list.
        bench.page->searchField().lineEdit()->setText(QStringLiteral("maps %1").arg(++round));
        watch.armed = false;
        watch.painted = false;
        QElapsedTimer timer;
        timer.start();
        // Only a paint after the list arrived counts.
        const auto arm = QObject::connect(&bench.page->pipeline(), &SearchPipeline::resultsArrived,
                                          [&watch] { watch.armed = true; });
        bench.rig.pause.advance(SearchPipeline::kPause);
        while (!watch.painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        QObject::disconnect(arm);
        bench.settle();
        bench.page->searchField().lineEdit()->clear();
    }
}

BENCHMARK(searchKeystrokeToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void searchEnrichmentBatchOnMainThread(benchmark::State& state)
{
    PageBench bench;
    bench.page->searchField().lineEdit()->setText(QStringLiteral("maps"));
    bench.rig.pause.advance(SearchPipeline::kPause);
    bench.settle();
    // What the main thread does for one batch: the list refreshed with 50 apps' new flags.
    for (auto _ : state) {
        bench.page->pipeline().setSort(SortOrder::rating);
        bench.page->pipeline().setSort(SortOrder::relevance);
    }
    state.SetLabel("two list refreshes of 200 apps per iteration");
}

BENCHMARK(searchEnrichmentBatchOnMainThread)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
