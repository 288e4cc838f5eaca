// What the My Apps page does on each keystroke in its search field over a library of 2,000 owned
// apps: filter, sort and group them with the counts and developer names the bar shows, alone and
// through the page (model rows, filter bar, a repaint of the list).

#include "BenchApplication.h"
#include "models/Environment.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "support/FakeStore.h"
#include "support/PageHarness.h"
#include "views/myapps/MyAppsListing.h"
#include "views/myapps/MyAppsPage.h"

#include <QCoreApplication>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace korvane {
namespace {

// Measures typing at two levels over the same generated library. Both benchmarks take one entry of
// kKeystrokes per iteration and wrap round after the twelfth, so a reported time is a mean over
// search texts of different lengths. The first calls the MyAppsListing functions directly on a
// vector; the second drives a shown MyAppsPage whose rows were saved to a store file and loaded
// back. That page sits in a fixture built on first use and shared by the runs, so each run sets
// its own grouping before its loop.
constexpr int kOwnedCount = 2'000;
const Date kNow = Date::fromUnixTime(1'710'072'000);
const char* const kGenres[] = {"Productivity", "Utilities", "Graphics & Design", "Developer Tools", "Music", "Games"};
// What a user types, one keystroke after another, then deletes again.
const QStringList kKeystrokes = {"a", "ap", "app", "app ", "app 1", "app 12", "app 1", "app ", "app", "ap", "a", ""};

// The values depend only on the index and kNow, so the vector and the stored library hold the same
// records on each run.
std::vector<OwnedApp> makeOwned()
{
    std::vector<OwnedApp> apps(kOwnedCount);
    for (int i = 0; i < kOwnedCount; ++i) {
        OwnedApp& app = apps[static_cast<std::size_t>(i)];
        app.trackId = 5000 + i;
        app.country = i % 5 == 0 ? "gb" : "us";
        // The first match wins: record 77 divides by both 7 and 11 and becomes iphone.
        app.platformRaw = i % 7 == 0 ? "iphone" : i % 11 == 0 ? "ipad" : "mac";
        app.name = "App " + std::to_string(i);
        // Multiples of 13, 0 included, get no seller name here, though their bundleId still
        // carries a maker number: record 130 has com.maker10.app130 but no "Maker 10".
        if (i % 13 != 0) {
            app.sellerName = "Maker " + std::to_string(i % 120);
        }
        app.bundleId = "com.maker" + std::to_string(i % 120) + ".app" + std::to_string(i);
        app.sourceRaw = i % 3 == 0 ? "manual" : "scanned";
        app.addedAt = kNow.addingSeconds(-600.0 * i);
        // The same test as for sourceRaw, so only scanned records get installed fields.
        if (i % 3 != 0) {
            app.installedPath = "/Applications/App " + std::to_string(i) + ".app";
            // Taken modulo 9 here and modulo 10 for storeVersion, so the two agree, lag or lead:
            // record 1 has 1.1 in both, record 19 has 1.1 against 1.9 in the store, record 10 has
            // 1.1 against 1.0.
            app.installedVersion = "1." + std::to_string(i % 9);
            // Widened before the product, which reaches 5,997,000,000 for record 1999 and would
            // overflow a 32-bit int.
            app.installedSizeBytes = static_cast<std::int64_t>(i) * 3'000'000;
            app.lastScannedAt = kNow.addingSeconds(-60.0 * i);
        }
        app.storeVersion = "1." + std::to_string(i % 10);
        app.priceWhenAdded = i % 4 == 0 ? 0.0 : 2.99;
        if (i % 17 != 0) {
            app.primaryGenreName = kGenres[i % 6];
        }
    }
    return apps;
}

void BM_MyAppsListingKeystroke(benchmark::State& state)
{
    const auto owned = makeOwned();
    const auto grouping = static_cast<OwnedGrouping>(state.range(0));
    const auto sort = static_cast<OwnedSort>(state.range(1));
    std::size_t keystroke = 0;
    for (auto _ : state) {
        const QString search = kKeystrokes[static_cast<qsizetype>(keystroke++ % kKeystrokes.size())];
        auto visible = MyAppsListing::visibleApps(owned, OwnedFilters(), search, sort);
        auto rows = MyAppsListing::rows(visible, grouping);
        // Takes the whole library, as updatableCount() does below, so the input of these two stays
        // at 2,000 records however far the search narrows the rows.
        auto developers = MyAppsListing::developers(owned);
        auto count = MyAppsListing::countText(visible.size(), owned.size());
        auto banner = MyAppsListing::updatableCount(owned);
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(developers);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(banner);
    }
    state.counters["owned"] = kOwnedCount;
}

BENCHMARK(BM_MyAppsListingKeystroke)
    ->ArgNames({"grouping", "sort"})
    ->Args({static_cast<int>(OwnedGrouping::none), static_cast<int>(OwnedSort::name)})
    ->Args({static_cast<int>(OwnedGrouping::category), static_cast<int>(OwnedSort::name)})
    ->Args({static_cast<int>(OwnedGrouping::developer), static_cast<int>(OwnedSort::developer)})
    ->Args({static_cast<int>(OwnedGrouping::platform), static_cast<int>(OwnedSort::largestFirst)})
    ->Unit(benchmark::kMillisecond);

struct MyAppsFixture
{
    QTemporaryDir folder;
    std::unique_ptr<test::FakeStore> web;
    std::unique_ptr<test::PageHarness> app;
    std::unique_ptr<MyAppsPage> page;

    static MyAppsFixture& get()
    {
        // Kept to the end of the process like the application it needs.
        static MyAppsFixture* fixture = [] {
            benchApplication();
            auto* made = new MyAppsFixture;
            // The update check of the page's showing asks the fake store, which knows no app.
            made->web = std::make_unique<test::FakeStore>();
            // Set before the harness and the page are built, so the address is in place before
            // either could look it up.
            Environment::overrideValue("KORVANE_SEARCH_URL", made->web->baseUrl());
            const auto root = std::filesystem::path(made->folder.path().toStdString());
            {
                // The enclosing block destroys this Store once the records are saved, before the
                // harness is given the same path.
                const Store store = Store::open(root / "bench.store");
                for (OwnedApp& app : makeOwned()) {
                    store.mainContext().insert(app);
                }
                store.mainContext().save();
            }
            made->app = std::make_unique<test::PageHarness>(root / "bench.store", root / "defaults.json");
            made->page = std::make_unique<MyAppsPage>(*made->app->context);
            made->page->resize(1100, 800);
            made->page->show();
            // The rows reach the page through the event loop; waiting for all of them keeps
            // loading out of the timed iterations.
            while (made->page->ownedApps().size() < kOwnedCount) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            return made;
        }();
        return *fixture;
    }
};

void BM_MyAppsPageKeystroke(benchmark::State& state)
{
    MyAppsFixture& fixture = MyAppsFixture::get();
    MyAppsPage& page = *fixture.page;
    const auto grouping = static_cast<OwnedGrouping>(state.range(0));
    // The page is shared, so the grouping of the run before would otherwise still be set.
    fixture.app->defaults->set(SettingsKeys::myAppsGrouping.key, std::string(rawValue(grouping)));
    std::size_t keystroke = 0;
    for (auto _ : state) {
        page.setSearch(kKeystrokes[static_cast<qsizetype>(keystroke++ % kKeystrokes.size())]);
        // repaint() paints at once, where update() would only queue the paint and leave its cost
        // outside the iteration.
        page.list().viewport()->repaint();
    }
    state.counters["owned"] = kOwnedCount;
}

BENCHMARK(BM_MyAppsPageKeystroke)
    ->ArgName("grouping")
    ->Arg(static_cast<int>(OwnedGrouping::none))
    ->Arg(static_cast<int>(OwnedGrouping::developer))
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
