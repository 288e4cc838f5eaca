#pragma once

#include "models/OwnedApp.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The My Apps filter bar. The default value lets every app through.
struct OwnedFilters
{
    enum class StatusFilter
    {
        all,
        updates,
        installed,
        notInstalled,
    };

    enum class SourceFilter
    {
        any,
        scanned,
        manual,
    };

    enum class PlatformFilter
    {
        any,
        mac,
        iphone,
        ipad,
    };

    enum class PriceKind
    {
        any,
        free,
        paid,
    };

    enum class SizeFilter
    {
        any,
        over100MB,
        over500MB,
        over1GB,
        over5GB,
    };

    StatusFilter status = StatusFilter::all;
    SourceFilter source = SourceFilter::any;
    PlatformFilter platform = PlatformFilter::any;
    PriceKind price = PriceKind::any;
    std::optional<std::string> developer;
    SizeFilter size = SizeFilter::any;

    /// The apps that pass, in their given order. The search text is trimmed and lower-cased here.
    std::vector<OwnedApp> apply(const std::vector<OwnedApp>& apps, std::string_view searchText) const;
    /// The test of one app against a search text that `apply` already prepared.
    bool matches(const OwnedApp& app, std::string_view preparedSearch) const;

    /// How many of the six criteria are away from their neutral value, 0 to 6.
    int activeCount() const;

    bool operator==(const OwnedFilters&) const = default;
};

std::string_view rawValue(OwnedFilters::StatusFilter value);
std::string_view rawValue(OwnedFilters::SourceFilter value);
std::string_view rawValue(OwnedFilters::PlatformFilter value);
std::string_view rawValue(OwnedFilters::PriceKind value);
std::string_view rawValue(OwnedFilters::SizeFilter value);

/// Exact, case-sensitive matches of the case names; anything else gives nothing.
std::optional<OwnedFilters::StatusFilter> ownedStatusFilterFromRaw(std::string_view raw);
std::optional<OwnedFilters::SourceFilter> ownedSourceFilterFromRaw(std::string_view raw);
std::optional<OwnedFilters::PlatformFilter> ownedPlatformFilterFromRaw(std::string_view raw);
std::optional<OwnedFilters::PriceKind> ownedPriceKindFromRaw(std::string_view raw);
std::optional<OwnedFilters::SizeFilter> ownedSizeFilterFromRaw(std::string_view raw);

} // namespace korvane
