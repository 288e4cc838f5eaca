#include "app/SidebarItem.h"

#include <algorithm>

namespace korvane {

namespace {

struct ItemRow
{
    SidebarItem item;
    std::string_view raw;
    std::string_view title;
    std::string_view image;
};

constexpr std::array<ItemRow, 10> kRows = {{
    {SidebarItem::charts, "charts", "Top Charts", "chart.bar.fill"},
    {SidebarItem::search, "search", "Search", "magnifyingglass"},
    {SidebarItem::deals, "deals", "Deals", "tag.fill"},
    {SidebarItem::myApps, "myApps", "My Apps", "square.stack.3d.up.fill"},
    {SidebarItem::watchlist, "watchlist", "Watchlist", "star.fill"},
    {SidebarItem::collections, "collections", "Collections", "folder.fill"},
    {SidebarItem::savedSearches, "savedSearches", "Saved Searches", "bookmark.fill"},
    {SidebarItem::compare, "compare", "Compare", "square.split.2x1"},
    {SidebarItem::history, "history", "History", "clock.arrow.circlepath"},
    {SidebarItem::alerts, "alerts", "Alerts", "bell.fill"},
}};

const ItemRow& row(SidebarItem item)
{
    return kRows[static_cast<std::size_t>(item)];
}

} // namespace

std::string_view rawValue(SidebarItem item)
{
    return row(item).raw;
}

std::optional<SidebarItem> sidebarItemFromRaw(std::string_view raw)
{
    const auto found = std::find_if(kRows.begin(), kRows.end(), [&](const ItemRow& r) { return r.raw == raw; });
    if (found == kRows.end()) {
        return std::nullopt;
    }
    return found->item;
}

std::string_view title(SidebarItem item)
{
    return row(item).title;
}

std::string_view systemImage(SidebarItem item)
{
    return row(item).image;
}

std::optional<char> keyboardShortcut(SidebarItem item)
{
    // Discover, then Library, then Alerts: the sidebar's order, which is also the menu's.
    std::array<SidebarItem, 10> order{};
    auto next = std::copy(SidebarItems::discover.begin(), SidebarItems::discover.end(), order.begin());
    next = std::copy(SidebarItems::library.begin(), SidebarItems::library.end(), next);
    *next = SidebarItem::alerts;
    const auto position = std::find(order.begin(), order.end(), item) - order.begin();
    if (position > 8) {
        return std::nullopt;
    }
    return static_cast<char>('1' + position);
}

} // namespace korvane
