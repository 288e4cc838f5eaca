/*
 * Builds small model records for tests, setting just the fields passed in or fixed here and
 * leaving the others as the models' own defaults have them.
 */
#include "support/AppRecord.h"

namespace korvane::test {

ITunesApp appRecord(std::int64_t trackId, std::string name, std::optional<double> price)
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = std::move(name);
    app.price = price;
    return app;
}

InAppPurchase purchaseRecord(std::string name, std::optional<double> price, std::optional<std::string> currency)
{
    InAppPurchase purchase;
    purchase.name = std::move(name);
    // The same id for each purchase, so a test that needs two distinct products has to change it
    // afterwards.
    purchase.productId = "com.example.pro";
    purchase.price = price;
    purchase.currencyCode = std::move(currency);
    return purchase;
}

WatchedApp watchedRecord(std::int64_t trackId)
{
    WatchedApp row;
    row.trackId = trackId;
    row.country = "us";
    row.platformRaw = "iphone";
    row.name = "App " + std::to_string(trackId);
    return row;
}

std::vector<std::int64_t> trackIds(const std::vector<ITunesApp>& apps)
{
    std::vector<std::int64_t> ids;
    // The size is known beforehand, so the loop below fills the list without reallocating.
    ids.reserve(apps.size());
    for (const auto& app : apps) {
        ids.push_back(app.trackId);
    }
    return ids;
}

} // namespace korvane::test
