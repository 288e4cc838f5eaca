#pragma once

#include "models/InAppPurchase.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace korvane {

/// One in-app purchase in command output.
struct CLIPurchase
{
    std::string name;
    std::optional<double> price;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> currency;
    bool subscription = false;
    /// "per month" and the like; the raw period text when it does not read.
    std::optional<std::string> period;
    /// Whole cents; only for a subscription with a price and a period of some length.
    std::optional<double> pricePerYear;

    explicit CLIPurchase(const InAppPurchase& purchase);

    nlohmann::json toJson() const;

    /// price × 365.25 ÷ the period's days, rounded to cents; nothing without a price or a readable
    /// period of positive length.
    static std::optional<double> yearlyPrice(std::optional<double> price, const std::optional<std::string>& period);
};

} // namespace korvane
