#pragma once

#include "models/AppFlags.h"
#include "models/CatalogJson.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

/// The catalog's app-list answer that the flags are read from (CatalogJson: a bad element is skipped).
struct CatalogListResponse
{
    struct PlatformAttributes
    {
        std::optional<bool> hasInAppPurchases;
        /// "editorialBadgeInfo"."nameForDisplay".
        std::optional<std::string> editorialBadge;
        /// "editorialNotes"."tagline".
        std::optional<std::string> tagline;
        std::optional<bool> runsOnAppleSilicon;
        std::optional<bool> runsOnIntel;
        std::optional<bool> requiresRosetta;
    };

    struct Attributes
    {
        std::optional<std::string> name;
        std::optional<CatalogJson::ChartEntry> chartPosition;
        std::optional<CatalogJson::UserRating> userRating;
        std::optional<std::vector<std::string>> deviceFamilies;
        /// By platform key, in the key order of the document reader.
        std::optional<std::vector<std::pair<std::string, PlatformAttributes>>> platformAttributes;
    };

    struct Purchase
    {
        std::optional<bool> isSubscription;
        std::optional<std::string> name;
    };

    struct Entry
    {
        std::string id;
        std::optional<Attributes> attributes;
        /// "views"."top-in-app-purchasables"."data", each item's "attributes".
        std::optional<std::vector<Purchase>> purchases;

        AppFlags flags() const;
    };

    std::vector<Entry> data;

    /// Throws DecodingError.
    static CatalogListResponse decode(std::string_view json);

    /// Flags per track id; entries whose id is not an integer are left out, a later entry wins.
    std::map<std::int64_t, AppFlags> appFlags() const;
};

} // namespace korvane
