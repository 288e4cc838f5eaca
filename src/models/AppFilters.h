#pragma once

#include "models/Date.h"
#include "models/FilterCriteria.h"
#include "models/OSRequirement.h"
#include "models/Platform.h"
#include "models/ReleasedFilter.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korvane {

struct ITunesApp;

/// The twelve client-side search criteria. Every field starts at its neutral value, which tests
/// nothing.
struct AppFilters
{
    PriceFilter price = PriceFilter::any;
    /// In the storefront's currency; an app without a price counts as 0, one with an unknown price passes no limit.
    std::optional<double> maxPrice;
    /// Stars; 0 or less tests nothing.
    double minRating = 0;
    std::int64_t minRatingCount = 0;
    UpdatedFilter updatedWithin = UpdatedFilter::any;
    SizeFilter maxSize = SizeFilter::any;
    /// Exact text of the primary genre or of one of the genres.
    std::optional<std::string> genre;
    PurchaseFilter purchases = PurchaseFilter::any;
    OSRequirement runsOn;
    ArchitectureFilter architecture = ArchitectureFilter::any;
    ReleasedFilter released;
    /// Leaves out the apps whose track ids the caller passes as owned.
    bool hideOwned = false;

    /// The apps that pass, in input order, all tested against one reading of the clock.
    std::vector<ITunesApp> apply(const std::vector<ITunesApp>& apps,
                                 const std::unordered_set<std::int64_t>& ownedIds = {}) const;

    bool matches(const ITunesApp& app, const std::unordered_set<std::int64_t>& ownedIds, Date now) const;

    /// How many criteria are set, 0 to 12; hideOwned counts whatever the owned set holds.
    int activeCount() const;

    /// True when a criterion reads catalog flags that a search reply does not carry.
    bool needsCatalogFlags() const;

    /// True when a rating criterion is set on the Mac, whose ratings only the catalog holds.
    bool needsCatalogRatings(Platform platform) const;

    /// needsCatalogFlags() or needsCatalogRatings(): the criteria wait for the catalog's answers.
    bool waitsForCatalog(Platform platform) const { return needsCatalogFlags() || needsCatalogRatings(platform); }

    /// How many of `apps` the criteria that wait for the catalog could not judge: those whose
    /// catalog facts could not be had, which they leave out unseen.
    std::size_t unjudgedCount(const std::vector<ITunesApp>& apps, Platform platform) const;

    bool operator==(const AppFilters&) const = default;
};

/// The saved-search form: one JSON object, keys in field order, absent optionals left out.
nlohmann::ordered_json appFiltersJson(const AppFilters& filters);
std::string encodeAppFilters(const AppFilters& filters);

/// Reads leniently: each member that is missing, null, of the wrong type or of an unknown value keeps
/// its neutral value. Nothing when the value is not a JSON object.
std::optional<AppFilters> appFiltersFromJson(const nlohmann::json& json);
std::optional<AppFilters> decodeAppFilters(std::string_view text);

} // namespace korvane
