/*
 * Answers flag lookups from rows a test places with put, keyed by app id and country, and logs the
 * arguments of each flag call. recordFlags goes into its log alone and does not change the rows,
 * so a later lookup still sees just what put stored. One mutex guards the rows and both logs, and
 * the two log getters return copies taken under it. The onCall hook is called after the lock is
 * released but read without it, so set it before other threads use the object.
 */
#pragma once

#include "services/AppDatabase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::test {

/// An in-memory stand-in for the local database's flag operations, recording every call. Only the
/// flag rows matter to the catalog's tests; the other operations just count.
class CatalogTestDatabase final : public AppDatabase
{
public:
    struct Row
    {
        std::optional<std::string> kind;
        AppFlags flags;
        std::optional<Date> ratingsUpdatedAt;
    };

    struct CachedFlagsCall
    {
        std::vector<std::int64_t> trackIds;
        std::string country;
        Date cutoff;
    };

    /// Runs after each call with a short description of it, e.g. to keep one log with the consumer.
    std::function<void(const std::string&)> onCall;

    void put(std::int64_t trackId, const std::string& country, Row row)
    {
        const std::lock_guard lock(m_mutex);
        // A second put for the same id and country replaces the whole row, flags and ratings date
        // included.
        m_rows[{trackId, country}] = std::move(row);
    }

    std::vector<CachedFlagsCall> cachedFlagsCalls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_cachedFlagsCalls;
    }

    std::vector<std::pair<std::map<std::int64_t, AppFlags>, std::string>> recordFlagsCalls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_recordFlagsCalls;
    }

    void recordApps(const std::vector<ITunesApp>&, const std::string&) override {}

    bool hasChartSnapshot(const std::string&, Date) override { return false; }

    void settleChartSnapshotsAhead(const std::string&) override {}

    std::optional<Date> newestChartSnapshotDay(Date) override { return std::nullopt; }

    void recordChartSnapshot(const std::string&, Platform, ChartType, const std::string&, std::int64_t,
                             const std::vector<std::int64_t>&) override
    {}

    void pruneChartSnapshots(Date, std::size_t) override {}

    std::map<std::int64_t, AppFlags> cachedFlags(const std::vector<std::int64_t>& trackIds, const std::string& country,
                                                 Date cutoff) override
    {
        std::map<std::int64_t, AppFlags> out;
        {
            const std::lock_guard lock(m_mutex);
            // Logged before the rows are looked at, so a call that finds nothing still shows, with
            // its ids in the order asked and duplicates kept.
            m_cachedFlagsCalls.push_back({trackIds, country, cutoff});
            for (const auto id : trackIds) {
                const auto found = m_rows.find({id, country});
                // A row answers when its ratings date is set and not before the cutoff, and it is
                // complete; a date equal to the cutoff still counts. An id that fails is absent
                // from the result rather than mapped to empty flags.
                if (found == m_rows.end() || !found->second.ratingsUpdatedAt ||
                    *found->second.ratingsUpdatedAt < cutoff || !isComplete(found->second)) {
                    continue;
                }
                AppFlags flags = found->second.flags;
                // Cleared on the copy, so the stored row keeps what the test put there while the
                // caller gets these three fields blank.
                flags.chartPosition.reset();
                flags.hasMacBuild.reset();
                flags.clearsRating = false;
                out[id] = flags;
            }
        }
        // Must stay outside the locked block: std::mutex is not recursive, so a hook that calls
        // cachedFlagsCalls() would otherwise lock it twice on one thread.
        notify("cached");
        return out;
    }

    void recordFlags(const std::map<std::int64_t, AppFlags>& flags, const std::string& country) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_recordFlagsCalls.emplace_back(flags, country);
        }
        std::string ids;
        for (const auto& entry : flags) {
            // The map iterates in ascending id order, so flags for 7 and 3 are told as "record
            // 3,7", and an empty map as "record " with nothing after the space.
            ids += (ids.empty() ? "" : ",") + std::to_string(entry.first);
        }
        notify("record " + ids);
    }

private:
    // An incomplete row is treated by cachedFlags like a missing one. A row without a kind skips
    // the first check, because an empty optional does not equal the string. The second check
    // applies only where hasInAppPurchases is true, so false passes without hasUnlockPurchase.
    static bool isComplete(const Row& row)
    {
        if (row.kind == "mac-software" && !row.flags.needsRosetta) {
            return false;
        }
        return !(row.flags.hasInAppPurchases == true && !row.flags.hasUnlockPurchase);
    }

    void notify(const std::string& what)
    {
        if (onCall) {
            onCall(what);
        }
    }

    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::map<std::pair<std::int64_t, std::string>, Row> m_rows;
    std::vector<CachedFlagsCall> m_cachedFlagsCalls;
    std::vector<std::pair<std::map<std::int64_t, AppFlags>, std::string>> m_recordFlagsCalls;
};

} // namespace korvane::test
