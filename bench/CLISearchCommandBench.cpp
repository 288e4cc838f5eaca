// `korvane search notes --min-rating 4 --json` from process start to exit, against the fake store:
// 200 search results, then the catalog's flags in chunks of 50. And `korvane search notes` as text when
// one of four results has a 1 MB name, which its line cuts to 33 characters.
#include "support/FakeStore.h"
#include "support/ShellRun.h"
#include "support/TempXdg.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using korvane::test::FakeReply;

// Each benchmark sets up a fake store, points the search and web addresses at it through
// environment variables, and times complete runs of the executable. The search reply is one JSON
// text prepared beforehand, while flagsReply builds the catalog answer from the ids in each
// request, so it fits a chunk of whatever size. Folders, store and variables are created once
// before the timed loop and have to outlive it, since every child process depends on them.
std::string searchReply(int count)
{
    nlohmann::json results = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        results.push_back({{"trackId", 1000 + i},
                           {"trackName", "Notes " + std::to_string(i)},
                           {"kind", i % 2 ? "mac-software" : "software"},
                           {"price", (i % 5) * 0.99},
                           {"formattedPrice", i % 5 ? "$" + std::to_string(i % 5) + ".99" : "Free"},
                           {"currency", "USD"},
                           {"averageUserRating", 2.5 + (i % 5) * 0.5},
                           {"userRatingCount", 10 * i + 1},
                           {"description", std::string(800, 'x')}});
    }
    return nlohmann::json({{"resultCount", count}, {"results", results}}).dump();
}

FakeReply flagsReply(const korvane::test::RecordedRequest& request)
{
    // Without an ids item the text stays empty, the loop below does not run and the reply carries
    // an empty data array.
    std::string ids;
    for (const auto& [key, value] : request.queryItems) {
        if (key == "ids") {
            ids = value;
        }
    }
    nlohmann::json data = nlohmann::json::array();
    std::size_t start = 0;
    while (start < ids.size()) {
        // The last id has no comma after it, so find returns npos and min cuts that to the text's
        // length. For "12,345" the pieces end at 2 and 6, and start then becomes 7, past the end,
        // which stops the loop.
        const auto end = std::min(ids.find(',', start), ids.size());
        data.push_back({{"id", ids.substr(start, end - start)},
                        {"attributes",
                         {{"userRating", {{"value", 4.2}, {"ratingCount", 99}}},
                          {"platformAttributes", {{"osx", {{"hasInAppPurchases", true}}}}}}}});
        start = end + 1;
    }
    return FakeReply::json(nlohmann::json({{"data", data}}).dump());
}

std::string longNameReply()
{
    std::string name = "Caf\u00E9 Notes ";
    while (name.size() < 1024 * 1024) {
        // Each round adds 13 bytes in UTF-8: a word, a terminal colour sequence, a three-byte
        // right-to-left override and a space. The name therefore passes 1 MiB by fewer than 13
        // bytes and has control and multi-byte characters all along it.
        name += "word\x1B[31m\u202E ";
    }
    nlohmann::json results = nlohmann::json::array();
    for (int i = 0; i < 4; ++i) {
        results.push_back({{"trackId", 1000 + i},
                           {"trackName", i == 1 ? name : "Notes " + std::to_string(i)},
                           {"kind", "software"},
                           {"price", 0.99},
                           {"formattedPrice", "$0.99"},
                           {"currency", "USD"}});
    }
    return nlohmann::json({{"resultCount", 4}, {"results", results}}).dump();
}

// Runs the command to its end in the environment the bench set (the fake store's address, the
// temporary folders): false when it failed or printed nothing.
bool runs(const std::string& command)
{
    const korvane::test::ShellRun run = korvane::test::ShellRun::of(command);
    // Empty output counts as a failure too, so a command that exits with 0 but prints nothing is
    // not timed as a good run.
    return run.exitCode() == 0 && !run.out.empty();
}

void BM_SearchCommandProcess(benchmark::State& state)
{
    korvane::test::TempXdg xdg;
    korvane::test::FakeStore store;
    store.answer("/search", FakeReply::json(searchReply(200)));
    store.answerWith("/api/apps/v1/catalog/us/apps", flagsReply);
    // Declared after the store because they need its address, and so undone before the store goes
    // away.
    korvane::test::ScopedEnv search("KORVANE_SEARCH_URL", store.baseUrl());
    korvane::test::ScopedEnv web("KORVANE_WEB_URL", store.baseUrl());
    const std::string command = std::string(KORVANE_EXECUTABLE) + " search notes --min-rating 4 --json -c us";
    for (auto _ : state) {
        if (!runs(command)) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError("the search command failed");
            break;
        }
    }
}

BENCHMARK(BM_SearchCommandProcess)->Unit(benchmark::kMillisecond);

void BM_SearchCommandWithAMegabyteName(benchmark::State& state)
{
    korvane::test::TempXdg xdg;
    korvane::test::FakeStore store;
    store.answer("/search", FakeReply::json(longNameReply()));
    store.answerWith("/api/apps/v1/catalog/us/apps", flagsReply);
    korvane::test::ScopedEnv search("KORVANE_SEARCH_URL", store.baseUrl());
    korvane::test::ScopedEnv web("KORVANE_WEB_URL", store.baseUrl());
    // No --json here: the text output is where the long name has to be cut to fit its line.
    const std::string command = std::string(KORVANE_EXECUTABLE) + " search notes -c us";
    for (auto _ : state) {
        if (!runs(command)) {
            state.SkipWithError("the search command failed");
            break;
        }
    }
}

// The count is fixed at three runs instead of being left to the library's own timing.
BENCHMARK(BM_SearchCommandWithAMegabyteName)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
