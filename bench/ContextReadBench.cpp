// Reading a storefront's 20,000 cached apps through a context, outside and inside a write unit,
// against a plain prepared statement that decodes the same rows; and what each leaves on the heap
// once its records are gone.
#include "StoreFilling.h"
#include "models/CachedApp.h"
#include "platform/RecordCoding.h"
#include "platform/Store.h"
#include "platform/WriteUnit.h"
#include "services/DataStoreQueries.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <malloc.h>
#include <optional>
#include <unistd.h>

namespace korvane::bench {
namespace {

constexpr std::int64_t kCachedApps = 20'000;

/// One store of the cached apps, filled on first use and kept for every run of the process.
class CachedAppStore
{
public:
    static CachedAppStore& shared()
    {
        static CachedAppStore instance;
        return instance;
    }

    ~CachedAppStore()
    {
        m_store.reset();
        std::filesystem::remove_all(m_folder);
    }

    Store& store() { return *m_store; }

private:
    CachedAppStore()
        : m_folder(std::filesystem::temp_directory_path() / ("korvane-bench-reads-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(m_folder);
        m_store.emplace(Store::open(m_folder / "default.store"));
        ModelContext& context = m_store->mainContext();
        addPriceHistory(context, 500'000'000, kCachedApps, 0);
        context.save();
    }

    std::filesystem::path m_folder;
    std::optional<Store> m_store;
};

double heapInUseMb()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

/// Runs `read` (which returns the records) once per iteration, and reports the heap that stays in
/// use after the records are dropped.
template <class Read>
void measureRead(benchmark::State& state, Read read)
{
    double kept = 0;
    for (auto _ : state) {
        const double before = heapInUseMb();
        {
            auto records = read();
            benchmark::DoNotOptimize(records.data());
            if (static_cast<std::int64_t>(records.size()) != kCachedApps) {
                state.SkipWithError("the store did not hold the cached apps");
                return;
            }
        }
        kept = heapInUseMb() - before;
    }
    state.counters["heapKeptMB"] = kept;
    state.SetItemsProcessed(state.iterations() * kCachedApps);
}

void BM_ReadCachedAppsPlainPrepared(benchmark::State& state)
{
    Store& store = CachedAppStore::shared().store();
    auto context = store.newContext();
    const EntityInfo& entity = CachedApp::schema().info();
    std::string sql = "SELECT Z_PK";
    for (const AttributeInfo& attribute : entity.attributes) {
        sql += ", " + attribute.column;
    }
    sql += " FROM " + entity.table + " WHERE ZCOUNTRY = ? ORDER BY Z_PK ASC";
    measureRead(state, [&] {
        SqliteStatement statement = context->connection().prepare(sql);
        statement.bind(1, std::string_view("us"));
        std::vector<CachedApp> records;
        while (statement.step()) {
            records.push_back(RecordCoding::readRecord<CachedApp>(statement));
        }
        return records;
    });
}

void BM_ReadCachedAppsThroughContext(benchmark::State& state)
{
    auto context = CachedAppStore::shared().store().newContext();
    measureRead(state, [&] { return context->fetch<CachedApp>(Queries::ofCountry("us")); });
}

void BM_ReadCachedAppsInAWriteUnit(benchmark::State& state)
{
    auto context = CachedAppStore::shared().store().newContext();
    measureRead(state, [&] {
        WriteUnit unit(*context);
        auto records = context->fetch<CachedApp>(Queries::ofCountry("us"));
        unit.commit();
        return records;
    });
}

BENCHMARK(BM_ReadCachedAppsPlainPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCachedAppsThroughContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCachedAppsInAWriteUnit)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane::bench
