#pragma once

#include <QString>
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

// What the shell's destination table says of the item.
QString title(SidebarItem item);

/// The symbol's name in the icon table.
std::string_view systemImage(SidebarItem item);

/// The digit that selects the item with the primary modifier: "1" to "9" for the first nine items,
/// nothing for Alerts.
std::optional<char> keyboardShortcut(SidebarItem item);

} // namespace korvane
