#pragma once

#include "models/EnumTable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct Deal;

/// How the deals page orders its deals.
enum class DealSort
{
    newest,
    biggestDiscount,
    biggestSaving,
    priceAscending,
    name,
};

inline constexpr std::array kAllDealSorts = {DealSort::newest, DealSort::biggestDiscount, DealSort::biggestSaving,
                                             DealSort::priceAscending, DealSort::name};

std::string_view rawValue(DealSort sort);
std::string_view label(DealSort sort);
std::optional<DealSort> dealSortFromRaw(std::string_view raw);

/// An unset or unknown stored value reads as newest.
DealSort storedDealSort(const std::optional<std::string>& raw);

/// The deals in the given order; a stable sort, so the incoming order breaks ties (after the
/// discount that breaks ties of newest).
std::vector<Deal> sortDeals(DealSort sort, std::vector<Deal> deals);

template <>
inline constexpr auto enumReader<DealSort> = dealSortFromRaw;

} // namespace korvane
