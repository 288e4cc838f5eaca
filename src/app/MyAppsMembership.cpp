/*
 * Looks up, adds and removes the My Apps records of an app in one storefront, and puts those
 * changes on the store's worker for callers on the main thread. A toggle looks first, then either
 * removes every match or inserts one new record; a save that fails is rolled back in both cases.
 * The key set is not changed here directly: the base class rebuilds it through the function it is
 * given.
 */
#include "app/MyAppsMembership.h"

#include "app/LiveQuery.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <vector>

namespace korvane {

namespace MyAppsMembership {

namespace {

std::vector<OwnedApp> recordsOf(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
    return context.fetch<OwnedApp>(descriptor);
}

void saveOrForget(ModelContext& context)
{
    try {
        context.save();
    } catch (const std::exception&) {
        // The worker's context is shared by every read, so a change that cannot be saved is forgotten
        // rather than carried into the next save.
        context.rollback();
    }
}

} // namespace

std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    try {
        auto found = recordsOf(context, trackId, country);
        if (!found.empty()) {
            return std::move(found.front());
        }
    } catch (const std::exception&) {
        // A failed read counts as not owned.
    }
    return std::nullopt;
}

int removeEvery(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    std::vector<OwnedApp> found;
    try {
        found = recordsOf(context, trackId, country);
    } catch (const std::exception&) {
        // A failed read answers like an app without records: zero, with nothing changed in the
        // context.
        return 0;
    }
    for (const OwnedApp& record : found) {
        context.remove(record);
    }
    // Without a match the context holds no change of this call, so there is no save either.
    if (!found.empty()) {
        saveOrForget(context);
    }
    return static_cast<int>(found.size());
}

bool toggleOwned(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    if (existingOwnedApp(context, app.trackId, country)) {
        removeEvery(context, app.trackId, country);
        return false;
    }
    // True marks the record as added by hand; the empty last argument stands where a scan would
    // pass the installed bundle.
    OwnedApp added(app, platform, country, true, std::nullopt);
    context.insert(added);
    saveOrForget(context);
    return true;
}

} // namespace MyAppsMembership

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
    // The job outlives this call, so it holds its own copies of the app and the country.
    worker().run([app, platform, country](ModelContext& context) {
        MyAppsMembership::toggleOwned(context, app, platform, country);
    });
}

void OwnedKeys::remove(std::int64_t trackId, const std::string& country)
{
    worker().run(
        [trackId, country](ModelContext& context) { MyAppsMembership::removeEvery(context, trackId, country); });
}

} // namespace korvane
