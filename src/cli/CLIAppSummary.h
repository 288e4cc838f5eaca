#pragma once

#include "models/ITunesApp.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One app as the command line shows it.
struct CLIAppSummary
{
    std::int64_t trackId = 0;
    std::string name;
    std::optional<std::string> seller;
    std::optional<std::string> bundleId;
    std::optional<std::string> kind;
    std::optional<double> price;
    std::optional<std::string> formattedPrice;
    std::optional<std::string> currency;
    bool free = true;
    /// The store named a price it gave no readable amount for: JSON tells `free` as null.
    bool priceUnknown = false;
    std::optional<double> rating;
    std::optional<std::int64_t> ratingCount;
    std::optional<std::string> genre;
    std::optional<std::vector<std::string>> genres;
    std::optional<std::string> releaseDate;
    std::optional<std::string> lastUpdated;
    std::optional<std::string> version;
    std::optional<std::string> minimumOS;
    std::optional<std::int64_t> sizeBytes;
    std::optional<bool> hasInAppPurchases;
    std::optional<bool> hasSubscription;
    std::optional<bool> needsRosetta;
    std::optional<std::string> storeURL;

    explicit CLIAppSummary(const ITunesApp& app);

    nlohmann::json toJson() const;

    /// The app's line in the search text: id, name, price and rating in aligned columns.
    static std::string textLine(const ITunesApp& app);
};

/// True when the record's rating counts: a count above 0 and an average.
bool hasShownRating(const ITunesApp& app);

/// The rating column of a text row: "4.5 (1,234)", "no ratings", or "rating not known" when the catalog,
/// which holds the rating it lacks, could not be asked.
std::string ratingCell(const ITunesApp& app);

} // namespace korvane
