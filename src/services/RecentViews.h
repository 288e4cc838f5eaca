#pragma once

#include "models/CachedApp.h"
#include "models/Date.h"

#include <vector>

namespace korvane {

class ModelContext;

/// The apps viewed last, at most `limit`, newest first as their view stamps read at `now`: a stamp
/// saved while the clock ran ahead reads as now and sorts below a view made now. Every stamp ahead of
/// the clock is read with the newest others, so that the limit cuts the same rows that the order puts
/// last. Throws StoreError.
std::vector<CachedApp> recentlyViewedRows(ModelContext& context, int limit, Date now);

} // namespace korvane
