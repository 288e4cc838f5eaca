/*
 * Moves a watched entry to another storefront inside a caller's write unit or one of its own,
 * reporting a duplicate or missing entry as an outcome.
 */
#include "services/WatchlistMove.h"

#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/WriteUnit.h"

namespace korvane::WatchlistMove {

Outcome move(ModelContext& writer, RecordId entry, const ITunesApp& found, const std::string& storefront,
             const std::function<Date()>& now)
{
    const Predicate there = Predicate::equal("trackId", found.trackId) && Predicate::equal("country", storefront);
    // The entry itself is counted too, so moving it to the storefront it is already in ends as a
    // duplicate.
    if (writer.fetchCount<WatchedApp>(there) > 0) {
        return Outcome::duplicate;
    }
    const bool present =
        writer.amend<WatchedApp>(entry, [&](WatchedApp& row) { row.moveTo(found, storefront, now()); });
    return present ? Outcome::moved : Outcome::gone;
}

Outcome apply(ModelContext& context, RecordId entry, const ITunesApp& found, const std::string& storefront,
              const std::function<Date()>& now)
{
    Outcome outcome = Outcome::failed;
    const bool saved = WriteUnit::applyOrForget(
        context, [&](ModelContext& writer) { outcome = move(writer, entry, found, storefront, now); });
    // An outcome of moved holds only once saved, so a failed save overrides it.
    return saved ? outcome : Outcome::failed;
}

} // namespace korvane::WatchlistMove
