// Inserting price points through the persistence layer against plain prepared-statement inserts
// into the same table, each as one transaction on a fresh store.
#include "models/PricePoint.h"
#include "platform/SqliteConnection.h"
#include "platform/Store.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace korvane {
namespace {

// Times two ways of writing the same generated rows. Each iteration opens a new ScratchStore,
// starts the clock only then, writes every point() and stops the clock after the save or commit,
// so creating and deleting the store stay out of the result. The layer's benchmark goes through
// the store's main context, the other through a second connection to the same file.
constexpr std::int64_t kPoints = 1'000'000;

// A fresh store in a folder of its own for each run, removed afterwards.
class ScratchStore
{
public:
    // The folder is named after the process id, so only one ScratchStore may exist at a time: a
    // second would delete the first one's files.
    ScratchStore()
        : m_folder(std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(m_folder);
        m_store.emplace(Store::open(m_folder / "default.store"));
    }

    ~ScratchStore()
    {
        // The store is closed before its folder is deleted.
        m_store.reset();
        std::filesystem::remove_all(m_folder);
    }

    Store& store() { return *m_store; }

private:
    std::filesystem::path m_folder;
    std::optional<Store> m_store;
};

// Point 5001 gets track id 1001, "us" and 1.99. The ids repeat every 5,000 points, an even number,
// so an id keeps one country and gets 200 points, each with its own date.
PricePoint point(std::int64_t i)
{
    return PricePoint(1000 + i % 5000, i % 2 ? "us" : "gb", 0.99 + static_cast<double>(i % 100), std::string("USD"),
                      Date::fromReferenceTime(700'000'000.0 + static_cast<double>(i)), false);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_InsertThroughLayer(benchmark::State& state)
{
    for (auto _ : state) {
        ScratchStore scratch;
        ModelContext& context = scratch.store().mainContext();
        auto start = Clock::now();
        for (std::int64_t i = 0; i < kPoints; ++i) {
            PricePoint record = point(i);
            context.insert(record);
        }
        context.save();
        state.SetIterationTime(secondsSince(start));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_InsertPlainPrepared(benchmark::State& state)
{
    for (auto _ : state) {
        ScratchStore scratch;
        SqliteConnection connection(scratch.store().file(), SqliteConnection::Mode::readWrite);
        // Must come before BEGIN, as SQLite does not change this setting inside a transaction.
        connection.execute("PRAGMA synchronous = NORMAL");
        auto start = Clock::now();
        connection.execute("BEGIN IMMEDIATE");
        SqliteStatement insert = connection.prepare("INSERT INTO ZPRICEPOINT (ZTRACKID, ZCOUNTRY, ZPRICE, ZCURRENCY, "
                                                    "ZDATE, ZISBACKFILL) VALUES (?, ?, ?, ?, ?, ?)");
        for (std::int64_t i = 0; i < kPoints; ++i) {
            PricePoint record = point(i);
            insert.bind(1, record.trackId);
            insert.bind(2, std::string_view(record.country));
            insert.bind(3, record.price);
            // The dereference relies on point() always setting a currency.
            insert.bind(4, std::string_view(*record.currency));
            insert.bind(5, record.date.referenceTime());
            insert.bind(6, std::int64_t{record.isBackfill ? 1 : 0});
            insert.run();
        }
        connection.execute("COMMIT");
        state.SetIterationTime(secondsSince(start));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Manual time makes the value given to SetIterationTime() the reported one.
BENCHMARK(BM_InsertThroughLayer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InsertPlainPrepared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
} // namespace korvane
