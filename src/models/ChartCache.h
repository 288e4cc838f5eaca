#pragma once

#include "models/Date.h"
#include "models/PersistedModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The latest ranking the chart page saved for one chart, and the one of the last earlier day.
struct ChartCache
{
    RecordId id = RecordId::temporary();
    /// Unique: the store holds at most one cache per chart key.
    std::string key;
    std::vector<std::int64_t> trackIds;
    Date updatedAt;
    std::vector<std::int64_t> previousTrackIds;
    std::optional<Date> previousUpdatedAt;

    ChartCache() = default;
    ChartCache(std::string key, std::vector<std::int64_t> trackIds, Date updatedAt);

    bool operator==(const ChartCache& other) const { return id == other.id; }

    static const ModelSchema<ChartCache>& schema();
};

} // namespace korvane
