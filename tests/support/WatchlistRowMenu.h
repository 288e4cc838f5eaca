#pragma once

#include "models/PersistedModel.h"

#include <QString>

namespace korvane {
class WatchlistPage;
}

namespace korvane::test {

/// Clicks the menu button on the watchlist card of `entry`, scrolled into view, and chooses the item
/// `item` of the menu it opens, as a user does, once the item is in use. False when the page shows no
/// such card, or the menu or its item did not show, or the item stayed out of use.
bool chooseFromWatchlistRowMenu(WatchlistPage& page, RecordId entry, const QString& item);

} // namespace korvane::test
