// The local-database commands run in-process through the dispatcher on a store written by
// korvane-make-local-store (set XDG_DATA_HOME to the folder it wrote); process start is left out.
#include "cli/CLICommands.h"

#include <benchmark/benchmark.h>
#include <sstream>

namespace korvane {
namespace {

void runCommand(benchmark::State& state, const std::vector<std::string>& arguments)
{
    const auto handlers = CLICommands::builtInHandlers();
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        CLIContext context{out, err, ThreadSleeper::shared(), handlers};
        const auto code = CLICommands::run(arguments, context);
        if (code != 0) {
            state.SkipWithError("the command failed; is XDG_DATA_HOME set to a benchmark store?");
            break;
        }
        benchmark::DoNotOptimize(out.str());
    }
}

void BM_WatchlistJson(benchmark::State& state)
{
    runCommand(state, {"watchlist", "--json"});
}

void BM_WatchlistText(benchmark::State& state)
{
    runCommand(state, {"watchlist"});
}

void BM_PurchaseHistoryJson(benchmark::State& state)
{
    runCommand(state, {"purchase-history", "1000000000", "--json"});
}

BENCHMARK(BM_WatchlistJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WatchlistText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseHistoryJson)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
