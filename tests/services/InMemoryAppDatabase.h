/*
 * Stands in for the app's database in tests. Chart snapshots live in a plain vector that follows
 * the rules of one per chart and day and of pruning old days, while recorded apps and prune
 * cutoffs pile up for a test to inspect. The calls that touch these containers share one mutex,
 * but the public fields are open, so a test should read or set them only while no such call runs.
 * Settling, cached flags and flag recording do nothing.
 */
#pragma once

#include "platform/StoreError.h"
#include "services/AppDatabase.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace korvane::test {

/// The local database's operations over plain containers, recording every call.
class InMemoryAppDatabase final : public AppDatabase
{
public:
    struct Snapshot
    {
        std::string chartKey;
        Platform platform = Platform::mac;
        ChartType chart = ChartType::topFree;
        std::string country;
        std::int64_t genreId = 0;
        Date day;
        std::vector<std::int64_t> trackIds;
    };

    explicit InMemoryAppDatabase(std::function<Date()> now = [] { return Date::now(); })
        : m_now(std::move(now))
    {}

    void recordApps(const std::vector<ITunesApp>& apps, const std::string& country) override
    {
        const std::lock_guard lock(m_mutex);
        // Throws before anything is added, so a failed call leaves recordedApps as it was.
        throwFailure();
        recordedApps.emplace_back(apps, country);
    }

    bool hasChartSnapshot(const std::string& chartKey, Date day) override
    {
        const std::lock_guard lock(m_mutex);
        for (const auto& snapshot : snapshots) {
            if (snapshot.chartKey == chartKey && snapshot.day == day) {
                return true;
            }
        }
        return false;
    }

    /// Snapshots dated ahead of the clock are the real store's concern.
    void settleChartSnapshotsAhead(const std::string&) override {}

    std::optional<Date> newestChartSnapshotDay(Date before) override
    {
        const std::lock_guard lock(m_mutex);
        std::optional<Date> newest;
        for (const auto& snapshot : snapshots) {
            // The bound is strict and the chart key plays no part: with days 3 and 5 stored for
            // different charts, asking before 5 gives 3.
            if (snapshot.day < before && (!newest || snapshot.day > *newest)) {
                newest = snapshot.day;
            }
        }
        return newest;
    }

    void recordChartSnapshot(const std::string& chartKey, Platform platform, ChartType chart,
                             const std::string& country, std::int64_t genreId,
                             const std::vector<std::int64_t>& trackIds) override
    {
        {
            const std::lock_guard lock(m_mutex);
            const Date day = startOfLocalDay(m_now());
            // Replaces the chart's snapshot of the same local day, so there is at most one per
            // chart and day; pruning relies on this when it counts snapshots as days.
            std::erase_if(snapshots, [&](const Snapshot& s) { return s.chartKey == chartKey && s.day == day; });
            snapshots.push_back({chartKey, platform, chart, country, genreId, day, trackIds});
        }
        // The inner block has released the mutex by now, so the callback may call this object
        // again; std::mutex is not recursive.
        if (onRecordChartSnapshot) {
            onRecordChartSnapshot();
        }
    }

    void pruneChartSnapshots(Date cutoff, std::size_t newestDaysKept) override
    {
        const std::lock_guard lock(m_mutex);
        prunes.push_back(cutoff);
        // With days 1, 2 and 3 all before the cutoff and two days kept, the counts are 2, 1 and 0,
        // so only day 1 goes.
        const auto newerDays = [&](const Snapshot& old) {
            return static_cast<std::size_t>(std::count_if(snapshots.begin(), snapshots.end(), [&](const Snapshot& s) {
                return s.chartKey == old.chartKey && s.day > old.day;
            }));
        };
        std::vector<Snapshot> kept;
        // Survivors go to a second vector because newerDays still counts over the full list.
        for (const auto& snapshot : snapshots) {
            if (snapshot.day >= cutoff || newerDays(snapshot) < newestDaysKept) {
                kept.push_back(snapshot);
            }
        }
        snapshots = std::move(kept);
    }

    std::map<std::int64_t, AppFlags> cachedFlags(const std::vector<std::int64_t>&, const std::string&, Date) override
    {
        return {};
    }

    void recordFlags(const std::map<std::int64_t, AppFlags>&, const std::string&) override {}

    /// While set, recordApps throws a StoreError with this reason, as a library that cannot be read would.
    std::optional<std::string> failure;
    std::vector<std::pair<std::vector<ITunesApp>, std::string>> recordedApps;
    std::vector<Snapshot> snapshots;
    std::vector<Date> prunes;
    /// Runs after each snapshot is written, outside the lock.
    std::function<void()> onRecordChartSnapshot;

private:
    void throwFailure() const
    {
        if (failure) {
            throw StoreError("Could not read the store: " + *failure, *failure);
        }
    }

    std::function<Date()> m_now;
    std::mutex m_mutex;
};

} // namespace korvane::test
