#include "services/RatingsService.h"

#include "platform/StoreError.h"
#include "services/Chunked.h"

#include <algorithm>
#include <set>

namespace korvane {

namespace {

bool isMacSoftware(const ITunesApp& app)
{
    return app.kind == "mac-software";
}

std::vector<std::int64_t> trackIds(const std::vector<ITunesApp>& apps)
{
    std::vector<std::int64_t> ids;
    ids.reserve(apps.size());
    for (const auto& app : apps) {
        ids.push_back(app.trackId);
    }
    return ids;
}

/// The flags of apps that the catalog could not be asked about: the failure and no facts.
RatingsService::Batch failed(const std::vector<std::int64_t>& ids, const std::string& reason)
{
    RatingsService::Batch batch;
    for (const auto id : ids) {
        batch[id].failure = reason;
    }
    return batch;
}

} // namespace

/// One run of the stream: the handler's answer and the caller's token decide whether it goes on.
class RatingsService::Run
{
public:
    Run(const BatchHandler& onBatch, const CancelToken& cancel)
        : m_onBatch(onBatch)
        , m_cancel(cancel)
    {}

    const CancelToken& cancel() const { return m_cancel; }

    bool stopped() const { return m_stopped || m_cancel.isCancelled(); }

    void emit(const Batch& batch)
    {
        if (!m_stopped && !m_onBatch(batch)) {
            m_stopped = true;
        }
    }

private:
    const BatchHandler& m_onBatch;
    const CancelToken& m_cancel;
    bool m_stopped = false;
};

RatingsService::RatingsService(CatalogClient& catalog, AppDatabase& store, std::function<Date()> now)
    : m_catalog(catalog)
    , m_store(store)
    , m_now(std::move(now))
{}

bool RatingsService::hasIncompleteFlags(const ITunesApp& app)
{
    if (isMacSoftware(app) && (app.userRatingCount.value_or(0) == 0 || !app.needsRosetta)) {
        return true;
    }
    return !app.hasInAppPurchases || (app.hasInAppPurchases == true && !app.hasUnlockPurchase);
}

void RatingsService::ratings(const std::vector<ITunesApp>& apps, const std::string& country,
                             std::optional<Platform> platform, const BatchHandler& onBatch,
                             const CancelToken& cancel) const
{
    const Wanted wanted = sortOut(apps, platform);
    if (wanted.incomplete.empty() && wanted.otherPlatform.empty()) {
        return;
    }
    Run run(onBatch, cancel);
    std::vector<ITunesApp> remaining = emitStored(wanted.incomplete, country, run);
    const auto withoutMacBuild = emitMacBuilds(wanted.otherPlatform, country, run);
    remaining.insert(remaining.end(), withoutMacBuild.begin(), withoutMacBuild.end());
    fetchFlags(remaining, country, run);
}

RatingsService::Wanted RatingsService::sortOut(const std::vector<ITunesApp>& apps, std::optional<Platform> platform)
{
    Wanted wanted;
    for (const auto& app : apps) {
        if (platform == Platform::mac && !isMacSoftware(app)) {
            wanted.otherPlatform.push_back(app);
        } else if (hasIncompleteFlags(app)) {
            wanted.incomplete.push_back(app);
        }
    }
    return wanted;
}

std::vector<ITunesApp> RatingsService::emitStored(const std::vector<ITunesApp>& apps, const std::string& country,
                                                  Run& run) const
{
    Batch cached;
    try {
        cached = m_store.cachedFlags(trackIds(apps), country, m_now().addingSeconds(-kFreshness));
    } catch (const StoreError&) {
        // Stored flags only spare requests: without them the catalog is asked, and its answer or its
        // failure is what the list shows.
    }
    if (!cached.empty()) {
        run.emit(cached);
    }
    std::vector<ITunesApp> remaining;
    std::copy_if(apps.begin(), apps.end(), std::back_inserter(remaining),
                 [&cached](const ITunesApp& app) { return !cached.contains(app.trackId); });
    return remaining;
}

std::vector<ITunesApp> RatingsService::emitMacBuilds(const std::vector<ITunesApp>& apps, const std::string& country,
                                                     Run& run) const
{
    std::vector<ITunesApp> withoutMacBuild;
    for (const auto& chunk : chunked(trackIds(apps), kChunkSize)) {
        if (run.stopped()) {
            break;
        }
        Batch result;
        try {
            result = m_catalog.checkedFlags(chunk, true, country, run.cancel());
        } catch (const std::exception&) {
            // Not known to have a Mac build: the apps are asked for their own flags next, and a failure
            // there is told.
        }
        Batch batch;
        for (const auto id : chunk) {
            const auto found = result.find(id);
            if (found != result.end() && found->second.hasMacBuild == true) {
                AppFlags flags = found->second;
                flags.clearsRating = !flags.rating;
                batch[id] = flags;
                continue;
            }
            const auto app = std::find_if(apps.begin(), apps.end(),
                                          [id](const ITunesApp& candidate) { return candidate.trackId == id; });
            if (hasIncompleteFlags(*app)) {
                withoutMacBuild.push_back(*app);
            }
        }
        if (!batch.empty()) {
            run.emit(batch);
        }
    }
    return withoutMacBuild;
}

void RatingsService::fetchFlags(const std::vector<ITunesApp>& apps, const std::string& country, Run& run) const
{
    std::vector<std::int64_t> macIds;
    std::vector<std::int64_t> otherIds;
    for (const auto& app : apps) {
        (isMacSoftware(app) ? macIds : otherIds).push_back(app.trackId);
    }
    for (const auto& [ids, isMac] : {std::pair{&macIds, true}, std::pair{&otherIds, false}}) {
        for (const auto& chunk : chunked(*ids, kChunkSize)) {
            if (run.stopped()) {
                break;
            }
            Batch flags;
            try {
                flags = m_catalog.checkedFlags(chunk, isMac, country, run.cancel());
            } catch (const CancelledError&) {
                break;
            } catch (const std::exception& error) {
                run.emit(failed(chunk, error.what()));
                continue;
            }
            if (!flags.empty()) {
                run.emit(flags);
                try {
                    m_store.recordFlags(flags, country);
                } catch (const StoreError&) {
                    // The answer stands; left unstored, it is asked for again by the next run.
                }
            }
        }
    }
}

} // namespace korvane
