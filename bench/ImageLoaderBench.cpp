// How long the image loader takes to go while every thread of its lane waits on an image host that
// does not answer: the windows close behind it, so it must not wait for the downloads.

#include "BenchApplication.h"
#include "app/ImageLoader.h"
#include "services/ArtworkFetcher.h"
#include "support/FakeStore.h"
#include "support/Gate.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <thread>

namespace korvane {
namespace {

void BM_ImageLoaderTeardownWithHeldDownloads(benchmark::State& state)
{
    benchApplication();
    test::FakeStore store;
    ArtworkFetcher::Options options;
    options.allowLoopbackHttp = true;
    const auto fetcher = std::make_shared<ArtworkFetcher>(options);
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto gate = std::make_shared<test::Gate>();
        store.setOnRequest([gate](const test::RecordedRequest&) { gate->wait(); });
        store.clearRequests();
        auto loader = std::make_unique<ImageLoader>(fetcher);
        for (int i = 0; i < ImageLoader::kParallelLoads; ++i) {
            loader->image(store.url("/held/" + std::to_string(round) + "/" + std::to_string(i) + ".png"));
        }
        ++round;
        while (store.requestCount() < std::size_t(ImageLoader::kParallelLoads)) {
            std::this_thread::yield();
        }
        state.ResumeTiming();

        loader.reset();

        state.PauseTiming();
        gate->open();
        // The loads that were cancelled end their waits.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["held"] = ImageLoader::kParallelLoads;
}

BENCHMARK(BM_ImageLoaderTeardownWithHeldDownloads)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace korvane
