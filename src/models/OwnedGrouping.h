#pragma once

#include "models/OwnedApp.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// How the My Apps page splits its list into sections; kept as its raw value in "myAppsGrouping".
enum class OwnedGrouping
{
    none,
    category,
    developer,
    platform,
};

std::string_view rawValue(OwnedGrouping grouping);
/// Exact, case-sensitive match of a case name; the page falls back to none.
std::optional<OwnedGrouping> ownedGroupingFromRaw(std::string_view raw);

/// The section heading of an app; nothing for none.
std::optional<std::string> groupTitle(OwnedGrouping grouping, const OwnedApp& app);

/// Whether heading a is listed before heading b: the fallback headings ("Uncategorised…",
/// "Unknown…") close the list, the rest in localized order.
bool headingOrder(std::string_view a, std::string_view b);

} // namespace korvane
