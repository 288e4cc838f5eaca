#pragma once

#include <optional>
#include <string>

namespace korvane {

/// One in-app purchase of an app as the catalog lists it.
struct InAppPurchase
{
    std::string name;
    std::optional<std::string> details;
    bool isSubscription = false;
    bool isFamilyShareable = false;
    std::optional<std::string> productId;
    std::optional<std::string> priceFormatted;
    std::optional<double> price;
    std::optional<std::string> currencyCode;
    /// The ISO 8601 period of a subscription, such as "P1M".
    std::optional<std::string> recurringPeriod;

    /// The key under which the price points of this purchase are grouped: the product id when it is
    /// present and not empty, else the name, "|" and the period.
    std::string historyKey() const;

    bool operator==(const InAppPurchase&) const = default;
};

} // namespace korvane
