#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// An app whose recorded price has fallen, built from the recorded price history.
struct Deal
{
    ITunesApp app;
    double previousPrice = 0;
    double currentPrice = 0;
    /// The currency of both prices: the recorded points', which the record's may not be.
    std::optional<std::string> currency;
    Date changedAt;

    /// What a store link or a bare id typed by the user names.
    struct AppLink
    {
        std::int64_t id = 0;
        /// The two-letter storefront of the link, when it has one.
        std::optional<std::string> storefrontCode;

        bool operator==(const AppLink&) const = default;
    };

    std::int64_t id() const { return app.trackId; }

    bool operator==(const Deal&) const = default;

    /// The drop as a whole percentage of the previous price, halves away from zero; negative for a rise,
    /// 0 when there was no previous price. Only a drop to free is 100 (`PriceChange::percent`).
    int discountPercent() const;
    /// The previous price as an amount, even when it was 0.
    std::string previousPriceText() const;
    /// The current price in the deal's currency: the record's own text where it names that same amount
    /// in that currency, since an older record may still show the price before the drop.
    std::string currentPriceText() const;
    /// Whether the name, the seller (else the developer) or the genre contains the query, ignoring case.
    bool matches(std::string_view query) const;

    /// A bare id of at least eight digits, or a store link holding "/id" and digits; nothing otherwise.
    static std::optional<AppLink> appId(std::string_view text);
};

} // namespace korvane
