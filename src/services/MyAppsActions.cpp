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
    auto found = recordsOf(context, trackId, country, 1);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

int removeEvery(ModelContext& context, std::int64_t trackId, const std::string& country)
{
    int removed = 0;
    WriteUnit::apply(context, [&](ModelContext& writer) {
        const std::vector<OwnedApp> found = recordsOf(writer, trackId, country);
        for (const OwnedApp& record : found) {
            writer.remove(record);
        }
        removed = static_cast<int>(found.size());
    });
    return removed;
}

bool addByHand(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country)
{
    bool added = false;
    WriteUnit::apply(context, [&](ModelContext& writer) {
        if (recordsOf(writer, app.trackId, country, 1).empty()) {
            OwnedApp record(app, platform, country, true, std::nullopt);
            writer.insert(record);
            added = true;
        }
    });
    return added;
}

} // namespace korvane::MyAppsActions
