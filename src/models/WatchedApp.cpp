/*
 * Keeps the record of an app watched in one storefront: it is filled from a store result, moved to
 * another storefront on request, turned back into a store result, and described in text for
 * people. Price, currency and price text are set together by the constructor and moveTo. When the
 * store's price cannot be read, the number is held as 0, the currency is left empty and the text
 * is the unknown marker. That combination is what separates an unknown price from a free app, so
 * code that changes one of the three must keep the others in step.
 */
#include "models/WatchedApp.h"

#include "models/RecordRules.h"
#include "models/StorePrice.h"
#include "models/UserLocale.h"

#include <vector>

namespace korvane {

namespace {

/// The currency an entry's price is held in: none when the price is unknown, so that the entry, like
/// one made from a library file, is compared with nothing until a check reads a price in a currency.
std::optional<std::string> currencyOf(const ITunesApp& app)
{
    return StorePrice::isUnknown(app.price, app.formattedPrice) ? std::nullopt : app.currency;
}

/// The store's text, never alone for a price that cannot be read.
std::optional<std::string> priceTextOf(const ITunesApp& app)
{
    if (StorePrice::isUnknown(app.price, app.formattedPrice)) {
        return std::string(StorePrice::kUnknownText);
    }
    return app.formattedPrice;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// priceWhenAdded must be declared before currentPrice, which copies it. Both start equal, so a new
// entry shows no price change.
WatchedApp::WatchedApp(const ITunesApp& app, Platform platform, std::string country_, Date now)
    : trackId(app.trackId)
    , country(std::move(country_))
    , platformRaw(rawValue(platform))
    , name(app.trackName)
    , sellerName(RecordRules::sellerOf(app))
    , artworkUrl(RecordRules::artworkOf(app))
    , trackViewUrl(app.trackViewUrl)
    , currency(currencyOf(app))
    , priceWhenAdded(app.price.value_or(0))
    , currentPrice(priceWhenAdded)
    , formattedPrice(priceTextOf(app))
    , lastKnownVersion(app.version)
    , addedAt(now)
{}

void WatchedApp::moveTo(const ITunesApp& found, std::string storefront, Date now)
{
    // A target set in one currency is never read in another.
    if (found.currency != currency) {
        // Must happen before `currency` is overwritten below, while it still holds the old
        // storefront's value. A target of 5 in USD is dropped on a move to a EUR storefront and
        // kept when the new one also uses USD.
        targetPrice = std::nullopt;
    }
    country = std::move(storefront);
    currentPrice = found.price.value_or(0);
    // The baseline restarts at the new storefront's price, as a difference between two storefronts
    // is not a price change.
    priceWhenAdded = currentPrice;
    formattedPrice = priceTextOf(found);
    currency = currencyOf(found);
    name = found.trackName;
    // The old storefront's link, icon and seller are not the new one's.
    sellerName = RecordRules::sellerOf(found);
    artworkUrl = RecordRules::artworkOf(found);
    trackViewUrl = found.trackViewUrl;
    lastKnownVersion = found.version;
    // The last notified price came from the old storefront and says nothing about prices in the
    // new one.
    lastNotifiedPrice = std::nullopt;
    lastCheckedAt = now;
}

std::string WatchedApp::formatPrice(double price) const
{
    // Zero is tested first, so it reads "Free" with or without a currency instead of as a zero
    // amount.
    if (price == 0) {
        return "Free";
    }
    if (currency) {
        return UserLocale::currencyText(price, *currency);
    }
    return UserLocale::decimalText(price);
}

bool WatchedApp::priceUnknown() const
{
    // Both conditions count: a missing currency alone can also belong to an entry whose price text
    // is readable. An absent text never equals the marker.
    return !currency && formattedPrice == StorePrice::kUnknownText;
}

std::string WatchedApp::currentPriceText() const
{
    // Entries made from a chart carry no store text; their price still reads in their currency.
    if (formattedPrice && !formattedPrice->empty()) {
        // For an unknown price this returns the marker text, so the 0 held in its place never
        // reaches formatPrice and reads "Free".
        return *formattedPrice;
    }
    return formatPrice(currentPrice);
}

std::optional<Url> WatchedApp::artworkURL() const
{
    return RecordRules::parsedURL(artworkUrl);
}

ITunesApp WatchedApp::asITunesApp() const
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = name;
    app.sellerName = sellerName;
    // The record keeps a seller but no separate artist, so the seller fills both fields.
    app.artistName = sellerName;
    app.kind = RecordRules::kindOf(platform());
    // An unknown price goes out as no price at all; passing on the stored 0 would make the app
    // look free.
    app.price = priceUnknown() ? std::nullopt : std::optional<double>(currentPrice);
    app.formattedPrice = formattedPrice;
    app.currency = currency;
    app.trackViewUrl = trackViewUrl;
    app.version = lastKnownVersion;
    app.artworkUrl512 = artworkUrl;
    return app;
}

const Storefront& WatchedApp::storefront() const
{
    return RecordRules::storefrontOf(country);
}

std::string WatchedApp::alertSummary() const
{
    // Phrases follow this fixed order, whatever was switched on first. With any drop and a target
    // of 4.99 USD in en_US they are "any drop" and "below $4.99".
    std::vector<std::string> phrases;
    if (alertOnAnyDrop) {
        phrases.emplace_back("any drop");
    }
    if (targetPrice) {
        phrases.push_back("below " + formatPrice(*targetPrice));
    }
    if (alertOnFree) {
        phrases.emplace_back("goes free");
    }
    if (alertOnNewVersion) {
        phrases.emplace_back("new version");
    }
    if (alertOnPurchasePrices) {
        phrases.emplace_back("in-app prices");
    }
    return phrases.empty() ? "No alerts" : RecordRules::joinSummary(phrases);
}

const ModelSchema<WatchedApp>& WatchedApp::schema()
{
    using M = WatchedApp;
    // Built once, on the first call, and shared from then on. A member added to the class is
    // unknown to the schema until it is listed here. The closing pair repeats two field names as
    // plain strings, which the compiler cannot check, so a rename has to be made in both places.
    static const ModelSchema<M> schema("WatchedApp",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"platformRaw", &M::platformRaw},
                                           {"name", &M::name},
                                           {"sellerName", &M::sellerName},
                                           {"artworkUrl", &M::artworkUrl},
                                           {"trackViewUrl", &M::trackViewUrl},
                                           {"currency", &M::currency},
                                           {"priceWhenAdded", &M::priceWhenAdded},
                                           {"currentPrice", &M::currentPrice},
                                           {"formattedPrice", &M::formattedPrice},
                                           {"lastKnownVersion", &M::lastKnownVersion},
                                           {"addedAt", &M::addedAt},
                                           {"lastCheckedAt", &M::lastCheckedAt},
                                           {"alertOnAnyDrop", &M::alertOnAnyDrop},
                                           {"alertOnFree", &M::alertOnFree},
                                           {"alertOnNewVersion", &M::alertOnNewVersion},
                                           {"alertOnPurchasePrices", &M::alertOnPurchasePrices},
                                           {"targetPrice", &M::targetPrice},
                                           {"lastNotifiedPrice", &M::lastNotifiedPrice},
                                           {"isUnavailable", &M::isUnavailable},
                                       },
                                       {{"trackId", "country"}});
    return schema;
}

} // namespace korvane
