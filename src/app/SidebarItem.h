#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane {

/// The destinations of the main window, in sidebar order; their titles, icons and shortcuts are rows
/// of the shell's destination table. The raw value is an identity only: the selection is never stored.
enum class SidebarItem
{
    charts,
    search,
    deals,
    myApps,
    watchlist,
    collections,
    savedSearches,
    compare,
    history,
    alerts,
};

namespace SidebarItems {

inline constexpr std::array<SidebarItem, 10> allCases = {
    SidebarItem::charts,    SidebarItem::search,      SidebarItem::deals,         SidebarItem::myApps,
    SidebarItem::watchlist, SidebarItem::collections, SidebarItem::savedSearches, SidebarItem::compare,
    SidebarItem::history,   SidebarItem::alerts};

} // namespace SidebarItems

/// Empty for a value that is no case.
std::string_view rawValue(SidebarItem item);

/// Exact, case-sensitive match of a raw value.
std::optional<SidebarItem> sidebarItemFromRaw(std::string_view raw);

} // namespace korvane
