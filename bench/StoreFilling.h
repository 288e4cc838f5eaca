#pragma once

// Rows that the benchmarks put into a store before they measure, written through the persistence
// layer so that the file looks like one the application wrote.

#include "models/Date.h"
#include "models/ITunesApp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {
class ModelContext;
}

namespace korvane::bench {

/// The day of the first price point of a filled history: 2025-01-01.
constexpr Date kHistoryStart = Date::fromUnixTime(1735689600.0);

/// A store record of the size the search service sends: long description, genres, screenshots.
ITunesApp sampleApp(std::int64_t trackId, double price);

/// `apps` cached apps of "us" from `firstTrackId` on, and `points` price points spread over them,
/// one a second from kHistoryStart; not saved yet.
void addPriceHistory(ModelContext& context, std::int64_t firstTrackId, std::int64_t apps, std::int64_t points);

struct WatchlistShape
{
    std::int64_t apps = 0;
    /// The apps go to the storefronts in turn.
    std::vector<std::string> storefronts{"us"};
    int purchasesPerApp = 0;
    int pricesPerPurchase = 0;
};

/// Watched Mac apps from `firstTrackId` on, a third of them at a lowered price, with in-app purchase
/// prices as the shape asks; not saved yet.
void addWatchlist(ModelContext& context, std::int64_t firstTrackId, const WatchlistShape& shape);

} // namespace korvane::bench
