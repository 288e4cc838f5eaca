#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One app's rating as the catalog reports it.
struct AppRating
{
    double value = 0;
    int count = 0;
    std::optional<std::vector<int>> histogram;

    bool operator==(const AppRating&) const = default;
};

/// An app's place in a top chart as the catalog reports it.
struct ChartPosition
{
    std::string chart;
    std::optional<std::string> genreName;
    int position = 0;
    std::optional<std::string> chartURL;

    bool operator==(const ChartPosition&) const = default;

    /// "#3 in Games", or "#12" without a genre.
    std::string rankText() const;
    /// "Top Free in Games — position 3".
    std::string chartName() const;
};

/// The catalog's facts about one app; an absent field means the catalog said nothing about it.
struct AppFlags
{
    std::optional<AppRating> rating;
    std::optional<bool> hasInAppPurchases;
    std::optional<bool> hasSubscription;
    std::optional<bool> hasUnlockPurchase;
    std::optional<std::string> editorialBadge;
    std::optional<std::string> tagline;
    std::optional<ChartPosition> chartPosition;
    std::optional<bool> needsRosetta;
    std::optional<bool> hasMacBuild;
    /// When true, the app's rating, rating count and histogram are to be dropped.
    bool clearsRating = false;
    /// Set instead of the facts when the catalog could not be asked for them: the failure's own words. Such
    /// flags tell nothing about the app and are never stored.
    std::optional<std::string> failure;

    bool operator==(const AppFlags&) const = default;
};

} // namespace korvane
