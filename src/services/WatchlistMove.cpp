#include "services/WatchlistMove.h"

#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/WriteUnit.h"

namespace korvane::WatchlistMove {

Outcome apply(ModelContext& context, RecordId entry, const ITunesApp& found, const std::string& storefront,
              const std::function<Date()>& now)
{
    Outcome outcome = Outcome::failed;
    const bool saved = WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        const Predicate there = Predicate::equal("trackId", found.trackId) && Predicate::equal("country", storefront);
        if (writer.fetchCount<WatchedApp>(there) > 0) {
            outcome = Outcome::duplicate;
            return;
        }
        const bool present =
            writer.amend<WatchedApp>(entry, [&](WatchedApp& row) { row.moveTo(found, storefront, now()); });
        outcome = present ? Outcome::moved : Outcome::gone;
    });
    return saved ? outcome : Outcome::failed;
}

} // namespace korvane::WatchlistMove
