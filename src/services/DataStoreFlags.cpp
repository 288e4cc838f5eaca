#include "models/CachedApp.h"
#include "services/DataStore.h"

#include <unordered_set>

namespace korvane {

void DataStore::recordFlags(const std::map<std::int64_t, AppFlags>& flags, const std::string& country)
{
    if (flags.empty()) {
        return;
    }
    serialWrite([&] {
        const Date now = m_now();
        std::vector<std::int64_t> ids;
        for (const auto& [trackId, value] : flags) {
            ids.push_back(trackId);
        }
        auto rows = fetchForApps<CachedApp>(ids, country);
        // A second row of one app must not record the same position twice: fetches see saved rows only.
        std::unordered_set<std::int64_t> ranked;
        for (CachedApp& row : rows) {
            auto found = flags.find(row.trackId);
            if (found == flags.end()) {
                continue;
            }
            row.apply(found->second, now);
            m_context->update(row);
            if (found->second.chartPosition && ranked.insert(row.trackId).second) {
                insertRankPointIfChanged(*found->second.chartPosition, row.trackId, country, now);
            }
        }
        m_context->save();
    });
}

std::map<std::int64_t, AppFlags> DataStore::cachedFlags(const std::vector<std::int64_t>& trackIds,
                                                        const std::string& country, Date cutoff)
{
    if (trackIds.empty()) {
        return {};
    }
    return serial([&] {
        const Date now = m_now();
        std::map<std::int64_t, AppFlags> result;
        for (const CachedApp& row : fetchForApps<CachedApp>(trackIds, country)) {
            // Flags stamped ahead of the clock are due now, rather than fresh until a day after the
            // stamp: the catalog is asked, and its answer is stamped now.
            const auto stamp = row.ratingsUpdatedAt;
            if (stamp && *stamp >= cutoff && *stamp <= now && row.hasCompleteFlags()) {
                result.insert_or_assign(row.trackId, row.flags());
            }
        }
        return result;
    });
}

} // namespace korvane
