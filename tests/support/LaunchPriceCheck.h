#pragma once

#include "app/Services.h"
#include "app/WatchlistMonitor.h"

namespace korvane::test {

/// Whether the price check that the services start with has ended. The check begins with them (the
/// tray's menu or the main window's first showing starts them) and reads the watchlist on a worker
/// whenever that comes: an app watched before it ended may be checked too, at the price the fake
/// store answers. Wait for it (QTRY_VERIFY) before watching apps whose stored prices a test counts
/// on.
inline bool launchPriceCheckEnded(Services& services)
{
    return services.isStarted() && !services.monitor().isRefreshing();
}

} // namespace korvane::test
