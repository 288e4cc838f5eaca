/*
 * Gives the base class a function that rebuilds the set of owned track id and country pairs from
 * the store, and turns user changes into write jobs for the store's worker. Neither setOwned nor
 * remove touches the set itself. Each write goes out with a description that is made before the
 * job starts.
 */
#include "app/MyAppsActions.h"

#include "app/LiveQuery.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "platform/ModelContext.h"

namespace korvane {

OwnedKeys::OwnedKeys(StoreWorker& worker, QObject* parent)
    : RecordKeys(
          worker, modelNames<OwnedApp>(),
          [](ModelContext& context) {
              Keys keys;
              for (const OwnedApp& owned : context.fetch<OwnedApp>()) {
                  keys.emplace(owned.trackId, owned.country);
              }
              return keys;
          },
          parent)
{}

void OwnedKeys::setOwned(const ITunesApp& app, Platform platform, const std::string& country, bool own)
{
    // The job runs later on the worker, so it captures copies: references to the arguments could
    // be dangling by then.
    m_worker.write(changeDescription(app, own), [app, platform, country, own](ModelContext& context) {
        change(context, app, platform, country, own);
    });
}

QString OwnedKeys::changeDescription(const ITunesApp& app, bool own)
{
    const QString name = ShownText::lineFrom(app.trackName);
    return own ? tr("Add \u201C%1\u201D to My Apps").arg(name) : tr("Remove \u201C%1\u201D from My Apps").arg(name);
}

void OwnedKeys::change(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country,
                       bool own)
{
    if (own) {
        MyAppsActions::addByHand(context, app, platform, country);
    } else {
        MyAppsActions::removeEvery(context, app.trackId, country);
    }
}

void OwnedKeys::remove(std::int64_t trackId, const std::string& country)
{
    m_worker.write(tr("Remove the app from My Apps"), [trackId, country](ModelContext& context) {
        MyAppsActions::removeEvery(context, trackId, country);
    });
}

} // namespace korvane
