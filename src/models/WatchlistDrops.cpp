#include "models/WatchlistDrops.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace korvane::WatchlistDrops {

bool isDropped(const WatchedApp& app)
{
    return !app.priceUnknown() && app.priceChange() < -0.001;
}

std::string currentPriceText(const WatchedApp& app)
{
    return isDropped(app) ? app.formatPrice(app.currentPrice) : app.currentPriceText();
}

std::vector<WatchedApp> dropped(const std::vector<WatchedApp>& watched)
{
    std::vector<WatchedApp> result;
    std::copy_if(watched.begin(), watched.end(), std::back_inserter(result), isDropped);
    return result;
}

namespace {

/// The share of the price at adding that has gone; a figure of no currency, so two currencies' drops
/// can stand side by side by it.
double fallenShare(const WatchedApp& app)
{
    return app.priceWhenAdded > 0 ? -app.priceChange() / app.priceWhenAdded : 0;
}

} // namespace

std::vector<WatchedApp> largest(const std::vector<WatchedApp>& watched, std::size_t limit)
{
    // Each currency's drops, the largest fall in money first: amounts are ranked only within a currency.
    std::map<std::optional<std::string>, std::vector<WatchedApp>> byCurrency;
    for (WatchedApp& app : dropped(watched)) {
        byCurrency[app.currency].push_back(std::move(app));
    }
    std::size_t deepest = 0;
    for (auto& [currency, drops] : byCurrency) {
        std::stable_sort(drops.begin(), drops.end(),
                         [](const WatchedApp& a, const WatchedApp& b) { return a.priceChange() < b.priceChange(); });
        deepest = std::max(deepest, drops.size());
    }
    // Then round by round: the largest of every currency, then the second of every currency, and so on,
    // so that no currency's drops hide behind another's; within a round, the larger share fallen first.
    std::vector<WatchedApp> result;
    for (std::size_t round = 0; round < deepest && result.size() < limit; ++round) {
        std::vector<WatchedApp> level;
        for (const auto& [currency, drops] : byCurrency) {
            if (round < drops.size()) {
                level.push_back(drops[round]);
            }
        }
        std::stable_sort(level.begin(), level.end(),
                         [](const WatchedApp& a, const WatchedApp& b) { return fallenShare(a) > fallenShare(b); });
        for (WatchedApp& app : level) {
            if (result.size() < limit) {
                result.push_back(std::move(app));
            }
        }
    }
    return result;
}

} // namespace korvane::WatchlistDrops
