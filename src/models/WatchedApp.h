#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/PersistedModel.h"
#include "models/Platform.h"
#include "models/Storefront.h"
#include "models/Url.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One app the user watches in one storefront, with its prices and the user's alert rules.
struct WatchedApp
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    std::string platformRaw;
    std::string name;
    std::optional<std::string> sellerName;
    std::optional<std::string> artworkUrl;
    std::optional<std::string> trackViewUrl;
    std::optional<std::string> currency;
    double priceWhenAdded = 0;
    double currentPrice = 0;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> lastKnownVersion;
    Date addedAt;
    std::optional<Date> lastCheckedAt;
    bool alertOnAnyDrop = true;
    bool alertOnFree = true;
    bool alertOnNewVersion = false;
    bool alertOnPurchasePrices = true;
    std::optional<double> targetPrice;
    std::optional<double> lastNotifiedPrice;
    bool isUnavailable = false;

    WatchedApp() = default;
    WatchedApp(const ITunesApp& app, Platform platform, std::string country, Date now = Date::now());

    /// Rewrites the entry for the app as found in another storefront: its prices, link, icon and seller
    /// there, and the drop detection starts afresh. The alert rules stay, and so does the target price
    /// while that storefront answers in the entry's currency; in another currency the target goes.
    void moveTo(const ITunesApp& found, std::string storefront, Date now = Date::now());

    /// Negative when the price fell since the entry was made.
    double priceChange() const { return currentPrice - priceWhenAdded; }

    /// A price in this entry's currency; 0 is "Free".
    std::string formatPrice(double price) const;
    std::string currentPriceText() const;
    /// True for an entry made while the store's price could not be read, until a check reads one: its
    /// stored amounts are no price.
    bool priceUnknown() const;
    std::optional<Url> artworkURL() const;
    ITunesApp asITunesApp() const;

    Platform platform() const { return platformFromStoredRaw(platformRaw); }

    /// The storefront named by `country`; an unknown code gives the table's first row.
    const Storefront& storefront() const;
    /// One line naming the alert rules, or "No alerts".
    std::string alertSummary() const;

    bool operator==(const WatchedApp& other) const { return id == other.id; }

    static const ModelSchema<WatchedApp>& schema();
};

} // namespace korvane
