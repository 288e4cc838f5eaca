#pragma once

#include "models/InAppPurchase.h"

#include <string_view>
#include <vector>

namespace korvane {

struct ITunesApp;

/// How an app makes money.
enum class MonetizationModel
{
    paidOnce,
    free,
    oneTimeOnly,
    extrasOnly,
    subscriptionPresent,
    hasPurchases,
    subscriptionOnly,
    subscriptionOrOneTime,
    unknown,
};

/// The verdict from the record's price and the catalog's purchase flags; an absent flag is not false.
MonetizationModel monetizationModel(const ITunesApp& app);

/// The verdict from the kinds of the app's purchases. `isFree` is true when the app's price is absent
/// or exactly 0; `appName` is its track name.
MonetizationModel monetizationModel(const std::vector<InAppPurchase>& purchases, bool isFree, std::string_view appName);

} // namespace korvane
