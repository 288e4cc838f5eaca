// The published price history of one storefront imported into an empty store, against plain
// prepared-statement inserts of the same rows into the same table, then imported a second time.
#include "BenchCommands.h"
#include "models/PriceSeed.h"
#include "platform/Gzip.h"
#include "platform/SqliteConnection.h"
#include "platform/Store.h"
#include "services/DataStore.h"
#include "support/Gzipped.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <malloc.h>
#include <stdexcept>

namespace korvane::bench {
namespace {

constexpr std::int64_t kFirstTrackId = 300'000'000;
constexpr double kFirstDay = 1735689600.0; // 2025-01-01

double priceOf(std::int64_t app, std::int64_t day)
{
    // A price that moves now and then, in cents.
    return static_cast<double>(99 + ((app * 37 + day / 9) % 60) * 50) / 100.0;
}

/// The document text: one storefront, every app with one price per day.
std::string seedDocument(std::int64_t apps, std::int64_t days)
{
    std::string json = R"({"schema":1,"generatedAt":"2026-01-01T00:00:00Z","storefronts":[{"country":"us","apps":{)";
    char buffer[64];
    for (std::int64_t app = 0; app < apps; ++app) {
        json += (app ? ",\"" : "\"") + std::to_string(kFirstTrackId + app) + R"(":{"n":"App )" + std::to_string(app) +
                R"(","s":"Maker","c":"USD","k":"software","p":[)";
        for (std::int64_t day = 0; day < days; ++day) {
            std::snprintf(buffer, sizeof buffer, R"(%s{"d":"%s","v":%.2f})", day ? "," : "",
                          utcDayText(Date::fromUnixTime(kFirstDay + static_cast<double>(day) * kSecondsPerDay)).c_str(),
                          priceOf(app, day));
            json += buffer;
        }
        json += "]}";
    }
    return json + "}}]}";
}

/// Plain prepared inserts of the seed's rows into the price table of a fresh store, in one transaction.
double rawInsertSeconds(const PriceSeed& seed, const std::filesystem::path& folder)
{
    Store store = Store::open(folder / "raw.store");
    SqliteConnection connection(store.file(), SqliteConnection::Mode::readWrite);
    connection.execute("PRAGMA synchronous = NORMAL");
    const auto start = BenchClock::now();
    connection.execute("BEGIN IMMEDIATE");
    SqliteStatement insert = connection.prepare("INSERT INTO ZPRICEPOINT (ZTRACKID, ZCOUNTRY, ZPRICE, ZCURRENCY, "
                                                "ZDATE, ZISBACKFILL) VALUES (?, ?, ?, ?, ?, 1)");
    for (const auto& storefront : seed.storefronts) {
        for (const auto& [name, entry] : storefront.apps) {
            const std::int64_t trackId = *PriceSeed::trackId(name);
            for (const auto& point : entry.p) {
                insert.bind(1, trackId);
                insert.bind(2, std::string_view(storefront.country));
                insert.bind(3, point.v);
                insert.bind(4, std::string_view(*entry.c));
                insert.bind(5, PriceSeed::dayFormatter().date(point.d)->referenceTime());
                insert.run();
            }
        }
    }
    connection.execute("COMMIT");
    return secondsSince(start);
}

} // namespace

int seedImport(int argc, char** argv)
{
    const std::int64_t apps = option(argc, argv, "--apps", 5000);
    const std::int64_t days = option(argc, argv, "--days", 365);
    ScratchFolder folder("seed-import");

    std::string compressed = test::gzipped(seedDocument(apps, days));
    std::cout << "document: " << apps << " apps x " << days << " days, " << compressed.size() / 1024 << " KB gzip\n";
    auto start = BenchClock::now();
    const PriceSeed seed = PriceSeed::decode(Gzip::inflate(compressed, 1024u * 1024u * 1024u));
    compressed.clear();
    compressed.shrink_to_fit();
    const double decodePeak = peakMemoryMb();
    std::cout << "inflate and decode: " << secondsSince(start) << " s, peak memory " << decodePeak << " MB\n";
    // Hand the decoder's freed memory back, so the import's own peak can be told apart.
    malloc_trim(0);

    Store store = Store::open(folder.path() / "default.store");
    DataStore database(store);
    const double before = currentMemoryMb();
    const bool peakReset = resetPeakMemory();
    start = BenchClock::now();
    SeedImportResult first;
    try {
        first = database.importPriceSeed(seed);
    } catch (const StoreError& failure) {
        std::cerr << "the import could not be saved: " << failure.what() << "\n";
        return 1;
    }
    const double importSeconds = secondsSince(start);
    std::cout << "first import: " << first.pointsInserted << " points, " << first.appsSeeded << " apps in "
              << importSeconds << " s, peak memory " << (peakReset ? "during the import " : "") << peakMemoryMb()
              << " MB (" << before << " MB before it, the decoded document included)\n";
    if (peakReset) {
        // The target: decoding and importing the seed together stay under 400 MB.
        std::cout << "decode and import: peak memory " << std::max(decodePeak, peakMemoryMb()) << " MB\n";
    }

    // The second import reads the storefront's cached apps, which the first one wrote: what it keeps
    // on the heap afterwards stays until the process ends or the next import.
    const double heapBefore = static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
    start = BenchClock::now();
    const auto second = database.importPriceSeed(seed);
    const double secondSeconds = secondsSince(start);
    const double heapKept = static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0) - heapBefore;
    std::cout << "second import: " << second.pointsInserted << " points in " << secondSeconds
              << " s, heap kept afterwards " << heapKept << " MB\n";

    const double rawSeconds = rawInsertSeconds(seed, folder.path());
    const double importRate = first.pointsInserted / importSeconds;
    const double rawRate = static_cast<double>(first.pointsInserted) / rawSeconds;
    std::cout << "raw prepared inserts: " << rawSeconds << " s\n";
    std::printf("seed-import: %.0f points/s, raw inserts %.0f points/s, ratio %.2f\n", importRate, rawRate,
                importRate / rawRate);
    return 0;
}

} // namespace korvane::bench
