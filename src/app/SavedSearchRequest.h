#pragma once

#include "models/AppFilters.h"
#include "models/Platform.h"
#include "models/SortOrder.h"

#include <string>

namespace korvane {

/// A saved search handed from the saved-searches page to the search page, which applies it once.
struct SavedSearchRequest
{
    std::string query;
    Platform platform = Platform::mac;
    std::string storefront;
    SortOrder sort = SortOrder::relevance;
    AppFilters filters;

    bool operator==(const SavedSearchRequest&) const = default;
};

} // namespace korvane
