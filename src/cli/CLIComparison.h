#pragma once

#include "cli/CLIPurchase.h"
#include "models/ITunesApp.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// What `compare` found: the apps of one storefront side by side, with their purchases.
struct CLIComparison
{
    struct Entry
    {
        ITunesApp app;
        /// The catalog's purchases in its order; empty when the catalog did not answer.
        std::vector<InAppPurchase> purchases;
        bool purchasesChecked = false;
        /// Why the catalog could not be asked, when it could not.
        std::optional<std::string> error;

        /// The subscription with the lowest yearly price; the earlier one wins a tie.
        std::optional<InAppPurchase> cheapestSubscription() const;
        /// The first purchase that is no subscription.
        std::optional<InAppPurchase> oneTimeUnlock() const;
        /// The price, else (once the purchases are known) the cheapest subscription's yearly price, the
        /// unlock's price, or 0 for an app that sells nothing inside.
        std::optional<double> firstYearCost() const;
    };

    std::string country;
    std::vector<Entry> entries;
    /// Requested ids the storefront does not have, in the order given.
    std::vector<std::int64_t> missing;

    /// {"country", "count", "apps", "missing"}.
    nlohmann::json makePayload() const;

    std::string text() const;
};

} // namespace korvane
