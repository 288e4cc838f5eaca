// The result list with 400 apps in the card grid on the offscreen platform: the first paint of a new
// list, a filter change (filter, sort, model reset and the list's relayout), and one frame of
// scrolling with the icons loaded. The icons come from the artwork disk cache, so nothing is fetched.

#include "BenchApplication.h"
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "components/AppResultsView.h"
#include "models/AppFilters.h"
#include "models/SearchResponse.h"
#include "models/SortOrder.h"
#include "platform/DiskCache.h"
#include "services/ArtworkFetcher.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace korvane {
namespace {

constexpr int kAppCount = 400;

// The recorded records repeated with their own ids, names, ratings and icon addresses.
std::optional<std::vector<ITunesApp>> makeApps()
{
    std::ifstream file(std::string(KORVANE_REAL_FIXTURES_DIR) + "/search-ios-us.json", std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const auto recorded = decodeSearchResponse(text.str()).results;
    if (recorded.empty()) {
        return std::nullopt;
    }
    std::vector<ITunesApp> apps;
    for (int i = 0; i < kAppCount; ++i) {
        ITunesApp app = recorded[static_cast<std::size_t>(i) % recorded.size()];
        app.trackId = 200000 + i;
        app.trackName += " " + std::to_string(i);
        app.averageUserRating = 2.5 + (i % 6) * 0.5;
        app.userRatingCount = i * 137;
        app.price = (i % 4) * 1.99;
        app.artworkUrl512 = "https://is1-ssl.mzstatic.com/image/thumb/bench/" + std::to_string(i) + "/512x512bb.png";
        apps.push_back(std::move(app));
    }
    return apps;
}

/// 400 apps, an image loader whose disk cache already holds every card icon, and the state.
struct Fixture
{
    std::vector<ITunesApp> apps;
    QTemporaryDir cache;
    std::unique_ptr<ImageLoader> loader;
    std::unique_ptr<AppDefaults> defaults;
    std::unique_ptr<AppState> state;

    static Fixture* get()
    {
        // Kept to the end of the process like the application it needs.
        static Fixture* fixture = [] {
            benchApplication();
            auto made = makeApps();
            if (!made) {
                return static_cast<Fixture*>(nullptr);
            }
            auto result = std::make_unique<Fixture>();
            result->apps = std::move(*made);
            ArtworkFetcher::Options options;
            options.cacheDir = result->cache.path().toStdString();
            auto fetcher = std::make_shared<ArtworkFetcher>(options);
            DiskCache disk({options.cacheDir, options.maxDiskBytes, options.maxImageBytes});
            QImage icon(96, 96, QImage::Format_ARGB32);
            for (std::size_t i = 0; i < result->apps.size(); ++i) {
                icon.fill(QColor::fromHsv(static_cast<int>(i * 37 % 360), 160, 220));
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                icon.save(&buffer, "PNG");
                const std::string url =
                    "https://is1-ssl.mzstatic.com/image/thumb/bench/" + std::to_string(i) + "/96x96bb.png";
                disk.write(url, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            }
            result->loader = std::make_unique<ImageLoader>(fetcher);
            result->defaults = std::make_unique<AppDefaults>(std::filesystem::path(result->cache.path().toStdString()) /
                                                             "defaults.json");
            result->state = std::make_unique<AppState>(*result->defaults);
            return result.release();
        }();
        return fixture;
    }

    /// A grid of the 400 apps, shown.
    std::unique_ptr<AppResultsView> showView()
    {
        AppResultsView::Dependencies dependencies;
        dependencies.loader = loader.get();
        auto view = std::make_unique<AppResultsView>(*state, dependencies);
        view->resize(1100, 800);
        view->setApps(apps, {state->country(), state->platform()});
        view->show();
        return view;
    }
};

Fixture* fixtureOrSkip(benchmark::State& state)
{
    Fixture* fixture = Fixture::get();
    if (!fixture) {
        state.SkipWithError("search-ios-us.json not found in " KORVANE_REAL_FIXTURES_DIR);
    }
    return fixture;
}

// From a new view to its first painted frame of the 400-app grid.
void resultsGridFirstPaint(benchmark::State& state)
{
    Fixture* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto view = fixture->showView();
        const QPixmap frame = view->grab();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(frame.cacheKey());
        view.reset();
        QCoreApplication::processEvents();
    }
    state.counters["apps"] = kAppCount;
}

BENCHMARK(resultsGridFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// One filter change on the shown grid: filter, sort, replace the rows and lay the list out again.
void resultsGridFilterChange(benchmark::State& state)
{
    Fixture* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    auto view = fixture->showView();
    view->grab();
    AppFilters narrow;
    narrow.minRating = 4;
    narrow.price = PriceFilter::paid;
    const AppFilters none;
    bool toggle = false;
    std::size_t shown = 0;
    for (auto _ : state) {
        toggle = !toggle;
        const AppFilters& filters = toggle ? narrow : none;
        auto result = sortApps(SortOrder::rating, filters.apply(fixture->apps));
        shown = result.size();
        view->setApps(std::move(result), view->storefront());
        view->listView()->doItemsLayout();
    }
    state.counters["apps"] = kAppCount;
    state.counters["shownNarrow"] =
        static_cast<double>(sortApps(SortOrder::rating, narrow.apply(fixture->apps)).size());
    benchmark::DoNotOptimize(shown);
}

BENCHMARK(resultsGridFilterChange)->Unit(benchmark::kMillisecond);

// One frame of scrolling by a third of the window with every icon loaded.
void resultsGridScrollFrame(benchmark::State& state)
{
    Fixture* fixture = fixtureOrSkip(state);
    if (!fixture) {
        return;
    }
    auto view = fixture->showView();
    QScrollBar* bar = view->listView()->verticalScrollBar();
    // Scroll through once so that every icon is loaded and decoded.
    for (int y = 0; y <= bar->maximum(); y += 400) {
        bar->setValue(y);
        view->grab();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (fixture->loader->inFlightCount() > 0 && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    // Painted into an image of the window's format, as the window's backing store is.
    QWidget* viewport = view->listView()->viewport();
    QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    int y = 0;
    for (auto _ : state) {
        y = (y + 260) % std::max(1, bar->maximum());
        bar->setValue(y);
        viewport->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["apps"] = kAppCount;
}

BENCHMARK(resultsGridScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
