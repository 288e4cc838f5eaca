#pragma once

#include "models/Date.h"
#include "models/InAppPurchase.h"
#include "models/PersistedModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One observed price of one in-app purchase of a watched app in one storefront.
struct PurchasePricePoint
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    /// `InAppPurchase::historyKey()` of the purchase.
    std::string key;
    std::string name;
    /// The store's ISO 8601 period of a subscription ("P1M"); absent for one-time purchases.
    std::optional<std::string> recurringPeriod;
    double price = 0;
    std::optional<std::string> currency;
    Date date;

    PurchasePricePoint() = default;
    PurchasePricePoint(std::int64_t trackId, std::string country, std::string key, std::string name,
                       std::optional<std::string> recurringPeriod, double price, std::optional<std::string> currency,
                       Date date);

    bool operator==(const PurchasePricePoint& other) const { return id == other.id; }

    static const ModelSchema<PurchasePricePoint>& schema();
};

} // namespace korvane
