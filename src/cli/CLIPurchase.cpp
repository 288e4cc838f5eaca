#include "cli/CLIPurchase.h"

#include "cli/CLIJson.h"

#include <cmath>

namespace korvane {

CLIPurchase::CLIPurchase(const InAppPurchase& purchase)
    : name(purchase.name)
    , price(purchase.price)
    , formattedPrice(purchase.priceFormatted)
    , currency(purchase.currencyCode)
    , subscription(purchase.isSubscription)
{
    if (purchase.recurringPeriod) {
        const auto parsed = InAppPurchase::parsePeriod(*purchase.recurringPeriod);
        period = parsed ? InAppPurchase::periodDescription(*parsed) : *purchase.recurringPeriod;
    }
    if (const auto yearly = purchase.yearlyPrice()) {
        pricePerYear = std::round(*yearly * 100) / 100;
    }
}

nlohmann::json CLIPurchase::toJson() const
{
    nlohmann::json object = {{"name", name}, {"subscription", subscription}};
    CLICommands::setIfPresent(object, "price", price);
    CLICommands::setIfPresent(object, "formattedPrice", formattedPrice);
    CLICommands::setIfPresent(object, "currency", currency);
    CLICommands::setIfPresent(object, "period", period);
    CLICommands::setIfPresent(object, "pricePerYear", pricePerYear);
    return object;
}

} // namespace korvane
