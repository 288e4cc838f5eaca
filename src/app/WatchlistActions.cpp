/*
 * Adds and removes WatchedApp entries, looked up by track id and country. The WatchlistActions
 * functions work in the caller's ModelContext and look for existing entries inside the same
 * WriteUnit that changes them. WatchedKeys supplies the query for the set of watched pairs and
 * hands its own changes to the StoreWorker, which reach the store through those same functions.
 */
#include "app/WatchlistActions.h"

#include "app/LiveQuery.h"
#include "app/ShownText.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/WriteUnit.h"

#include <vector>

namespace korvane {

namespace {

// Inside the unit that changes them: a failed read fails the change rather than count as none.
std::vector<WatchedApp> watchEntriesOf(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
    return context.fetch<WatchedApp>(descriptor);
}

} // namespace

namespace WatchlistActions {

std::optional<WatchedApp> isWatched(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    return firstForApp<WatchedApp>(context, trackId, country);
}

// False when the pair is already watched. The platform is not part of the lookup, so adding again
// with another platform leaves the stored entry as it was.
bool add(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    bool added = false;
    WriteUnit::apply(context, [&](ModelContext& store) {
        if (watchEntriesOf(store, app.trackId, country).empty()) {
            WatchedApp entry(app, platform, country);
            store.insert(entry);
            added = true;
        }
    });
    return added;
}

bool remove(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    bool removed = false;
    WriteUnit::apply(context, [&](ModelContext& store) {
        // Takes out every match, so duplicates of a pair go together; with no match the result
        // stays false.
        for (const WatchedApp& entry : watchEntriesOf(store, trackId, country)) {
            store.remove(entry);
            removed = true;
        }
    });
    return removed;
}

} // namespace WatchlistActions

WatchedKeys::WatchedKeys(StoreWorker& worker, QObject* parent)
    : RecordKeys(
          worker, modelNames<WatchedApp>(),
          [](ModelContext& context) {
              Keys keys;
              for (const WatchedApp& app : context.fetch<WatchedApp>()) {
                  // The set folds duplicates: two entries for the same track id and country give
                  // one key.
                  keys.emplace(app.trackId, app.country);
              }
              return keys;
          },
          parent)
{}

void WatchedKeys::setWatched(const ITunesApp& app, Platform platform, const std::string& country, bool watch)
{
    // Captured by value, because the change may run after the caller's app and country are gone.
    m_worker.write(changeDescription(app, watch), [app, platform, country, watch](ModelContext& context) {
        change(context, app, platform, country, watch);
    });
}

QString WatchedKeys::changeDescription(const ITunesApp& app, bool watch)
{
    const QString name = ShownText::lineFrom(app.trackName);
    return watch ? tr("Add \u201C%1\u201D to the watchlist").arg(name)
                 : tr("Remove \u201C%1\u201D from the watchlist").arg(name);
}

// The results of add and remove are dropped: asking for the state that already holds changes no
// entry.
void WatchedKeys::change(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country,
                         bool watch)
{
    if (watch) {
        WatchlistActions::add(context, app, platform, country);
    } else {
        WatchlistActions::remove(context, app.trackId, country);
    }
}

} // namespace korvane
