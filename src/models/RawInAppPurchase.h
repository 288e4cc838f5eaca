#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One in-app purchase as the catalog sends it, in the app details and in the purchase lists.
struct RawInAppPurchase
{
    struct Offer
    {
        std::optional<std::string> priceFormatted;
        std::optional<double> price;
        std::optional<std::string> currencyCode;
        std::optional<std::string> recurringSubscriptionPeriod;
    };

    struct Attributes
    {
        std::optional<std::string> name;
        /// The "standard" text of the "description" object.
        std::optional<std::string> description;
        std::optional<bool> isSubscription;
        std::optional<bool> isFamilyShareable;
        std::optional<std::string> offerName;
        std::optional<std::vector<Offer>> offers;
    };

    std::optional<Attributes> attributes;

    /// Reads one JSON object strictly; throws DecodingError.
    static RawInAppPurchase decode(const nlohmann::json& object);
};

} // namespace korvane
