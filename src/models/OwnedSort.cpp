/*
 * Sorts owned apps by turning the chosen order into a comparison function and running a stable
 * sort with it. Each comparison must give false for two apps that tie, as the standard sort
 * requires. The developer and updates orders settle ties by name; the others leave tied apps in
 * input order.
 */
#include "models/OwnedSort.h"

#include "models/EnumTable.h"
#include "models/UserLocale.h"

#include <algorithm>
#include <array>
#include <functional>

namespace korvane {

namespace {

constexpr std::array<EnumRow<OwnedSort>, 6> kOwnedSortRows = {{
    {OwnedSort::name, "name", ""},
    {OwnedSort::recentlyAdded, "recentlyAdded", ""},
    {OwnedSort::developer, "developer", ""},
    {OwnedSort::updatesFirst, "updatesFirst", ""},
    {OwnedSort::versionAge, "versionAge", ""},
    {OwnedSort::largestFirst, "largestFirst", ""},
}};

bool nameAscending(const OwnedApp& a, const OwnedApp& b)
{
    return UserLocale::localizedStandardCompare(a.name, b.name) < 0;
}

// A missing seller counts as empty text. Only apps with identical developer texts go on to be
// compared by name.
bool developerAscending(const OwnedApp& a, const OwnedApp& b)
{
    std::string developerA = a.sellerName.value_or("");
    std::string developerB = b.sellerName.value_or("");
    if (developerA != developerB) {
        return UserLocale::localizedStandardCompare(developerA, developerB) < 0;
    }
    return nameAscending(a, b);
}

bool updatesFirst(const OwnedApp& a, const OwnedApp& b)
{
    bool updateA = a.hasUpdate();
    bool updateB = b.hasUpdate();
    if (updateA != updateB) {
        // When just one app has an update, a goes first exactly if it is the one.
        return updateA;
    }
    return nameAscending(a, b);
}

bool recentlyScanned(const OwnedApp& a, const OwnedApp& b)
{
    // Never scanned counts as the most distant past.
    if (!a.lastScannedAt || !b.lastScannedAt) {
        // If neither was scanned this gives false both ways, which makes them a tie.
        return a.lastScannedAt.has_value() && !b.lastScannedAt.has_value();
    }
    return *a.lastScannedAt > *b.lastScannedAt;
}

// Unknown sizes count as -1, so they come after a known size of 0.
bool largestFirst(const OwnedApp& a, const OwnedApp& b)
{
    return a.installedSizeBytes.value_or(-1) > b.installedSizeBytes.value_or(-1);
}

std::function<bool(const OwnedApp&, const OwnedApp&)> comparator(OwnedSort sort)
{
    switch (sort) {
    case OwnedSort::name:
        return nameAscending;
    case OwnedSort::recentlyAdded:
        return [](const OwnedApp& a, const OwnedApp& b) {
            return a.addedAt > b.addedAt;
        };
    case OwnedSort::developer:
        return developerAscending;
    case OwnedSort::updatesFirst:
        return updatesFirst;
    // The versionAge order goes by the last scan date, latest first, not by the version texts.
    case OwnedSort::versionAge:
        return recentlyScanned;
    case OwnedSort::largestFirst:
        return largestFirst;
    }
    return nameAscending;
}

} // namespace

std::string_view rawValue(OwnedSort sort)
{
    return enumRow(kOwnedSortRows, sort).raw;
}

std::optional<OwnedSort> ownedSortFromRaw(std::string_view raw)
{
    return enumFromRaw(kOwnedSortRows, raw);
}

// Takes the list by value and sorts that copy, so a caller that passes its list without moving it
// keeps the old order.
std::vector<OwnedApp> sortOwnedApps(OwnedSort sort, std::vector<OwnedApp> apps)
{
    std::stable_sort(apps.begin(), apps.end(), comparator(sort));
    return apps;
}

} // namespace korvane
