#include "models/WatchlistDrops.h"

#include <algorithm>
#include <iterator>

namespace korvane::WatchlistDrops {

bool isDropped(const WatchedApp& app)
{
    return app.priceChange() < -0.001;
}

std::vector<WatchedApp> dropped(const std::vector<WatchedApp>& watched)
{
    std::vector<WatchedApp> result;
    std::copy_if(watched.begin(), watched.end(), std::back_inserter(result), isDropped);
    return result;
}

std::vector<WatchedApp> largest(const std::vector<WatchedApp>& watched, std::size_t limit)
{
    std::vector<WatchedApp> result = dropped(watched);
    // Amounts of two currencies are never ranked against each other: each currency's drops stand
    // together, in the order of the codes.
    const auto byFall = [](const WatchedApp& a, const WatchedApp& b) {
        if (a.currency != b.currency) {
            return a.currency < b.currency;
        }
        return a.priceChange() < b.priceChange();
    };
    const std::size_t kept = std::min(limit, result.size());
    std::partial_sort(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(kept), result.end(), byFall);
    result.resize(kept);
    return result;
}

} // namespace korvane::WatchlistDrops
