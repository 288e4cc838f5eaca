// The search pipeline on a full page of results: decode a 200-app reply, merge the catalog's flags,
// filter with all twelve criteria set, and sort by name.

#include "models/AppFilters.h"
#include "models/ITunesApp.h"
#include "models/SearchResponse.h"
#include "models/SortOrder.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace korvane {
namespace {

// Builds one synthetic reply from a recorded one and times the work on it whole and in parts.
// makeReply() runs once, and replyOrSkip() hands its text to all four benchmarks. searchPipeline
// decodes, merges flags, filters and sorts in each iteration; decodeReply times the decoding
// alone, while filterAndSort and sortByName decode before their loops and time only what follows.
// The generated values, flagsFor(), allTwelveCriteria() and kOwned are tuned to each other, so a
// change to one can alter how many apps the filter keeps.
constexpr int kAppCount = 200;

std::optional<std::string> readRealReply(const std::string& name)
{
    std::ifstream file(std::string(KORVANE_REAL_FIXTURES_DIR) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The recorded records repeated with new ids and spread values, so that each criterion keeps some
// apps and drops others; dates are relative to now so the age criteria keep working.
std::optional<std::string> makeReply()
{
    const auto recorded = readRealReply("search-ios-us.json");
    if (!recorded) {
        return std::nullopt;
    }
    const auto source = nlohmann::json::parse(*recorded).at("results");
    const Date now = Date::now();
    const double prices[] = {0, 0.99, 2.99, 6.99, 14.99};
    nlohmann::json results = nlohmann::json::array();
    for (int i = 0; i < kAppCount; ++i) {
        auto record = source.at(static_cast<std::size_t>(i) % source.size());
        record["trackId"] = 100000 + i;
        // The numbers count down, from 200 on the first record to 1 on the last, so that copies of
        // one recorded app arrive against their numeric order.
        record["trackName"] = record["trackName"].get<std::string>() + " " + std::to_string(kAppCount - i);
        // The five prices lie on both sides of the filter: 0 is not paid and 14.99 is over the
        // 9.99 limit.
        record["price"] = prices[i % 5];
        // Runs from 2.5 to 5.0 in steps of 0.5, so every sixth record falls below the minimum of
        // 3.0.
        record["averageUserRating"] = 2.5 + (i % 6) * 0.5;
        record["userRatingCount"] = i * 37;
        record["currentVersionReleaseDate"] = formatIso8601(now.addingSeconds(-kSecondsPerDay * (i * 3)));
        record["releaseDate"] = formatIso8601(now.addingSeconds(-kSecondsPerDay * (i * 40)));
        // Written as a string, as the iTunes search reply has it. The LL matters from i % 50 = 43
        // on, where the product, 2,150,000,000, no longer fits a 32-bit int.
        record["fileSizeBytes"] = std::to_string(50'000'000LL * (i % 50));
        record["minimumOsVersion"] = i % 4 == 0 ? "17.2" : "15.0";
        results.push_back(std::move(record));
    }
    // Each inner pair starts with a string, so nlohmann builds an object from the list and not an
    // array of arrays.
    return "\n\n\n" + nlohmann::json{{"resultCount", kAppCount}, {"results", results}}.dump() + "\n";
}

// The reply, built once; nothing, with the benchmark marked skipped, without the recorded reply.
const std::string* replyOrSkip(benchmark::State& state)
{
    // A failed read is kept as well, so later benchmarks skip without trying again. The returned
    // pointer stays valid because the static is never changed.
    static const auto reply = makeReply();
    if (!reply) {
        // SkipWithError() does not leave the benchmark function, so callers must test for null and
        // return themselves.
        state.SkipWithError("search-ios-us.json not found in " KORVANE_REAL_FIXTURES_DIR);
        return nullptr;
    }
    return &*reply;
}

// Flags follow from the id alone: 100002 divides by 2, 3 and 7 but not by 5, so it has an unlock
// purchase and needs Rosetta, without in-app purchases or a subscription.
AppFlags flagsFor(std::int64_t trackId)
{
    AppFlags flags;
    flags.hasInAppPurchases = trackId % 3 != 0;
    flags.hasSubscription = trackId % 5 == 0;
    flags.hasUnlockPurchase = trackId % 2 == 0;
    flags.needsRosetta = trackId % 7 == 0;
    return flags;
}

AppFilters allTwelveCriteria()
{
    AppFilters filters;
    filters.price = PriceFilter::paid;
    filters.maxPrice = 9.99;
    filters.minRating = 3.0;
    filters.minRatingCount = 10;
    filters.updatedWithin = UpdatedFilter::twoYears;
    filters.maxSize = SizeFilter::under2GB;
    filters.genre = "Games";
    filters.purchases = PurchaseFilter::buyOutright;
    filters.runsOn = OSRequirement::atMost("17.0");
    filters.architecture = ArchitectureFilter::appleSilicon;
    filters.released = ReleasedFilter::within(240);
    // Needs the owned ids as well, which is why the callers pass kOwned to apply().
    filters.hideOwned = true;
    return filters;
}

// These are records 4, 10 and 16 of makeReply(), whose ids start at 100000.
const std::unordered_set<std::int64_t> kOwned = {100004, 100010, 100016};

// Decoded, with the catalog's flags merged in.
std::vector<ITunesApp> enrichedApps(const std::string& body)
{
    auto apps = decodeSearchResponse(body).results;
    for (auto& app : apps) {
        app.apply(flagsFor(app.trackId));
    }
    return apps;
}

void searchPipeline(benchmark::State& state)
{
    const std::string* body = replyOrSkip(state);
    if (body == nullptr) {
        return;
    }
    const AppFilters filters = allTwelveCriteria();
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto result = sortApps(SortOrder::name, filters.apply(enrichedApps(*body), kOwned));
        kept = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["apps"] = kAppCount;
    // Shows in the output how many apps got through, so a filter that drops everything is noticed.
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["replyBytes"] = static_cast<double>(body->size());
}

BENCHMARK(searchPipeline)->Unit(benchmark::kMillisecond);

void decodeReply(benchmark::State& state)
{
    const std::string* body = replyOrSkip(state);
    if (body == nullptr) {
        return;
    }
    for (auto _ : state) {
        auto reply = decodeSearchResponse(*body);
        benchmark::DoNotOptimize(reply.results.data());
    }
}

BENCHMARK(decodeReply)->Unit(benchmark::kMillisecond);

// The steps after decoding on their own, to see what the pipeline spends outside the JSON parser.
void filterAndSort(benchmark::State& state)
{
    const std::string* body = replyOrSkip(state);
    if (body == nullptr) {
        return;
    }
    // Decoded once outside the loop; the list is const, so each iteration filters the same
    // unsorted apps.
    const auto apps = enrichedApps(*body);
    const AppFilters filters = allTwelveCriteria();
    for (auto _ : state) {
        auto result = sortApps(SortOrder::name, filters.apply(apps, kOwned));
        benchmark::DoNotOptimize(result.data());
    }
}

BENCHMARK(filterAndSort)->Unit(benchmark::kMicrosecond);

void sortByName(benchmark::State& state)
{
    const std::string* body = replyOrSkip(state);
    if (body == nullptr) {
        return;
    }
    // No flags and no filter here: all 200 apps are sorted, not just those the criteria leave.
    const auto apps = decodeSearchResponse(*body).results;
    for (auto _ : state) {
        auto result = sortApps(SortOrder::name, apps);
        benchmark::DoNotOptimize(result.data());
    }
}

BENCHMARK(sortByName)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvane
