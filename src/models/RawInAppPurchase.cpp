/*
 * Turns a catalog purchase object into a `RawInAppPurchase`, going from `decode` to the attributes
 * and from there to each offer, with absent values kept as empty optionals.
 */
#include "models/RawInAppPurchase.h"

#include "models/CatalogJson.h"

namespace korvane {

namespace {

using namespace StrictJson;

RawInAppPurchase::Offer readPurchaseOffer(const nlohmann::json& object)
{
    // The order must follow the members of `Offer`: swapping two of the text fields would still
    // compile.
    return {text(object, "priceFormatted"), optionalPrice(object, "price"), text(object, "currencyCode"),
            text(object, "recurringSubscriptionPeriod")};
}

RawInAppPurchase::Attributes readPurchaseAttributes(const nlohmann::json& object)
{
    RawInAppPurchase::Attributes attributes;
    attributes.name = text(object, "name");
    if (const auto* description = CatalogJson::optionalObject(object, "description")) {
        attributes.description = text(*description, "standard");
    }
    attributes.isSubscription = boolean(object, "isSubscription");
    attributes.isFamilyShareable = boolean(object, "isFamilyShareable");
    attributes.offerName = text(object, "offerName");
    attributes.offers = CatalogJson::optionalList(object, "offers", readPurchaseOffer);
    return attributes;
}

} // namespace

RawInAppPurchase RawInAppPurchase::decode(const nlohmann::json& object)
{
    RawInAppPurchase purchase;
    // `StrictJson::object` is qualified because the parameter `object` hides it. Without
    // "attributes" the optional stays empty, which differs from attributes whose fields are all
    // empty.
    if (const auto* attributes = CatalogJson::optionalObject(StrictJson::object(object, "purchase"), "attributes")) {
        purchase.attributes = readPurchaseAttributes(*attributes);
    }
    return purchase;
}

} // namespace korvane
