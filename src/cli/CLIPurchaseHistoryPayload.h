#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The answer of `purchase-history`: the recorded in-app purchase prices of one app, per storefront.
struct CLIPurchaseHistoryPayload
{
    /// One recorded price; the day is already text.
    struct Entry
    {
        std::optional<std::string> date;
        double price = 0;

        nlohmann::json toJson() const;
    };

    /// One purchase in one storefront, from its recorded prices.
    struct Purchase
    {
        std::string name;
        std::optional<std::string> productId;
        bool subscription = false;
        std::optional<std::string> period;
        std::optional<std::int64_t> periodDays;
        std::optional<std::string> currency;
        double price = 0;
        std::optional<std::string> since;
        std::optional<double> previousPrice;
        std::optional<double> changePercent;
        std::int64_t changes = 0;
        std::vector<Entry> history;

        nlohmann::json toJson() const;

        /// The purchase's line in the text: label, price, and the last change or since when unchanged.
        std::string textLine() const;
    };

    struct Storefront
    {
        std::string country;
        std::vector<Purchase> purchases;

        nlohmann::json toJson() const;
    };

    std::int64_t trackId = 0;
    std::string name;
    bool watched = false;
    std::vector<Storefront> storefronts;

    nlohmann::json toJson() const;

    static std::string text(const std::string& name, bool watched, const std::vector<Storefront>& storefronts);
};

} // namespace korvane
