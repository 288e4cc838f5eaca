#pragma once

#include "models/CachedApp.h"
#include "models/Date.h"

#include <vector>

namespace korvane {

class ModelContext;

/// A viewed app and the time its view reads at: its stamp, or for a stamp saved while the clock ran
/// ahead, now or the time of the earliest view saved after it, whichever is earlier.
struct RecentViewRow
{
    CachedApp app;
    Date viewedAt;
};

/// The apps viewed last, at most `limit`, newest first as their views read at `now`, views of one time
/// in the order they were saved in. Every stamp ahead of the clock is read with the newest others, so
/// that the limit cuts the same rows that the order puts last. Throws StoreError.
std::vector<RecentViewRow> recentlyViewedRows(ModelContext& context, int limit, Date now);

} // namespace korvane
