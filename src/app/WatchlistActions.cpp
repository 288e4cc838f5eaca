#include "app/WatchlistActions.h"

#include "app/LiveQuery.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

namespace korvane {

namespace WatchlistActions {

std::optional<WatchedApp> isWatched(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    try {
        FetchDescriptor descriptor;
        descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
        auto found = context.fetch<WatchedApp>(descriptor);
        if (!found.empty()) {
            return found.front();
        }
    } catch (const std::exception&) {
        // A failed read counts as not watched.
    }
    return std::nullopt;
}

bool toggle(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    const std::optional<WatchedApp> existing = isWatched(context, app.trackId, country);
    const bool added = !existing;
    try {
        if (existing) {
            context.remove(*existing);
        } else {
            WatchedApp entry(app, platform, country);
            context.insert(entry);
        }
        context.save();
    } catch (const std::exception&) {
        // A failed save is dropped without a message; the worker's context is shared by every
        // read, so it forgets the change rather than carry it into the next save.
        context.rollback();
    }
    return added;
}

} // namespace WatchlistActions

WatchedKeys::WatchedKeys(StoreWorker& worker, QObject* parent)
    : StorefrontKeys(
          worker, modelNames<WatchedApp>(),
          [](ModelContext& context) {
              Keys keys;
              for (const WatchedApp& app : context.fetch<WatchedApp>()) {
                  keys.emplace(app.trackId, app.country);
              }
              return keys;
          },
          parent)
{}

void WatchedKeys::toggle(const ITunesApp& app, Platform platform, const std::string& country)
{
    worker().run(
        [app, platform, country](ModelContext& context) { WatchlistActions::toggle(context, app, platform, country); });
}

} // namespace korvane
