#include "cli/CLIPurchase.h"

#include "cli/CLIJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace korvane {

CLIPurchase::CLIPurchase(const InAppPurchase& purchase)
    : name(purchase.name)
    , price(purchase.price)
    , formattedPrice(purchase.priceFormatted)
    , currency(purchase.currencyCode)
    , subscription(purchase.isSubscription)
{
    period = purchase.billingText();
    if (subscription) {
        pricePerYear = yearlyPrice(price, purchase.recurringPeriod);
    }
}

std::optional<double> CLIPurchase::yearlyPrice(std::optional<double> price, const std::optional<std::string>& period)
{
    if (!price || !period || !std::isfinite(*price)) {
        return std::nullopt;
    }
    const auto parsed = InAppPurchase::parsePeriod(*period);
    if (!parsed || !(parsed->totalDays() > 0)) {
        return std::nullopt;
    }
    // std::round rounds halves away from zero.
    return std::round(365.25 / parsed->totalDays() * *price * 100.0) / 100.0;
}

nlohmann::json CLIPurchase::toJson() const
{
    nlohmann::json object = {{"name", name}, {"subscription", subscription}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "price", price);
    setIfPresent(object, "formattedPrice", formattedPrice);
    setIfPresent(object, "currency", currency);
    setIfPresent(object, "period", period);
    setIfPresent(object, "pricePerYear", pricePerYear);
    return object;
}

} // namespace korvane
