#pragma once

#include "platform/Predicate.h"
#include "platform/SqliteConnection.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class ModelContext;

/// Prices closer than this are the same price.
inline constexpr double kPriceTolerance = 0.001;

/// Binary fractions blur the tolerance (1.0 - 0.999 is a little more than 0.001); amounts this close
/// to it count as within it.
inline constexpr double kToleranceSlack = 1e-9;

inline bool priceDropped(double from, double to)
{
    return from - to > kPriceTolerance + kToleranceSlack;
}

inline bool priceRose(double from, double to)
{
    return priceDropped(to, from);
}

inline bool priceMoved(double from, double to)
{
    return priceDropped(from, to) || priceRose(from, to);
}

/// The fetches the database service makes again and again.
namespace Queries {

/// Apps per fetch when a fetch names many apps, well below SQLite's limit of bound values.
inline constexpr std::size_t kIdsPerFetch = 10000;

inline Predicate inCountry(const std::string& country)
{
    return Predicate::equal("country", country);
}

inline FetchDescriptor ofApp(std::int64_t trackId, const std::string& country, std::vector<SortKey> sortBy = {})
{
    return {Predicate::equal("trackId", trackId) && inCountry(country), std::move(sortBy), std::nullopt};
}

/// The rows of some apps of a storefront; the ids should be distinct and at most kIdsPerFetch.
inline FetchDescriptor ofApps(const std::vector<std::int64_t>& trackIds, const std::string& country,
                              std::vector<SortKey> sortBy = {})
{
    std::vector<PredicateValue> values(trackIds.begin(), trackIds.end());
    return {Predicate::in("trackId", std::move(values)) && inCountry(country), std::move(sortBy), std::nullopt};
}

inline FetchDescriptor ofCountry(const std::string& country, std::vector<SortKey> sortBy = {})
{
    return {inCountry(country), std::move(sortBy), std::nullopt};
}

/// Z_PK and the named attributes of the model's rows in one storefront, in no order, for reads of
/// millions of rows that need a few columns. Throws StoreError.
SqliteStatement selectInCountry(ModelContext& context, const EntityInfo& entity,
                                std::initializer_list<std::string_view> attributes, const std::string& country);

/// The ids once each, in first-seen order, cut into groups of at most kIdsPerFetch.
std::vector<std::vector<std::int64_t>> idGroups(const std::vector<std::int64_t>& trackIds);

} // namespace Queries

} // namespace korvane
