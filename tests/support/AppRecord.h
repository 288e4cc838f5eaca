#pragma once

#include "models/ITunesApp.h"
#include "models/InAppPurchase.h"
#include "models/WatchedApp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::test {

/// An app record with an id, a name and, when given, a price; every other field is absent, for the
/// test to set what it is about.
ITunesApp appRecord(std::int64_t trackId, std::string name = "App", std::optional<double> price = std::nullopt);

/// An in-app purchase "com.example.pro" with a name, a price and a currency.
InAppPurchase purchaseRecord(std::string name, std::optional<double> price,
                             std::optional<std::string> currency = "USD");

/// A watched iPhone app of the "us" storefront named "App <trackId>"; the rest at its defaults.
WatchedApp watchedRecord(std::int64_t trackId);

/// The track ids of the apps, in their order.
std::vector<std::int64_t> trackIds(const std::vector<ITunesApp>& apps);

} // namespace korvane::test
