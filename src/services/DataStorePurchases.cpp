/*
 * Compares reported in-app purchase prices with the last recorded point of each purchase, records
 * first prices and changed ones, and raises an event for a move in the same currency. Both public
 * entry points run purchaseCheckEvents inside serialWrite; savePurchaseCheck also turns the events
 * into alert records in that same write. purchaseCheckEvents and writeAlerts open no write of
 * their own, so a caller must already be inside one. purchasePriceHistory later reads the points
 * back to find the price before the current one.
 */
#include "models/AlertRecord.h"
#include "models/PurchasePricePoint.h"
#include "models/UserLocale.h"
#include "models/WatchedApp.h"
#include "services/DataStore.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace korvane {

namespace {

/// Unlike the watchlist's texts there is no "Free": 0 shows as an amount.
std::string purchasePriceText(double price, const std::optional<std::string>& currencyCode)
{
    return currencyCode ? UserLocale::currencyText(price, *currencyCode) : UserLocale::decimalText(price);
}

std::string purchaseName(const InAppPurchase& purchase)
{
    // A period that does not parse is left out, so the text falls back to the bare name.
    if (purchase.recurringPeriod) {
        if (auto period = InAppPurchase::parsePeriod(*purchase.recurringPeriod)) {
            return purchase.name + ", " + InAppPurchase::periodDescription(*period);
        }
    }
    return purchase.name;
}

// The line break keeps id and key apart: without it, app 1 with key "23" and app 12 with key "3"
// would both give "123" and share one history.
std::string latestKey(std::int64_t trackId, const std::string& key)
{
    return std::to_string(trackId) + '\n' + key;
}

} // namespace

std::vector<PriceAlertEvent>
DataStore::applyPurchasePrices(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                               const std::string& country)
{
    if (purchases.empty()) {
        return {};
    }
    return serialWrite([&] { return purchaseCheckEvents(purchases, country); });
}

std::vector<PriceAlertEvent>
DataStore::savePurchaseCheck(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                             const std::string& country)
{
    if (purchases.empty()) {
        return {};
    }
    return serialWrite([&] {
        auto events = purchaseCheckEvents(purchases, country);
        writeAlerts(events, country);
        return events;
    });
}

std::vector<PriceAlertEvent>
DataStore::purchaseCheckEvents(const std::map<std::int64_t, std::vector<InAppPurchase>>& purchases,
                               const std::string& country)
{
    std::vector<std::int64_t> ids;
    for (const auto& [trackId, list] : purchases) {
        ids.push_back(trackId);
    }
    auto rows = fetchForApps<WatchedApp>(ids, country);
    const Date now = m_now();
    // In the order of saving, later points replace earlier ones: the index holds each purchase's point
    // recorded last, whatever its date.
    std::unordered_map<std::string, PurchasePricePoint> latest;
    // The move is safe beside latestKey: the key is built before insert_or_assign takes the
    // point's contents.
    for (PurchasePricePoint& point : fetchForApps<PurchasePricePoint>(ids, country)) {
        latest.insert_or_assign(latestKey(point.trackId, point.key), std::move(point));
    }

    std::vector<PriceAlertEvent> events;
    // An app watched twice in one storefront records and announces each change once.
    std::unordered_set<std::int64_t> done;
    for (const WatchedApp& row : rows) {
        auto list = purchases.find(row.trackId);
        // The first row fetched for an app stands for it, so that row's name and alert setting
        // decide what is announced.
        if (list == purchases.end() || !done.insert(row.trackId).second) {
            continue;
        }
        for (const InAppPurchase& purchase : list->second) {
            // A price without its currency is no price to compare: it neither starts nor cuts a history.
            if (!purchase.price || !std::isfinite(*purchase.price) || !purchase.currencyCode) {
                continue;
            }
            const std::string key = purchase.historyKey();
            auto previous = latest.find(latestKey(row.trackId, key));
            // The pointer stays valid because the index is not changed after it is filled.
            const PurchasePricePoint* before = previous == latest.end() ? nullptr : &previous->second;
            // Skipped prices are not recorded, so small steps add up against the last recorded
            // point: from 1.0, a rise to 1.0005 is skipped, but a further one to 1.0015 exceeds
            // the 0.001 tolerance and is recorded.
            if (before && before->currency == purchase.currencyCode && !priceMoved(before->price, *purchase.price)) {
                continue;
            }
            PurchasePricePoint point(row.trackId, country, key, purchase.name, purchase.recurringPeriod,
                                     *purchase.price, purchase.currencyCode, now);
            m_context->insert(point);
            // The point is already inserted here, so history grows even with alerts off. A first
            // price or a new currency only sets a starting point: 9.99 USD followed by 8.99 EUR is
            // recorded but is no drop.
            if (!before || !row.alertOnPurchasePrices || before->currency != purchase.currencyCode) {
                continue;
            }
            PriceAlertEvent event;
            event.trackId = row.trackId;
            event.name = row.name;
            // priceMoved held and the currencies match by now, so a price that is not lower has
            // risen.
            event.kind = *purchase.price < before->price ? PriceAlertEvent::Kind::purchaseDrop
                                                         : PriceAlertEvent::Kind::purchaseRise;
            event.oldPriceText = purchasePriceText(before->price, purchase.currencyCode);
            event.newPriceText = purchasePriceText(*purchase.price, purchase.currencyCode);
            event.purchaseName = purchaseName(purchase);
            event.country = row.country;
            events.push_back(std::move(event));
        }
    }
    m_context->save();
    return events;
}

std::map<std::string, double> DataStore::purchasePriceHistory(std::int64_t trackId, const std::string& country)
{
    return serial([&] {
        std::unordered_map<std::string, std::vector<PurchasePricePoint>> groups;
        for (PurchasePricePoint& point : fetchRows<PurchasePricePoint>(Queries::ofApp(trackId, country))) {
            groups[point.key].push_back(std::move(point));
        }
        std::map<std::string, double> before;
        for (const auto& [key, points] : groups) {
            // A price in another currency, or in none, is no price before: the history starts again at it.
            if (points.size() >= 2 && points.back().currency &&
                points[points.size() - 2].currency == points.back().currency) {
                before.emplace(key, points[points.size() - 2].price);
            }
        }
        return before;
    });
}

void DataStore::recordAlerts(const std::vector<PriceAlertEvent>& events, const std::string& country)
{
    if (events.empty()) {
        return;
    }
    serialWrite([&] { writeAlerts(events, country); });
}

void DataStore::writeAlerts(const std::vector<PriceAlertEvent>& events, const std::string& country)
{
    // savePurchaseCheck calls this without testing for events, so a check that raised none ends
    // here without another save.
    if (events.empty()) {
        return;
    }
    for (const PriceAlertEvent& event : events) {
        auto rows = fetchRows<WatchedApp>(Queries::ofApp(event.trackId, country));
        // An app with no watched row still gets its alert recorded, with the mac platform and no
        // artwork.
        const WatchedApp* row = rows.empty() ? nullptr : &rows.front();
        AlertRecord record(event, country, row ? row->platform() : Platform::mac, row ? row->artworkUrl : std::nullopt,
                           m_now());
        m_context->insert(record);
    }
    m_context->save();
}

} // namespace korvane
