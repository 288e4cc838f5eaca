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
    m_worker.run([app, platform, country](ModelContext& context) {
        MyAppsActions::toggleOwned(context, app, platform, country);
    });
}

void OwnedKeys::remove(std::int64_t trackId, const std::string& country)
{
    m_worker.run([trackId, country](ModelContext& context) { MyAppsActions::removeEvery(context, trackId, country); });
}

} // namespace korvane
