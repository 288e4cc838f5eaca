#include "models/InAppPurchase.h"

namespace korvane {

std::string InAppPurchase::historyKey() const
{
    if (productId && !productId->empty())
        return *productId;
    return name + "|" + recurringPeriod.value_or("");
}

} // namespace korvane
