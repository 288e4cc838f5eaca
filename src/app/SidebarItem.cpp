/*
 * Turns sidebar cases into their text identities and back, both ways through one table indexed by
 * the enum's value.
 */
#include "app/SidebarItem.h"

#include <algorithm>

namespace korvane {

namespace {

// The entries stand in the order of the enum's cases, since position alone links them: "deals" at
// index 2 is SidebarItem::deals.
constexpr std::array<std::string_view, 10> kRawValues = {
    "charts", "search", "deals", "myApps", "watchlist", "collections", "savedSearches", "compare", "history", "alerts",
};

} // namespace

std::string_view rawValue(SidebarItem item)
{
    const auto index = static_cast<std::size_t>(item);
    return index < kRawValues.size() ? kRawValues[index] : std::string_view();
}

std::optional<SidebarItem> sidebarItemFromRaw(std::string_view raw)
{
    const auto found = std::find(kRawValues.begin(), kRawValues.end(), raw);
    if (raw.empty() || found == kRawValues.end()) {
        return std::nullopt;
    }
    return static_cast<SidebarItem>(found - kRawValues.begin());
}

} // namespace korvane
