#pragma once

#include "models/AppBundleInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The catalog's app-bundle answer (CatalogJson: a bad element is skipped).
struct CatalogBundleResponse
{
    struct Offer
    {
        std::optional<double> price;
        std::optional<std::string> priceFormatted;
        std::optional<std::string> currencyCode;
    };

    struct Member
    {
        std::string id;
        /// "attributes"."name".
        std::optional<std::string> name;
    };

    struct Item
    {
        std::string id;
        std::string name;
        std::optional<std::string> artistName;
        std::optional<std::string> genreDisplayName;
        std::optional<std::string> regularPriceFormatted;
        std::optional<std::string> url;
        std::optional<std::vector<Offer>> offers;
        /// "artwork"."url".
        std::optional<std::string> artworkUrl;
        /// "relationships"."apps"."data".
        std::optional<std::vector<Member>> members;

        /// Nothing when the id is not a decimal integer.
        std::optional<AppBundleInfo> bundle() const;
    };

    std::vector<Item> data;

    /// Throws DecodingError.
    static CatalogBundleResponse decode(std::string_view json);
};

} // namespace korvane
