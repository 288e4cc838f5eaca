#pragma once

#include "models/InAppPurchase.h"
#include "models/RawInAppPurchase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The catalog's app list with each app's top in-app purchases (CatalogJson: a bad element is skipped).
struct CatalogPurchasesResponse
{
    struct Entry
    {
        std::string id;
        /// "views"."top-in-app-purchasables"."data".
        std::optional<std::vector<RawInAppPurchase>> purchases;
    };

    std::optional<std::vector<Entry>> data;

    /// Throws DecodingError.
    static CatalogPurchasesResponse decode(std::string_view json);

    /// Adds the purchases of every entry with an integer id and at least one raw purchase; a later
    /// entry for the same app replaces an earlier one.
    void addPurchases(std::map<std::int64_t, std::vector<InAppPurchase>>& result) const;
};

} // namespace korvane
