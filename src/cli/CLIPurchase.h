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
    /// A subscription's price over a year, rounded to cents.
    std::optional<double> pricePerYear;

    explicit CLIPurchase(const InAppPurchase& purchase);

    nlohmann::json toJson() const;
};

} // namespace korvane
