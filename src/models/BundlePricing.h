#pragma once

#include "models/AppBundleInfo.h"
#include "models/ITunesApp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace korvane {

/// What a bundle's card says about its price beside the store's own bundle price: what its apps cost
/// one by one and the saving, once every member's price is known.
struct BundlePricing
{
    /// The members' total in the bundle's currency, as text.
    std::string totalText;
    /// The saving in whole percent, rounded half away from zero; 100 only for a free bundle.
    long percent = 0;

    /// The members' total from the records known for them (free apps count 0); nothing when the bundle
    /// has no members or a member's record or price is missing.
    static std::optional<double> membersTotal(const AppBundleInfo& bundle,
                                              const std::unordered_map<std::int64_t, ITunesApp>& members);

    /// The saving lines, when the total is known, above 0 and above the bundle's price, and can be
    /// written in the bundle's currency ("USD" without one) as the storefront's English shows it.
    static std::optional<BundlePricing> savings(const AppBundleInfo& bundle,
                                                const std::unordered_map<std::int64_t, ITunesApp>& members,
                                                const std::string& country);

    /// An amount in the currency style of the locale "en_" + the storefront's code in upper case;
    /// nothing when the currency cannot be formatted.
    static std::optional<std::string> storefrontCurrencyText(double amount, const std::string& currency,
                                                             const std::string& country);
};

/// The address of a bundle's artwork at 128 × 128 in webp, from the catalog's template; nothing
/// without a template or when the result is no valid address.
std::optional<std::string> bundleArtworkUrl(const AppBundleInfo& bundle);

} // namespace korvane
