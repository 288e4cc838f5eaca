// The deal scan over a storefront's whole price history, and the recording of a page of search
// results into a store that has seen many apps.
#include "BenchCommands.h"
#include "StoreFilling.h"
#include "platform/Store.h"
#include "services/DataStore.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

namespace korvane::bench {
namespace {

// Track ids count up from here. recordApps takes the first `apps` of them as already cached and
// builds its new apps from the ids after those.
constexpr std::int64_t kFirstTrackId = 400'000'000;

/// `apps` cached apps of "us" and `points` price points spread over them, saved in one go.
void populate(const Store& store, std::int64_t apps, std::int64_t points)
{
    addPriceHistory(store.mainContext(), kFirstTrackId, apps, points);
    store.mainContext().save();
}

} // namespace

// Times the same query five times over one store, filled before the first timer starts, and prints
// each run's wall and processor time, then the medians, which a single slow run hardly moves.
int deals(int argc, char** argv)
{
    const std::int64_t apps = option(argc, argv, "--apps", 20'000);
    const std::int64_t points = option(argc, argv, "--points", 1'000'000);
    ScratchFolder folder("deals");
    Store store = Store::open(folder.path() / "default.store");
    populate(store, apps, points);
    DataStore database(store);

    std::vector<double> runs;
    std::vector<double> processor;
    std::size_t found = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = BenchClock::now();
        const double startProcessor = processorSeconds();
        found = database.deals("us").size();
        runs.push_back(secondsSince(start) * 1000);
        processor.push_back((processorSeconds() - startProcessor) * 1000);
        std::printf("run %d: %.1f ms (processor %.1f ms)\n", run + 1, runs.back(), processor.back());
    }
    std::printf("deals: %.1f ms (median of 5; processor %.1f ms) for %zu deals over %lld points of %lld apps\n",
                median(runs), median(processor), found, static_cast<long long>(points), static_cast<long long>(apps));
    return 0;
}

int recordApps(int argc, char** argv)
{
    const std::int64_t apps = option(argc, argv, "--apps", 100'000);
    const std::int64_t points = option(argc, argv, "--points", 1'000'000);
    const std::int64_t batch = option(argc, argv, "--batch", 200);
    const std::int64_t runCount = option(argc, argv, "--runs", 7);
    ScratchFolder folder("record-apps");
    Store store = Store::open(folder.path() / "default.store");
    populate(store, apps, points);
    // The lambda captures this variable by reference, so moving `clock` in the loop moves the time
    // it hands to the service. It starts 10,000,000 seconds, about 116 days, after kHistoryStart.
    double clock = kHistoryStart.addingSeconds(1e7).unixTime();
    DataStore database(store, [&clock] { return Date::fromUnixTime(clock); });

    // Each batch: three quarters known apps (half of them at a new price), a quarter new ones.
    std::vector<double> runs;
    std::vector<double> processor;
    for (std::int64_t run = 0; run < runCount; ++run) {
        std::vector<ITunesApp> page;
        for (std::int64_t i = 0; i < batch; ++i) {
            const bool known = i < batch * 3 / 4;
            // With the defaults, i = 0 to 149 are known apps and 150 to 199 new ones. Known
            // indexes wrap at `apps`: run 1, i = 2 gives 7919 + 662 = 8581. New ones start past
            // the cached range and shift by a whole batch per run: run 1, i = 150 gives 100,350,
            // so no run repeats a new app of an earlier one.
            const std::int64_t index = known ? (run * 7919 + i * 331) % apps : apps + run * batch + i;
            // Odd positions cost 0.99 in every run; even ones rise by 1 with each run: 1.99, 2.99,
            // 3.99.
            page.push_back(sampleApp(kFirstTrackId + index, i % 2 ? 0.99 : 1.99 + run));
        }
        // An hour passes before each page is recorded. This step and the building of the page come
        // before the timer, so only the recording is measured.
        clock += 3600;
        const auto start = BenchClock::now();
        const double startProcessor = processorSeconds();
        database.recordApps(page, "us");
        runs.push_back(secondsSince(start) * 1000);
        processor.push_back((processorSeconds() - startProcessor) * 1000);
        std::printf("run %lld: %.1f ms (processor %.1f ms)\n", static_cast<long long>(run + 1), runs.back(),
                    processor.back());
    }
    std::printf("record-apps: %.1f ms (median of %zu; processor %.1f ms) for %lld apps into %lld cached apps and %lld "
                "points\n",
                median(runs), runs.size(), median(processor), static_cast<long long>(batch),
                static_cast<long long>(apps), static_cast<long long>(points));
    return 0;
}

} // namespace korvane::bench
