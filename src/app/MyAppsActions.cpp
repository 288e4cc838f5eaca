#include "app/MyAppsActions.h"

#include "app/LiveQuery.h"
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

void OwnedKeys::toggle(const ITunesApp& app, Platform platform, const std::string& country)
{
    m_worker.write(toggleDescription(app, contains(app.trackId, country)),
                   [app, platform, country](ModelContext& context) {
                       MyAppsActions::toggleOwned(context, app, platform, country);
                   });
}

QString OwnedKeys::toggleDescription(const ITunesApp& app, bool owned)
{
    const QString name = QString::fromStdString(app.trackName);
    return owned ? tr("Remove \u201C%1\u201D from My Apps").arg(name) : tr("Add \u201C%1\u201D to My Apps").arg(name);
}

void OwnedKeys::remove(std::int64_t trackId, const std::string& country)
{
    m_worker.write(tr("Remove the app from My Apps"), [trackId, country](ModelContext& context) {
        MyAppsActions::removeEvery(context, trackId, country);
    });
}

} // namespace korvane
