#pragma once

#include "models/WatchedApp.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korvane {

/// The one test of a price drop of the watchlist and the lists built on it.
namespace WatchlistDrops {

/// The price fell since the app was added by more than 0.001.
bool isDropped(const WatchedApp& app);

/// The current price as a watchlist row shows it: beside the price at adding when it dropped, both in
/// the entry's own format so that they read alike; otherwise the store's own text.
std::string currentPriceText(const WatchedApp& app);

/// The dropped apps, in the order given.
std::vector<WatchedApp> dropped(const std::vector<WatchedApp>& watched);

/// The dropped apps, at most `limit`: the largest drop of each currency first, then the second of each,
/// and so on (within one round the larger share of the price first), so every currency's largest shows.
std::vector<WatchedApp> largest(const std::vector<WatchedApp>& watched, std::size_t limit);

} // namespace WatchlistDrops

} // namespace korvane
