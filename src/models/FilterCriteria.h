#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane {

// The single-valued criteria of the search filters. Each raw value equals the case name; the label
// is how the filter form and the active-filter chips name a case.

enum class PriceFilter
{
    any,
    free,
    paid,
};

enum class UpdatedFilter
{
    any,
    month,
    sixMonths,
    year,
    twoYears,
};

enum class SizeFilter
{
    any,
    under100MB,
    under500MB,
    under2GB,
};

enum class PurchaseFilter
{
    any,
    hasSubscription,
    noSubscription,
    hasInAppPurchases,
    noInAppPurchases,
    buyOutright,
    subscriptionOnly,
};

enum class ArchitectureFilter
{
    any,
    appleSilicon,
    needsRosetta,
};

inline constexpr std::array kAllPriceFilters = {PriceFilter::any, PriceFilter::free, PriceFilter::paid};
inline constexpr std::array kAllUpdatedFilters = {UpdatedFilter::any, UpdatedFilter::month, UpdatedFilter::sixMonths,
                                                  UpdatedFilter::year, UpdatedFilter::twoYears};
inline constexpr std::array kAllSizeFilters = {SizeFilter::any, SizeFilter::under100MB, SizeFilter::under500MB,
                                               SizeFilter::under2GB};
inline constexpr std::array kAllPurchaseFilters = {PurchaseFilter::any,
                                                   PurchaseFilter::hasSubscription,
                                                   PurchaseFilter::noSubscription,
                                                   PurchaseFilter::hasInAppPurchases,
                                                   PurchaseFilter::noInAppPurchases,
                                                   PurchaseFilter::buyOutright,
                                                   PurchaseFilter::subscriptionOnly};
inline constexpr std::array kAllArchitectureFilters = {ArchitectureFilter::any, ArchitectureFilter::appleSilicon,
                                                       ArchitectureFilter::needsRosetta};

std::string_view rawValue(PriceFilter value);
std::string_view rawValue(UpdatedFilter value);
std::string_view rawValue(SizeFilter value);
std::string_view rawValue(PurchaseFilter value);
std::string_view rawValue(ArchitectureFilter value);

std::string_view label(PriceFilter value);
std::string_view label(UpdatedFilter value);
std::string_view label(SizeFilter value);
std::string_view label(PurchaseFilter value);
std::string_view label(ArchitectureFilter value);

/// Exact, case-sensitive match of a raw value; anything else gives nothing.
std::optional<PriceFilter> priceFilterFromRaw(std::string_view raw);
std::optional<UpdatedFilter> updatedFilterFromRaw(std::string_view raw);
std::optional<SizeFilter> sizeFilterFromRaw(std::string_view raw);
std::optional<PurchaseFilter> purchaseFilterFromRaw(std::string_view raw);
std::optional<ArchitectureFilter> architectureFilterFromRaw(std::string_view raw);

/// The longest accepted age of the current version in seconds: whole days, not calendar months.
std::optional<double> periodSeconds(UpdatedFilter value);

/// The largest accepted download size in bytes (decimal units).
std::optional<std::int64_t> limitBytes(SizeFilter value);

} // namespace korvane
