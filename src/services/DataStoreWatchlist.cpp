#include "models/WatchedApp.h"
#include "services/DataStore.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace korvane {

namespace {

PriceAlertEvent eventFor(const WatchedApp& row, PriceAlertEvent::Kind kind, double oldPrice, double newPrice,
                         const std::optional<std::string>& version)
{
    PriceAlertEvent event;
    event.trackId = row.trackId;
    event.name = row.name;
    event.kind = kind;
    event.oldPriceText = row.formatPrice(oldPrice);
    event.newPriceText = row.formatPrice(newPrice);
    event.version = version;
    event.country = row.country;
    return event;
}

/// The price alert a drop raises, by the first rule that holds: free, target, any drop.
std::optional<PriceAlertEvent::Kind> dropKind(const WatchedApp& row, double newPrice)
{
    if (newPrice == 0 && row.alertOnFree) {
        return PriceAlertEvent::Kind::wentFree;
    }
    if (row.targetPrice && *row.targetPrice >= newPrice) {
        return PriceAlertEvent::Kind::targetReached;
    }
    if (row.alertOnAnyDrop) {
        return PriceAlertEvent::Kind::priceDrop;
    }
    return std::nullopt;
}

/// Applies one lookup result to a watched row; returns the events it raises, new version first.
std::vector<PriceAlertEvent> applyLookup(WatchedApp& row, const ITunesApp& app, Date now)
{
    std::vector<PriceAlertEvent> events;
    row.isUnavailable = false;
    // Only a readable price in a named currency tells what the app costs: any other reply leaves the
    // entry's price, its text and its currency as they were, and is compared with nothing.
    const bool priced = app.price && std::isfinite(*app.price) && app.currency;
    double oldPrice = row.currentPrice;
    const double newPrice = priced ? *app.price : oldPrice;
    // A price the entry holds without its currency (one made from a library file) is not compared
    // either: the first price the store gives in a currency is the starting point.
    const bool comparable = priced && row.currency.has_value();
    row.name = app.trackName;
    if (priced) {
        row.formattedPrice = app.formattedPrice;
    }
    if (app.trackViewUrl) {
        row.trackViewUrl = app.trackViewUrl;
    }
    if (priced && row.currency && *app.currency != *row.currency) {
        // Prices of two currencies are never compared: drop detection starts again in the new one,
        // and a target set in the old one is not read in it.
        oldPrice = newPrice;
        row.priceWhenAdded = newPrice;
        row.lastNotifiedPrice.reset();
        row.targetPrice.reset();
    }
    if (priced && !row.currency) {
        // The price the entry was made with names no currency: the first price in one is where its
        // drops start, so no drop shows that no check measured.
        oldPrice = newPrice;
        row.priceWhenAdded = newPrice;
        row.lastNotifiedPrice.reset();
    }
    if (priced) {
        row.currency = app.currency;
    }
    row.lastCheckedAt = now;

    if (app.version && row.lastKnownVersion != app.version) {
        // An entry that did not know its version learns it: nothing tells it was ever another.
        if (row.alertOnNewVersion && row.lastKnownVersion) {
            events.push_back(eventFor(row, PriceAlertEvent::Kind::newVersion, oldPrice, newPrice, app.version));
        }
        row.lastKnownVersion = app.version;
    }
    if (comparable && priceRose(oldPrice, newPrice)) {
        row.lastNotifiedPrice.reset();
    }
    if (comparable && priceDropped(oldPrice, newPrice)) {
        const bool announced = row.lastNotifiedPrice && !priceMoved(*row.lastNotifiedPrice, newPrice);
        if (auto kind = announced ? std::nullopt : dropKind(row, newPrice)) {
            row.lastNotifiedPrice = newPrice;
            events.push_back(eventFor(row, *kind, oldPrice, newPrice, app.version));
        }
    }
    row.currentPrice = newPrice;
    return events;
}

} // namespace

std::vector<std::string> DataStore::watchedStorefronts()
{
    return serial([&] {
        std::set<std::string> codes;
        for (const WatchedApp& row : fetchRows<WatchedApp>({})) {
            codes.insert(row.country);
        }
        return std::vector<std::string>(codes.begin(), codes.end());
    });
}

std::vector<std::int64_t> DataStore::watchedTrackIds(const std::string& country)
{
    return serial([&] {
        std::vector<std::int64_t> ids;
        for (const WatchedApp& row : fetchRows<WatchedApp>(Queries::ofCountry(country))) {
            ids.push_back(row.trackId);
        }
        return ids;
    });
}

std::map<std::int64_t, Platform> DataStore::watchedPlatforms(const std::string& country)
{
    return serial([&] {
        std::map<std::int64_t, Platform> platforms;
        for (const WatchedApp& row : fetchRows<WatchedApp>(Queries::ofCountry(country))) {
            platforms.try_emplace(row.trackId, row.platform());
        }
        return platforms;
    });
}

std::vector<PriceAlertEvent> DataStore::applyPriceCheck(const std::vector<ITunesApp>& apps,
                                                        const std::vector<std::int64_t>& ids,
                                                        const std::string& country)
{
    return serialWrite([&] { return priceCheckEvents(apps, ids, country); });
}

std::vector<PriceAlertEvent> DataStore::savePriceCheck(const std::vector<ITunesApp>& apps,
                                                       const std::vector<std::int64_t>& ids, const std::string& country)
{
    return serialWrite([&] {
        writeApps(apps, country);
        auto events = priceCheckEvents(apps, ids, country);
        writeAlerts(events, country);
        return events;
    });
}

std::vector<PriceAlertEvent> DataStore::priceCheckEvents(const std::vector<ITunesApp>& apps,
                                                         const std::vector<std::int64_t>& ids,
                                                         const std::string& country)
{
    std::unordered_map<std::int64_t, const ITunesApp*> results;
    std::vector<std::int64_t> checked = ids;
    for (const ITunesApp& app : apps) {
        results.try_emplace(app.trackId, &app);
        if (ids.empty()) {
            checked.push_back(app.trackId);
        }
    }
    std::vector<PriceAlertEvent> events;
    auto rows = fetchForApps<WatchedApp>(checked, country);
    const Date now = m_now();
    // An app watched twice in one storefront is announced once.
    std::unordered_set<std::int64_t> announced;
    for (WatchedApp& row : rows) {
        auto found = results.find(row.trackId);
        if (found == results.end()) {
            row.isUnavailable = true;
            row.lastCheckedAt = now;
        } else {
            auto raised = applyLookup(row, *found->second, now);
            if (!raised.empty() && announced.insert(row.trackId).second) {
                events.insert(events.end(), raised.begin(), raised.end());
            }
        }
        m_context->update(row);
    }
    m_context->save();
    return events;
}

} // namespace korvane
