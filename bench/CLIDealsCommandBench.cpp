// `korvane deals --json` from process start to exit, against a published "changes" document of
// 100,000 apps with 20 prices each, sent with a gzip content encoding. Reports the child's peak memory.
#include "support/ChildEnvironment.h"
#include "support/FakeStore.h"
#include "support/Gzipped.h"
#include "support/TempXdg.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using korvane::test::FakeReply;

constexpr int kApps = 100000;
constexpr int kPoints = 20;

std::string changesDocument()
{
    std::string apps;
    apps.reserve(std::size_t{kApps} * 700);
    for (int i = 0; i < kApps; ++i) {
        if (i > 0) {
            apps += ',';
        }
        const std::string id = std::to_string(300000000 + i);
        apps += "\"" + id + "\":{\"n\":\"App number " + id + "\",\"s\":\"Seller " + std::to_string(i % 5000) +
                "\",\"a\":\"https://is1-ssl.mzstatic.com/image/thumb/" + id +
                "/512x512bb.png\",\"c\":\"USD\",\"k\":\"" + (i % 3 ? "software" : "mac-software") + "\",\"p\":[";
        for (int p = 0; p < kPoints; ++p) {
            char point[64];
            const double price = ((i * 7 + p * 13) % 5000) / 100.0;
            std::snprintf(point, sizeof point, "%s{\"d\":\"2024-%02d-%02d\",\"v\":%.2f}", p ? "," : "", 1 + p / 28,
                          1 + p % 28, price);
            apps += point;
        }
        apps += "]}";
    }
    return R"({"schema":1,"generatedAt":"2024-03-05T14:07:09Z","storefronts":[{"country":"us","apps":{)" + apps +
           "}}]}";
}

struct ChildRun
{
    int code = -1;
    long peakBytes = 0;
    double cpuSeconds = 0;
};

// Runs the command with its output thrown away. The price host's address and the scratch folders are
// set where this process reads them, not in its environment, so the child is handed them explicitly;
// the environment is built before the fork, since the fake store's threads may hold the allocator.
ChildRun runDeals()
{
    korvane::test::ChildEnvironment environment;
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execle(KORVANE_EXECUTABLE, KORVANE_EXECUTABLE, "deals", "--json", "-c", "us", static_cast<char*>(nullptr),
                 environment.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss * 1024L,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

void BM_DealsCommandProcess(benchmark::State& state)
{
    korvane::test::TempXdg xdg;
    korvane::test::FakeStore store;
    // Compressed once here, so the fake host only sends bytes, as a real one serving a stored file does.
    FakeReply reply = FakeReply::json(korvane::test::gzipped(changesDocument(), korvane::test::GzipLevel::fastest));
    reply.headers.emplace_back("Content-Encoding", "gzip");
    store.answer("/file/halvercot-prices/v1/changes-us.json.gz", std::move(reply));
    korvane::test::ScopedEnv prices("KORVANE_PRICE_DATA_URL", store.baseUrl());
    long peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        const ChildRun run = runDeals();
        if (run.code != 0) {
            state.SkipWithError("the deals command failed");
            break;
        }
        peak = std::max(peak, run.peakBytes);
        cpu += run.cpuSeconds;
    }
    // The command's own CPU time tells its cost apart from a busy machine's waits.
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["command_cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_DealsCommandProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
