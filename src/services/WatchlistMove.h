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

/// Marks the entry moved to `storefront`, with the app as that store answered for it; `now` dates
/// the check. Run inside the write unit that saves it, so that a price check never writes the old
/// storefront's price between the check for a duplicate, the read of the entry and the save; what
/// else changed in the entry meanwhile stays. Never `failed`: saving is the unit's.
Outcome move(ModelContext& writer, RecordId entry, const ITunesApp& found, const std::string& storefront,
             const std::function<Date()>& now = Date::now);

/// `move` saved in a write unit of its own; `failed`, with nothing written, when it cannot be.
Outcome apply(ModelContext& context, RecordId entry, const ITunesApp& found, const std::string& storefront,
              const std::function<Date()>& now = Date::now);

} // namespace WatchlistMove

} // namespace korvane
