#pragma once

#include "models/OwnedApp.h"

#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

/// The My Apps sort orders. Every sort is stable: apps whose keys tie keep their input order.
enum class OwnedSort
{
    name,
    recentlyAdded,
    developer,
    updatesFirst,
    versionAge,
    largestFirst,
};

std::string_view rawValue(OwnedSort sort);
std::optional<OwnedSort> ownedSortFromRaw(std::string_view raw);

/// The apps in a new array, sorted.
std::vector<OwnedApp> sortOwnedApps(OwnedSort sort, std::vector<OwnedApp> apps);

} // namespace korvane
