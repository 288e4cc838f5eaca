#include "services/MyAppsActions.h"

#include "platform/ModelContext.h"
#include "platform/Predicate.h"

#include <vector>

namespace korvane::MyAppsActions {

namespace {

std::vector<OwnedApp> recordsOf(ModelContext& context, std::int64_t trackId, const std::string& country,
                                std::optional<std::int64_t> limit = std::nullopt)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
    descriptor.limit = limit;
    return context.fetch<OwnedApp>(descriptor);
}

void saveOrForget(ModelContext& context)
{
    try {
        context.save();
    } catch (const std::exception&) {
        // A context shared by every read forgets a change it cannot save rather than carry it on.
        context.rollback();
    }
}

} // namespace

std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    try {
        auto found = recordsOf(context, trackId, country, 1);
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
        return 0;
    }
    for (const OwnedApp& record : found) {
        context.remove(record);
    }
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
    OwnedApp added(app, platform, country, true, std::nullopt);
    context.insert(added);
    saveOrForget(context);
    return true;
}

} // namespace korvane::MyAppsActions
