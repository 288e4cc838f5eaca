/*
 * Turns a price alert event into a history record, and the record back into the words its row
 * shows. The constructor flattens the platform and the kind to raw text, the form the schema
 * lists. `title` and `detailText` both read the kind back through `kind()`, so an unknown one is
 * worded the same way in both. Prices are shown as the texts the event carried, never formatted
 * again here.
 */
#include "models/AlertRecord.h"

#include "models/RecordRules.h"

namespace korvane {

AlertRecord::AlertRecord(const PriceAlertEvent& event, std::string country_, Platform platform_,
                         std::optional<std::string> artworkUrl_, Date now)
    : trackId(event.trackId)
    , country(std::move(country_))
    , platformRaw(rawValue(platform_))
    , appName(event.name)
    , artworkUrl(std::move(artworkUrl_))
    , kindRaw(rawValue(event.kind))
    , oldPriceText(event.oldPriceText)
    , newPriceText(event.newPriceText)
    , version(event.version)
    , purchaseName(event.purchaseName)
    , date(now)
{}

PriceAlertEvent::Kind AlertRecord::kind() const
{
    // The fallback is only in what is returned: `kindRaw` keeps the text it had.
    return alertKindFromRaw(kindRaw).value_or(PriceAlertEvent::Kind::priceDrop);
}

std::optional<Url> AlertRecord::artworkURL() const
{
    return RecordRules::parsedURL(artworkUrl);
}

std::string AlertRecord::title(bool namingStorefront) const
{
    using Kind = PriceAlertEvent::Kind;
    // The storefront joins the app's name before the sentence is built, so it stays beside the
    // name wherever that falls: "Gems is cheaper in Things 3 (France)".
    const std::string name =
        namingStorefront ? appName + " (" + RecordRules::storefrontOf(country).name + ")" : appName;
    switch (kind()) {
    case Kind::priceDrop:
        return name + " dropped in price";
    case Kind::wentFree:
        return name + " became free";
    case Kind::targetReached:
        return name + " hit your target price";
    case Kind::newVersion:
        return name + " was updated";
    case Kind::purchaseDrop:
        return purchaseName.value_or("An in-app purchase") + " is cheaper in " + name;
    case Kind::purchaseRise:
        return purchaseName.value_or("An in-app purchase") + " costs more in " + name;
    }
    // With no default case above, a compiler can warn of a kind added without its own title.
    return name;
}

std::string AlertRecord::detailText() const
{
    using Kind = PriceAlertEvent::Kind;
    switch (kind()) {
    case Kind::wentFree:
        return "Was " + oldPriceText + " \u2014 now free";
    case Kind::newVersion:
        return version ? "Version " + *version : "New version available";
    // Price drops, reached targets and both purchase kinds show old and new price, as in "$9.99 →
    // $4.99". A kind added later lands here without a warning, and so needs both texts filled.
    default:
        return oldPriceText + " \u2192 " + newPriceText;
    }
}

const ModelSchema<AlertRecord>& AlertRecord::schema()
{
    using M = AlertRecord;
    // Built on the first call and shared by later ones, so the returned reference stays valid. A
    // new member needs its own entry here; `id` has none.
    static const ModelSchema<M> schema("AlertRecord",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"platformRaw", &M::platformRaw},
                                           {"appName", &M::appName},
                                           {"artworkUrl", &M::artworkUrl},
                                           {"kindRaw", &M::kindRaw},
                                           {"oldPriceText", &M::oldPriceText},
                                           {"newPriceText", &M::newPriceText},
                                           {"version", &M::version},
                                           {"purchaseName", &M::purchaseName},
                                           {"date", &M::date},
                                           {"isRead", &M::isRead},
                                       },
                                       {{"date"}});
    return schema;
}

} // namespace korvane
