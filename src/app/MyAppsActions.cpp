#include "app/MyAppsActions.h"

#include "app/LiveQuery.h"
#include "app/StoreWorker.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

namespace korvane {

namespace MyAppsActions {

std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    try {
        FetchDescriptor descriptor;
        descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
        auto found = context.fetch<OwnedApp>(descriptor);
        if (!found.empty()) {
            return found.front();
        }
    } catch (const std::exception&) {
        // A failed read counts as not owned.
    }
    return std::nullopt;
}

bool toggleOwned(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    const std::optional<OwnedApp> existing = existingOwnedApp(context, app.trackId, country);
    try {
        if (existing) {
            context.remove(*existing);
        } else {
            OwnedApp added(app, platform, country, true, std::nullopt);
            context.insert(added);
        }
        context.save();
    } catch (const std::exception&) {
        // A failed save is dropped; the worker's shared context forgets it.
        context.rollback();
    }
    return !existing;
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
