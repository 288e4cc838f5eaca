#pragma once

#include "models/Date.h"
#include "models/PersistedModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One chart position of an app in one storefront, as the catalog gave it.
struct RankPoint
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    std::string chart;
    std::optional<std::string> genreName;
    std::int64_t position = 0;
    Date date;

    RankPoint() = default;
    RankPoint(std::int64_t trackId, std::string country, std::string chart, std::optional<std::string> genreName,
              std::int64_t position, Date date);

    bool operator==(const RankPoint& other) const { return id == other.id; }

    static const ModelSchema<RankPoint>& schema();
};

} // namespace korvane
