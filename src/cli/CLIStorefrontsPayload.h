#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One app's price in one storefront, that it is not sold there, or why the storefront could not be asked.
struct CLIStorefrontPrice
{
    std::string country;
    bool available = false;
    std::optional<double> price;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> currency;
    /// The reason the storefront could not be asked; its row then tells no availability.
    std::optional<std::string> error;

    nlohmann::json toJson() const;
};

/// The answer of `storefronts`.
struct CLIStorefrontsPayload
{
    std::int64_t trackId = 0;
    std::optional<std::string> name;
    std::vector<CLIStorefrontPrice> storefronts;

    nlohmann::json toJson() const;

    static std::string text(std::int64_t trackId, const std::optional<std::string>& name,
                            const std::vector<CLIStorefrontPrice>& prices);
};

} // namespace korvane
