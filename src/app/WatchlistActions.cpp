#include "app/WatchlistActions.h"

#include "app/LiveQuery.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

namespace korvane {

namespace WatchlistActions {

std::optional<WatchedApp> isWatched(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    return firstForApp<WatchedApp>(context, trackId, country);
}

bool toggle(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    return toggleRecord(
        context, [&](ModelContext& store) { return isWatched(store, app.trackId, country); },
        [&] { return WatchedApp(app, platform, country); });
}

} // namespace WatchlistActions

WatchedKeys::WatchedKeys(StoreWorker& worker, QObject* parent)
    : RecordKeys(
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
    // The toggle's own unit joins the write's, so a failure inside it fails the write as a whole.
    m_worker.write(
        toggleDescription(app, contains(app.trackId, country)),
        [app, platform, country](ModelContext& context) { WatchlistActions::toggle(context, app, platform, country); });
}

QString WatchedKeys::toggleDescription(const ITunesApp& app, bool watched)
{
    const QString name = QString::fromStdString(app.trackName);
    return watched ? tr("Remove \u201C%1\u201D from the watchlist").arg(name)
                   : tr("Add \u201C%1\u201D to the watchlist").arg(name);
}

} // namespace korvane
