/*
 * Builds the preset table on the first call and returns the same vector from then on, so
 * references into it stay valid while the program runs.
 */
#include "models/SearchPreset.h"

namespace korvane {

const std::vector<SearchPreset>& SearchPreset::all()
{
    static const std::vector<SearchPreset> presets = [] {
        // Criteria not set here keep their AppFilters defaults.
        AppFilters maintained;
        maintained.updatedWithin = UpdatedFilter::sixMonths;
        maintained.purchases = PurchaseFilter::buyOutright;
        return std::vector<SearchPreset>{{"buy-once-maintained", "Buy Once, Still Maintained",
                                          "Apps you can own outright, updated in the last 6 months", "lock.open.fill",
                                          maintained, SortOrder::relevance}};
    }();
    return presets;
}

} // namespace korvane
