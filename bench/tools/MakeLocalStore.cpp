// Writes a local database of the size agents meet in practice into $XDG_DATA_HOME/Korvane, through the
// persistence layer: 1,000 watched apps, 100,000 in-app purchase prices and 5,000 chart snapshots.
#include "StoreFilling.h"
#include "models/ChartSnapshot.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"

#include <filesystem>
#include <iostream>

namespace {

using namespace korvane;

constexpr int kSnapshots = 5000;
// Both the watched apps and the chart entries count from here, so the 50 ranked apps are also the
// first 50 watched ones.
constexpr std::int64_t kFirstTrackId = 1'000'000'000;

void addSnapshots(ModelContext& context)
{
    std::vector<std::int64_t> ranked;
    for (int r = 0; r < 50; ++r) {
        ranked.push_back(kFirstTrackId + r);
    }
    for (int s = 0; s < kSnapshots; ++s) {
        const std::string country = s % 2 == 0 ? "us" : "gb";
        // Integer division puts each "us" and "gb" pair on one day: snapshots 4 and 5 both fall on
        // day 2. The 5,000 snapshots thus cover 2,500 days in each country.
        const Date day = Date::fromReferenceTime(700000000.0 + (s / 2) * 86400.0);
        // The chart key's arguments repeat for every snapshot of a country, so the counter is what
        // keeps the keys apart.
        ChartSnapshot snapshot(chartKey(Platform::mac, ChartType::topPaid, country, 0) + "-" + std::to_string(s),
                               Platform::mac, ChartType::topPaid, country, 0, day, day, ranked);
        context.insert(snapshot);
    }
}

} // namespace

int main()
{
    const auto file = AppPaths::storeFile();
    // Checked before Store::open, so that generated rows are not added to a store that is already
    // there.
    if (std::filesystem::exists(file)) {
        std::cerr << "a store exists already at " << file << "\n";
        return 1;
    }
    Store store = Store::open();
    bench::addWatchlist(store.mainContext(), kFirstTrackId, {1000, {"us"}, 10, 10});
    addSnapshots(store.mainContext());
    store.mainContext().save();
    std::cout << file.string() << "\n";
    return 0;
}
