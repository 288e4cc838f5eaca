#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct RawInAppPurchase;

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

    /// A billing period read from its ISO 8601 text; the time part is not read.
    struct Period
    {
        std::int64_t years = 0;
        std::int64_t months = 0;
        std::int64_t weeks = 0;
        std::int64_t days = 0;

        /// The length in days, a month counted as 30.44 days and a year as 365.25.
        double totalDays() const;

        bool operator==(const Period&) const = default;
    };

    /// name|period|formatted price: lists of purchases are identified and de-duplicated by it.
    std::string id() const;

    /// The catalog's purchases in order, those without a name left out, the first of each identity kept.
    static std::vector<InAppPurchase> purchases(const std::vector<RawInAppPurchase>& raw);

    /// "P1M" and the like; nothing for any other text or a period of no length.
    static std::optional<Period> parsePeriod(const std::string& text);

    /// "per month", "every 3 months", "every 37 days".
    static std::string periodDescription(const Period& period);

    /// How the purchase is billed: the period in words ("per month"), or the period text as the catalog
    /// gave it when it cannot be read; nothing for a purchase without a period.
    std::optional<std::string> billingText() const;

    /// What a subscription costs over one year.
    std::optional<double> yearlyPrice() const;

    /// The yearly price in the user's locale followed by "/year"; nothing when the period already is a year.
    std::optional<std::string> yearlyPriceText() const;
};

} // namespace korvane
