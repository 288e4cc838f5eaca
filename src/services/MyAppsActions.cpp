#include "services/MyAppsActions.h"

#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/WriteUnit.h"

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
    int removed = 0;
    // A context shared by every read forgets a change it cannot save rather than carry it on.
    WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        const std::vector<OwnedApp> found = recordsOf(writer, trackId, country);
        for (const OwnedApp& record : found) {
            writer.remove(record);
        }
        removed = static_cast<int>(found.size());
    });
    return removed;
}

bool toggleOwned(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    bool adds = false;
    // As above; the answer is still what the call meant to do.
    WriteUnit::applyOrForget(context, [&](ModelContext& writer) {
        const std::vector<OwnedApp> found = recordsOf(writer, app.trackId, country);
        for (const OwnedApp& record : found) {
            writer.remove(record);
        }
        adds = found.empty();
        if (adds) {
            OwnedApp added(app, platform, country, true, std::nullopt);
            writer.insert(added);
        }
    });
    return adds;
}

} // namespace korvane::MyAppsActions
