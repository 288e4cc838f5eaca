#pragma once

#include "models/Date.h"

namespace korvane {

/// One recorded price of an app in one storefront, as the price history chart draws it; 0 is free.
struct PricePointData
{
    Date date;
    double price = 0;

    bool operator==(const PricePointData&) const = default;
};

} // namespace korvane
