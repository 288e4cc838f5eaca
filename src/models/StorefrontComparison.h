#pragma once

#include "models/Storefront.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One app's price in one storefront.
struct StorefrontPrice
{
    Storefront storefront;
    std::optional<double> price;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> currency;
    /// False when the storefront does not sell the app, or could not be asked; the price fields are then
    /// absent.
    bool isAvailable = false;
    /// Why the storefront could not be asked (the failure's own words); absent when it answered. A row
    /// that failed says nothing about whether the storefront sells the app.
    std::optional<std::string> failure{};

    const std::string& id() const { return storefront.code; }

    bool operator==(const StorefrontPrice&) const = default;

    /// "Couldn't check" for a failed row; else "Not available", "Free", the store's own text, "—", or the
    /// amount in the user's locale.
    std::string priceText() const;
};

/// One app's prices across storefronts, and what the detail page shows of them. Prices are only
/// compared within one currency, and rows priced 0 take no part.
struct StorefrontComparison
{
    /// One row per storefront compared, in the order the comparison filled them.
    std::vector<StorefrontPrice> prices;

    bool operator==(const StorefrontComparison&) const = default;

    /// The rows whose storefront could not be asked, in their order.
    std::vector<StorefrontPrice> failedPrices() const;
    /// The rows that are available and have a price, in their order.
    std::vector<StorefrontPrice> availablePrices() const;
    /// Currency codes shared by at least two priced (non-zero) rows, sorted by code.
    std::vector<std::string> comparableCurrencies() const;
    /// The lowest non-zero price in that currency; the earlier row wins a tie.
    std::optional<StorefrontPrice> cheapest(const std::string& currency) const;
    /// The highest price in that currency; the earlier row wins a tie.
    std::optional<StorefrontPrice> mostExpensive(const std::string& currency) const;
    /// Whether the row is shown in bold: the cheapest of a comparable currency that not all rows share.
    bool isCheapest(const StorefrontPrice& row) const;
    /// "<flag> <name> is <saving> cheaper than <flag> <name>" for the first comparable currency with a saving.
    std::optional<std::string> summary() const;

private:
    std::vector<StorefrontPrice> candidates(const std::string& currency) const;
};

} // namespace korvane
