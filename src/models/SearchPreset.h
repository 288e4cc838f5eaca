#pragma once

#include "models/AppFilters.h"
#include "models/SortOrder.h"

#include <string>
#include <vector>

namespace korvane {

/// A suggested search from a fixed table; the hidden-suggestions list refers to it by `id`.
struct SearchPreset
{
    std::string id;
    std::string name;
    std::string detail;
    std::string symbolName;
    AppFilters filters;
    SortOrder sort = SortOrder::relevance;

    /// The fixed table of presets.
    static const std::vector<SearchPreset>& all();
};

} // namespace korvane
