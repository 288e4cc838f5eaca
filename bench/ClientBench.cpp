// The search client's own cost per request under load: lookups of 100 ids against the loopback fake
// store, with the request window turned off so that only the client and the network are timed.

#include "models/SearchResponse.h"
#include "platform/HttpClient.h"
#include "services/ITunesClient.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace {

using namespace korvane;

constexpr int kRequests = 200;
constexpr int kIdsPerRequest = 100;

// A lookup reply of 100 full records: the recorded records (3.5 to 12 KB each) in turn when they are on
// this machine, else a synthetic record of about 4 KB.
std::vector<nlohmann::json> sampleRecords()
{
    std::vector<nlohmann::json> records;
    for (const char* name : {"search-ios-us.json", "lookup-mac-us.json"}) {
        if (const auto recorded = test::readRealFixture(name)) {
            const auto reply = nlohmann::json::parse(*recorded);
            for (const auto& record : reply.at("results")) {
                records.push_back(record);
            }
        }
    }
    if (records.empty()) {
        records.push_back({{"trackId", 1},
                           {"trackName", "Sketch Pad"},
                           {"kind", "software"},
                           {"price", 4.99},
                           {"formattedPrice", "$4.99"},
                           {"currency", "USD"},
                           {"description", std::string(3000, 'x')},
                           {"screenshotUrls", std::vector<std::string>(5, "https://is1-ssl.mzstatic.com/image/a.jpg")},
                           {"releaseDate", "2020-01-01T08:00:00Z"},
                           {"averageUserRating", 4.5},
                           {"userRatingCount", 1200}});
    }
    return records;
}

std::string lookupReply()
{
    const auto records = sampleRecords();
    nlohmann::json results = nlohmann::json::array();
    for (int i = 0; i < kIdsPerRequest; ++i) {
        auto record = records[static_cast<std::size_t>(i) % records.size()];
        record["trackId"] = 1000 + i;
        results.push_back(std::move(record));
    }
    return nlohmann::json{{"resultCount", kIdsPerRequest}, {"results", results}}.dump();
}

std::vector<std::int64_t> ids()
{
    std::vector<std::int64_t> list;
    for (int i = 0; i < kIdsPerRequest; ++i) {
        list.push_back(1000 + i);
    }
    return list;
}

void lookupsAgainstFakeStore(benchmark::State& state)
{
    test::FakeStore store;
    const std::string reply = lookupReply();
    store.answer("/lookup", test::FakeReply::json(reply));
    StoreHosts hosts;
    hosts.searchBase = store.baseUrl();
    ITunesClient::Options options;
    options.limitRequests = false;
    ITunesClient client(hosts, options);
    const auto chunk = ids();

    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            auto apps = client.lookup(chunk, "us");
            benchmark::DoNotOptimize(apps);
        }
    }
    state.counters["requests"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRequests);
    state.counters["per_request"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRequests,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}

BENCHMARK(lookupsAgainstFakeStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same replies fetched without the client: what the fake store and the network cost on their own.
void rawGetsFromFakeStore(benchmark::State& state)
{
    test::FakeStore store;
    store.answer("/lookup", test::FakeReply::json(lookupReply()));
    HttpClient http;
    const std::string url = store.url("/lookup?id=1&country=us");
    for (auto _ : state) {
        auto response = http.get(url);
        benchmark::DoNotOptimize(response);
    }
}

BENCHMARK(rawGetsFromFakeStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoding share of one request.
void decodeLookupReply(benchmark::State& state)
{
    const std::string reply = lookupReply();
    for (auto _ : state) {
        auto decoded = decodeSearchResponse(reply);
        benchmark::DoNotOptimize(decoded);
    }
}

BENCHMARK(decodeLookupReply)->Unit(benchmark::kMicrosecond);

// The JSON parse alone, without turning elements into records: nlohmann, which reads the system's own
// JSON, and simdjson, which reads the store's replies.
void parseLookupReply(benchmark::State& state)
{
    const std::string reply = lookupReply();
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(reply);
        benchmark::DoNotOptimize(parsed);
    }
}

BENCHMARK(parseLookupReply)->Unit(benchmark::kMicrosecond);

void parseLookupReplyWithSimdjson(benchmark::State& state)
{
    const std::string reply = lookupReply();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element parsed;
        const auto error = parser.parse(reply).get(parsed);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(parsed);
    }
}

BENCHMARK(parseLookupReplyWithSimdjson)->Unit(benchmark::kMicrosecond);

} // namespace
