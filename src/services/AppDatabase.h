#pragma once

#include "models/AppFlags.h"
#include "models/ChartType.h"
#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// What the store clients ask of the local database. `DataStore` is the one real implementation;
/// tests give an in-memory one. Every operation is serialised by the implementation; one that fails
/// throws StoreError with its reason (a failed read is never an empty answer) and leaves nothing of
/// a change written.
class AppDatabase
{
public:
    virtual ~AppDatabase() = default;

    /// Records the fetched apps of a storefront: their cached records and their current prices.
    virtual void recordApps(const std::vector<ITunesApp>& apps, const std::string& country) = 0;

    /// Whether a chart snapshot with exactly this key and day exists, taken on that day and not
    /// stamped ahead of the clock.
    virtual bool hasChartSnapshot(const std::string& chartKey, Date day) = 0;

    /// Snapshots of the key dated after today keep their day and read as taken now, so that on their
    /// own day they count as taken before it and that day is recorded again. None becomes today's.
    virtual void settleChartSnapshotsAhead(const std::string& chartKey) = 0;

    /// The latest day of any snapshot before the given one.
    virtual std::optional<Date> newestChartSnapshotDay(Date before) = 0;

    /// Inserts or updates today's snapshot of a chart (the first 50 ids).
    virtual void recordChartSnapshot(const std::string& chartKey, Platform platform, ChartType chart,
                                     const std::string& country, std::int64_t genreId,
                                     const std::vector<std::int64_t>& trackIds) = 0;

    /// Deletes every chart snapshot whose day is earlier than the cut-off, but for the newest days of
    /// each chart.
    virtual void pruneChartSnapshots(Date cutoff, std::size_t newestDaysKept) = 0;

    /// The stored, complete flags of cached apps of a storefront, fresher than the cut-off; flags
    /// stamped ahead of the clock are none of them.
    virtual std::map<std::int64_t, AppFlags> cachedFlags(const std::vector<std::int64_t>& trackIds,
                                                         const std::string& country, Date cutoff) = 0;

    /// Writes fresh flags onto the cached apps of a storefront (and a rank point for a chart position).
    virtual void recordFlags(const std::map<std::int64_t, AppFlags>& flags, const std::string& country) = 0;
};

} // namespace korvane
