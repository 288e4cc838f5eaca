// The library services at the sizes a large library reaches: scanning a folder of 500 bundles with
// their sizes, and exporting and importing 2,000 watched apps and 20 collections of 100 entries.
#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/WatchedApp.h"
#include "platform/Store.h"
#include "services/InstalledAppScanner.h"
#include "services/LibraryTransfer.h"
#include "support/AppRecord.h"
#include "support/BundleFixtures.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Makes an empty folder, deleting whatever an earlier use of the same path left. The process id
// keeps two running processes apart, but within one process the same name gives the same path, so
// a second call with it wipes the first caller's files.
fs::path scratchFolder(const std::string& name)
{
    const auto folder = fs::temp_directory_path() / ("korvane-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// 500 bundles, half with binary plists, each with an executable and a few resources.
const fs::path& bundleFolder()
{
    static const fs::path folder = [] {
        const auto apps = scratchFolder("apps");
        for (int i = 0; i < 500; ++i) {
            const std::string name = "App " + std::to_string(i);
            const auto bundle = test::makeBundle(apps, name + ".app",
                                                 {{"CFBundleIdentifier", "com.example.app" + std::to_string(i)},
                                                  {"CFBundleName", name},
                                                  {"CFBundleShortVersionString", "1." + std::to_string(i)}},
                                                 i % 2 ? test::PlistFormat::binary : test::PlistFormat::xml);
            // Sizes grow by 10 bytes per bundle, from 20,000 to 24,990, so the bundles don't all
            // measure alike.
            test::writeBytes(bundle / "Contents" / "MacOS" / name, 20000 + static_cast<std::size_t>(i) * 10);
            for (int r = 0; r < 8; ++r) {
                test::writeBytes(bundle / "Contents" / "Resources" / ("r" + std::to_string(r) + ".png"), 3000);
            }
        }
        return apps;
    }();
    return folder;
}

void BM_ScanFiveHundredBundlesWithSizes(benchmark::State& state)
{
    const auto& folder = bundleFolder();
    for (auto _ : state) {
        const auto apps = InstalledAppScanner::scan(folder).apps;
        const auto sizes = InstalledAppScanner::measureSizes(apps);
        if (apps.size() != 500 || sizes.size() != 500) {
            state.SkipWithError("the scan missed bundles");
        }
        benchmark::DoNotOptimize(sizes);
    }
}

BENCHMARK(BM_ScanFiveHundredBundlesWithSizes)->Unit(benchmark::kMillisecond);

// 2,000 watched apps and 20 collections of 100 entries, as an export document.
const std::string& libraryDocument()
{
    // Built once, on the first call, by filling a scratch store and exporting it, so the imports
    // below read what the exporter itself writes.
    static const std::string document = [] {
        const auto folder = scratchFolder("library");
        std::string text;
        {
            // The inner block closes the store before its folder is removed; `text` is declared
            // outside it to survive.
            Store store = Store::open(folder / "default.store");
            ModelContext& context = store.mainContext();
            const Date added = Date::fromUnixTime(1714555800);
            for (int i = 0; i < 2000; ++i) {
                // App 0 is an iPhone app in gb at price 0, app 1 a Mac app in us at 0.99. Every
                // third app is for iPhone, and prices run from 0 to 8.91.
                WatchedApp app(test::appRecord(100000 + i, "Watched/App " + std::to_string(i), 0.99 * (i % 10)),
                               i % 3 ? Platform::mac : Platform::iphone, i % 2 ? "us" : "gb", added);
                context.insert(app);
            }
            for (int c = 0; c < 20; ++c) {
                AppCollection collection("Collection " + std::to_string(c), "folder", added);
                context.insert(collection);
                for (int e = 0; e < 100; ++e) {
                    // Ids run from 200000 to 201999 (c = 3, e = 7 gives 200307), apart from the
                    // watched apps' 100000 to 101999. The commas, quotes and line breaks are
                    // characters that CSV or JSON has to quote or escape.
                    CollectionEntry entry(
                        test::appRecord(200000 + c * 100 + e, "Entry, \"" + std::to_string(e) + "\"", {}),
                        Platform::ipad, "de", e % 2 ? "note\nwith two lines" : "", added);
                    entry.collection = collection.id;
                    context.insert(entry);
                }
            }
            context.save();
            text = LibraryTransfer::exportJSON(context);
        }
        fs::remove_all(folder);
        return text;
    }();
    return document;
}

// A store in a scratch folder of its own, which is removed with the object. Two with the same name
// must not be alive at once, since creating the second would wipe the first's folder.
class LibraryStore
{
public:
    explicit LibraryStore(const std::string& name)
        : m_folder(scratchFolder(name))
    {
        m_store.emplace(Store::open(m_folder / "default.store"));
    }

    ~LibraryStore()
    {
        // Members are destroyed only after this body has run, so the store is closed by hand
        // before its files go.
        m_store.reset();
        fs::remove_all(m_folder);
    }

    ModelContext& context() { return m_store->mainContext(); }

private:
    fs::path m_folder;
    std::optional<Store> m_store;
};

void BM_ExportLibrary(benchmark::State& state)
{
    LibraryStore store("export");
    LibraryTransfer::importJSON(libraryDocument(), store.context());
    for (auto _ : state) {
        const auto json = LibraryTransfer::exportJSON(store.context());
        const auto csv = LibraryTransfer::exportCSV(store.context());
        benchmark::DoNotOptimize(json);
        benchmark::DoNotOptimize(csv);
    }
}

BENCHMARK(BM_ExportLibrary)->Unit(benchmark::kMillisecond);

void BM_ImportLibraryIntoEmptyStore(benchmark::State& state)
{
    const std::string& document = libraryDocument();
    for (auto _ : state) {
        state.PauseTiming();
        // Held in an optional so that opening and closing the store both fall in paused stretches,
        // leaving the import and its check in the timing.
        std::optional<LibraryStore> store;
        store.emplace("import");
        state.ResumeTiming();
        const auto result = LibraryTransfer::importJSON(document, store->context());
        // The document holds 2,000 watched apps and 20 times 100 collection entries, so an import
        // into an empty store should add 2,000 of each.
        if (result.watchedAdded != 2000 || result.collectedAdded != 2000) {
            state.SkipWithError("the import lost items");
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ImportLibraryIntoEmptyStore)->Unit(benchmark::kMillisecond);

void BM_ImportLibraryAlreadyPresent(benchmark::State& state)
{
    LibraryStore store("reimport");
    // This untimed import fills the store and makes sure the document is built, so the loop times
    // only imports of a library the store has already taken in.
    LibraryTransfer::importJSON(libraryDocument(), store.context());
    for (auto _ : state) {
        const auto result = LibraryTransfer::importJSON(libraryDocument(), store.context());
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK(BM_ImportLibraryAlreadyPresent)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
