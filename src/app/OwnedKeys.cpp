/*
 * Supplies the set of owned apps, each as a track id with its storefront, by reading the OwnedApp
 * records, and hands changes to the store worker.
 */
#include "app/OwnedKeys.h"

#include "app/LiveQuery.h"
#include "platform/ModelContext.h"
#include "services/MyAppsActions.h"

namespace korvane {

OwnedKeys::OwnedKeys(StoreWorker& worker, QObject* parent)
    : StorefrontKeys(
          worker, modelNames<OwnedApp>(),
          [](ModelContext& context) {
              Keys keys;
              for (const OwnedApp& app : context.fetch<OwnedApp>()) {
                  keys.emplace(app.trackId, app.country);
              }
              return keys;
          },
          parent)
{}

void OwnedKeys::toggle(const ITunesApp& app, Platform platform, const std::string& country)
{
    // Captured by copy, because the caller's references may be gone when the worker runs the
    // change.
    worker().run([app, platform, country](ModelContext& context) {
        MyAppsActions::toggleOwned(context, app, platform, country);
    });
}

void OwnedKeys::remove(std::int64_t trackId, const std::string& country)
{
    worker().run([trackId, country](ModelContext& context) { MyAppsActions::removeEvery(context, trackId, country); });
}

} // namespace korvane
