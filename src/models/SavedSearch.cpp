/*
 * Turns a search into plain stored fields and back into typed values. The constructor flattens
 * platform, sort order and filters to text, and the accessors parse that text again on each call,
 * so a change to a stored field shows at once. The summary is built from those accessors, and the
 * schema ties each stored name to its member.
 */
#include "models/SavedSearch.h"

#include "models/RecordRules.h"

#include <vector>

namespace korvane {

namespace {

std::string encodedFilters(const AppFilters& filters)
{
    // This runs inside the constructor's initializer list, so catching here lets the search be
    // created even when its criteria cannot be encoded.
    try {
        return encodeAppFilters(filters);
    } catch (const std::exception&) {
        return "{}";
    }
}

} // namespace

SavedSearch::SavedSearch(std::string name_, std::string query_, Platform platform_, std::string country_,
                         SortOrder sort_, const AppFilters& filters_, Date now)
    : name(std::move(name_))
    , query(std::move(query_))
    , platformRaw(rawValue(platform_))
    , country(std::move(country_))
    , sortRaw(rawValue(sort_))
    , filtersJSON(encodedFilters(filters_))
    , createdAt(now)
{}

SortOrder SavedSearch::sort() const
{
    return storedSortOrder(sortRaw);
}

AppFilters SavedSearch::filters() const
{
    return decodeAppFilters(filtersJSON).value_or(AppFilters{});
}

const Storefront& SavedSearch::storefront() const
{
    // An unknown country code yields the table's first row, whose flag the summary then shows; the
    // stored code is left unchanged.
    return RecordRules::storefrontOf(country);
}

std::string SavedSearch::summary() const
{
    // The first part already contains the separator that joinSummary puts between parts, so the
    // line reads evenly: platform, flag, "2 filters", sort label.
    std::vector<std::string> parts{RecordRules::platformTitle(platform()) + " \u00B7 " + storefront().flag};
    int active = filters().activeCount();
    if (active > 0) {
        parts.push_back(std::to_string(active) + " filter" + (active == 1 ? "" : "s"));
    }
    SortOrder order = sort();
    if (order != SortOrder::relevance) {
        parts.emplace_back(label(order));
    }
    return RecordRules::joinSummary(parts);
}

const ModelSchema<SavedSearch>& SavedSearch::schema()
{
    using M = SavedSearch;
    // Built on the first call and shared afterwards. A member not listed here, such as id, is not
    // among the mapped fields.
    static const ModelSchema<M> schema("SavedSearch", {
                                                          {"name", &M::name},
                                                          {"query", &M::query},
                                                          {"platformRaw", &M::platformRaw},
                                                          {"country", &M::country},
                                                          {"sortRaw", &M::sortRaw},
                                                          {"filtersJSON", &M::filtersJSON},
                                                          {"createdAt", &M::createdAt},
                                                          {"lastUsedAt", &M::lastUsedAt},
                                                      });
    return schema;
}

} // namespace korvane
