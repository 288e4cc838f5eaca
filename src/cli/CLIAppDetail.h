#pragma once

#include "cli/CLIAppSummary.h"
#include "models/InAppPurchase.h"
#include "models/VersionEntry.h"

namespace korvane {

/// One release in the info answer.
struct CLIVersionEntry
{
    std::string version;
    std::optional<std::string> releaseDate;
    std::optional<std::string> releaseNotes;

    explicit CLIVersionEntry(const VersionEntry& entry);

    nlohmann::json toJson() const;
};

/// The answer of `info`. Purchases are already JSON objects of the purchase payload.
struct CLIAppDetail
{
    CLIAppSummary app;
    std::string country;
    std::string platform;
    std::optional<std::string> description;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> architecture;
    std::optional<std::string> requirements;
    std::optional<std::vector<std::string>> deviceFamilies;
    std::optional<std::string> editorialBadge;
    std::optional<std::string> tagline;
    std::optional<std::string> chartPosition;
    std::optional<std::vector<int>> ratingHistogram;
    std::optional<std::vector<nlohmann::json>> inAppPurchases;
    std::optional<std::vector<CLIVersionEntry>> recentVersions;
    /// False when the catalog could not be asked: what only it tells (a rating the lookup lacks) is unknown,
    /// not "none". Not part of the JSON, whose `failures` say so.
    bool detailsKnown = true;

    CLIAppDetail(CLIAppSummary summary, std::string storefront, std::string platformWord);

    nlohmann::json toJson() const;

    /// The info text: labelled lines, then at most 12 of the purchases.
    static std::string text(const CLIAppDetail& detail, const ITunesApp& app,
                            const std::vector<InAppPurchase>& purchases);

    /// Day, abbreviated month and year in the user's locale and time zone ("Mar 5, 2024").
    static std::string dateText(Date date);
};

} // namespace korvane
