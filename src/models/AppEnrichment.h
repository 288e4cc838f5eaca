#pragma once

#include "models/AppFlags.h"
#include "models/AppReview.h"
#include "models/InAppPurchase.h"
#include "models/VersionEntry.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// Platform facts of an app from the catalog; an absent value means the catalog said nothing.
struct PlatformInfo
{
    std::optional<std::string> requirements;
    std::vector<std::string> deviceFamilies;
    std::optional<bool> runsOnAppleSilicon;
    std::optional<bool> runsOnIntel;
    std::optional<bool> requiresRosetta;
    std::optional<std::string> minimumMacOSVersion;
    std::optional<bool> isGameCenterEnabled;
    std::optional<bool> supportsGameController;
    std::optional<bool> hasSafariExtension;
    std::optional<bool> isSiriSupported;
    std::optional<bool> isAppleWatchSupported;
    std::optional<bool> isXROSCompatible;

    bool operator==(const PlatformInfo&) const = default;

    /// "Apple silicon and Intel", "Intel only — needs Rosetta", …; nothing when neither is known.
    std::optional<std::string> architectureText() const;
    /// The names of the features that are on, in a fixed order.
    std::vector<std::string> featureList() const;
};

/// What the catalog adds to an app beyond its search record. A default value is the empty enrichment.
struct AppEnrichment
{
    /// Newest release first.
    std::vector<VersionEntry> versions;
    std::vector<AppReview> reviews;
    std::vector<InAppPurchase> inAppPurchases;
    std::optional<AppRating> rating;
    std::optional<std::string> editorialBadge;
    std::optional<std::string> tagline;
    std::vector<std::string> editorialStoryIds;
    PlatformInfo platform;
    std::optional<ChartPosition> chartPosition;

    bool operator==(const AppEnrichment&) const = default;
};

} // namespace korvane
