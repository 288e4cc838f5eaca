#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/PersistedModel.h"

#include <functional>
#include <string>

namespace korvane {

class ModelContext;

/// Moving a watched entry to another storefront.
namespace WatchlistMove {

/// How a move ended.
enum class Outcome
{
    moved,
    /// The app is watched in the target storefront already.
    duplicate,
    /// The entry is no longer on the watchlist.
    gone,
    /// The change could not be saved.
    failed,
};

/// Moves the entry to `storefront`, with the app as that store answered for it; `now` dates the
/// check. The check for a duplicate, the read of the entry and the save are one write unit, so that
/// a price check never writes the old storefront's price between them; what else changed in the
/// entry meanwhile stays.
Outcome apply(ModelContext& context, RecordId entry, const ITunesApp& found, const std::string& storefront,
              const std::function<Date()>& now = Date::now);

} // namespace WatchlistMove

} // namespace korvane
