#pragma once

#include "models/Date.h"
#include "models/PersistedModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One price of an app in one storefront, recorded by the system or taken from the published history.
struct PricePoint
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    double price = 0;
    std::optional<std::string> currency;
    Date date;
    bool isBackfill = false;

    PricePoint() = default;
    PricePoint(std::int64_t trackId, std::string country, double price, std::optional<std::string> currency, Date date,
               bool isBackfill);

    bool operator==(const PricePoint& other) const { return id == other.id; }

    static const ModelSchema<PricePoint>& schema();
};

} // namespace korvane
