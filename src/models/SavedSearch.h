#pragma once

#include "models/AppFilters.h"
#include "models/Date.h"
#include "models/PersistedModel.h"
#include "models/Platform.h"
#include "models/SortOrder.h"
#include "models/Storefront.h"

#include <optional>
#include <string>

namespace korvane {

/// A search the user kept: query, platform, storefront, sort order and filter criteria.
struct SavedSearch
{
    RecordId id = RecordId::temporary();
    std::string name;
    std::string query;
    std::string platformRaw;
    std::string country;
    std::string sortRaw;
    /// The criteria in their saved JSON form.
    std::string filtersJSON;
    Date createdAt;
    std::optional<Date> lastUsedAt;

    SavedSearch() = default;
    SavedSearch(std::string name, std::string query, Platform platform, std::string country, SortOrder sort,
                const AppFilters& filters, Date now = Date::now());

    Platform platform() const { return platformFromStoredRaw(platformRaw); }

    /// Any text that names no sort order reads as relevance.
    SortOrder sort() const;
    /// Unreadable criteria read as the neutral filters.
    AppFilters filters() const;
    const Storefront& storefront() const;
    /// Platform and flag, then the number of active criteria and the sort order when not relevance.
    std::string summary() const;

    bool operator==(const SavedSearch& other) const { return id == other.id; }

    static const ModelSchema<SavedSearch>& schema();
};

} // namespace korvane
