#pragma once

#include "models/EnumTable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct ITunesApp;

/// How a list of apps is ordered for display. The raw value (the case name) is what saved searches store.
enum class SortOrder
{
    relevance,
    priceAscending,
    priceDescending,
    rating,
    popularity,
    recentlyUpdated,
    newest,
    name,
};

inline constexpr std::array kAllSortOrders = {
    SortOrder::relevance,  SortOrder::priceAscending,  SortOrder::priceDescending, SortOrder::rating,
    SortOrder::popularity, SortOrder::recentlyUpdated, SortOrder::newest,          SortOrder::name};

std::string_view rawValue(SortOrder order);
std::string_view label(SortOrder order);
std::optional<SortOrder> sortOrderFromRaw(std::string_view raw);

/// A stored sort that is unset or matches no case reads as relevance.
SortOrder storedSortOrder(const std::optional<std::string>& raw);

/// The apps in the given order; a stable sort, so the input order breaks every tie. Relevance keeps the
/// input as it is.
std::vector<ITunesApp> sortApps(SortOrder order, std::vector<ITunesApp> apps);

template <>
inline constexpr auto enumReader<SortOrder> = sortOrderFromRaw;

} // namespace korvane
