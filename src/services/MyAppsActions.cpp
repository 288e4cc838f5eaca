#include "services/MyAppsActions.h"

#include "platform/ModelContext.h"
#include "platform/Predicate.h"

namespace korvane::MyAppsActions {

std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    try {
        FetchDescriptor descriptor;
        descriptor.predicate = Predicate::equal("trackId", trackId) && Predicate::equal("country", country);
        descriptor.limit = 1;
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
            OwnedApp owned(app, platform, country, true, std::nullopt);
            context.insert(owned);
        }
        context.save();
    } catch (const std::exception&) {
        context.rollback();
    }
    return !existing;
}

} // namespace korvane::MyAppsActions
