#include "app/MyAppsActions.h"

#include "app/LiveQuery.h"
#include "app/StoreWorker.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

namespace korvane {

namespace MyAppsActions {

std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    return firstForApp<OwnedApp>(context, trackId, country);
}

bool toggleOwned(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    return toggleRecord(context, existingOwnedApp(context, app.trackId, country),
                        [&] { return OwnedApp(app, platform, country, true, std::nullopt); });
}

} // namespace MyAppsActions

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

} // namespace korvane
