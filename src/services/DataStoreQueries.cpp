/*
 * Helpers for large reads: one cuts a long id list into fetch-sized groups, the other prepares a
 * narrow SELECT over one storefront's rows.
 */
#include "services/DataStoreQueries.h"

#include "platform/ModelContext.h"

#include <unordered_set>

namespace korvane {

std::vector<std::vector<std::int64_t>> Queries::idGroups(const std::vector<std::int64_t>& trackIds)
{
    std::vector<std::vector<std::int64_t>> groups;
    std::unordered_set<std::int64_t> seen;
    for (std::int64_t id : trackIds) {
        // A repeated id could land in two groups and have its rows fetched twice.
        if (!seen.insert(id).second) {
            continue;
        }
        // A group is opened only when an id is ready for it, so none is empty: 25,000 distinct ids
        // give 10,000, 10,000 and 5,000, and no ids give no groups.
        if (groups.empty() || groups.back().size() == kIdsPerFetch) {
            groups.emplace_back();
        }
        groups.back().push_back(id);
    }
    return groups;
}

SqliteStatement Queries::selectInCountry(ModelContext& context, const EntityInfo& entity,
                                         std::initializer_list<std::string_view> attributes, const std::string& country)
{
    const auto column = [&](std::string_view name) {
        const AttributeInfo* attribute = entity.attribute(name);
        if (!attribute) {
            throw StoreError("The model " + entity.name + " has no attribute " + std::string(name));
        }
        return attribute->column;
    };
    // Z_PK takes result column 0, so the named attributes are read from column 1 on, in the order
    // given.
    std::string sql = "SELECT Z_PK";
    for (std::string_view name : attributes) {
        sql += ", " + column(name);
    }
    sql += " FROM " + entity.table + " WHERE " + column("country") + " = ?";
    SqliteStatement statement = context.connection().prepare(sql);
    statement.bind(1, std::string_view(country));
    return statement;
}

} // namespace korvane
