#include "cli/CLIFilterStages.h"

#include "cli/CLILocalStore.h"
#include "cli/CLIOptions.h"
#include "cli/CLIStoreClients.h"
#include "models/SortOrder.h"
#include "platform/AppPaths.h"
#include "services/Chunked.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace korvane::CLICommands {

namespace {

constexpr long kFlagsChunk = 50;

using FlagsMap = std::map<std::int64_t, AppFlags>;

// One request per chunk; a failed chunk is kept as a failure so that the others still count.
template <class Take>
void askInChunks(CatalogClient& catalog, const std::vector<std::int64_t>& ids, bool isMac, const std::string& country,
                 CLIPartFailures& failures, Take take)
{
    if (ids.empty()) {
        return;
    }
    for (const auto& chunk : chunked(ids, kFlagsChunk)) {
        try {
            for (const auto& [id, flags] : catalog.checkedFlags(chunk, isMac, country)) {
                // Only the asked ids: an answer never changes an app it was not asked about.
                if (std::find(chunk.begin(), chunk.end(), id) != chunk.end()) {
                    take(id, flags);
                }
            }
        } catch (...) {
            const std::string part = "the " + std::string(isMac ? "Mac " : "") + "catalog details of " +
                                     std::to_string(chunk.size()) + (chunk.size() == 1 ? " app" : " apps");
            failures.keepCurrent(part);
            // Each app of the chunk learns that its facts were not had, so that no row reads the
            // record's lack of them as none.
            AppFlags unknown;
            unknown.failure = failures.reason(part).value_or(part);
            for (const std::int64_t id : chunk) {
                take(id, unknown);
            }
        }
    }
}

} // namespace

void loadFlags(std::vector<ITunesApp>& apps, const std::string& country, Platform platform, CLIContext& context,
               CLIPartFailures& failures)
{
    if (apps.empty()) {
        return;
    }
    std::unique_ptr<CatalogClient> catalog;
    try {
        catalog = makeCatalogClient(context);
    } catch (...) {
        failures.keepCurrent("the catalog details");
        AppFlags unknown;
        unknown.failure = failures.reason("the catalog details").value_or("the catalog details");
        for (auto& app : apps) {
            app.apply(unknown);
        }
        return;
    }
    std::vector<std::int64_t> macIds;
    std::vector<std::int64_t> otherIds;
    for (const auto& app : apps) {
        (app.kind == "mac-software" ? macIds : otherIds).push_back(app.trackId);
    }
    FlagsMap facts;
    const auto store = [&facts](std::int64_t id, const AppFlags& flags) {
        facts[id] = flags;
    };
    askInChunks(*catalog, macIds, true, country, failures, store);
    askInChunks(*catalog, otherIds, false, country, failures, store);
    if (platform == Platform::mac) {
        // An iPhone or iPad app with a Mac build shows the Mac store's rating in a Mac search.
        askInChunks(*catalog, otherIds, true, country, failures, [&facts](std::int64_t id, AppFlags flags) {
            if (flags.hasMacBuild == true) {
                flags.clearsRating = !flags.rating.has_value();
                facts[id] = std::move(flags);
            }
        });
    }
    for (auto& app : apps) {
        if (const auto found = facts.find(app.trackId); found != facts.end()) {
            app.apply(found->second);
        }
    }
}

std::unordered_set<std::int64_t> ownedTrackIds(bool hideOwned)
{
    std::unordered_set<std::int64_t> owned;
    std::error_code error;
    if (!hideOwned || !std::filesystem::exists(AppPaths::storeFile(), error)) {
        return owned;
    }
    CLILocalStore store = CLILocalStore::open();
    auto statement = store.prepare("SELECT ZTRACKID FROM ZOWNEDAPP");
    while (statement.step()) {
        if (const auto id = statement.integer(0)) {
            owned.insert(*id);
        }
    }
    return owned;
}

std::optional<std::string> sortWord(std::string_view sortRaw)
{
    const auto order = sortOrderFromRaw(sortRaw);
    if (!order || *order == SortOrder::relevance) {
        return std::nullopt;
    }
    return std::string(optionWord(*order));
}

} // namespace korvane::CLICommands
