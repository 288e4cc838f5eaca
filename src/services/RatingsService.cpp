#include "services/RatingsService.h"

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

/// One run of the stream: the handler's answer and the caller's token decide whether it goes on.
class Run
{
public:
    Run(const RatingsService::BatchHandler& onBatch, const CancelToken& cancel)
        : m_onBatch(onBatch)
        , m_cancel(cancel)
    {}

    bool stopped() const { return m_stopped || m_cancel.isCancelled(); }

    void emit(const RatingsService::Batch& batch)
    {
        if (!m_stopped && !m_onBatch(batch)) {
            m_stopped = true;
        }
    }

private:
    const RatingsService::BatchHandler& m_onBatch;
    const CancelToken& m_cancel;
    bool m_stopped = false;
};

} // namespace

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
    std::vector<ITunesApp> otherPlatform;
    std::vector<ITunesApp> wanted;
    for (const auto& app : apps) {
        if (platform == Platform::mac && !isMacSoftware(app)) {
            otherPlatform.push_back(app);
        } else if (hasIncompleteFlags(app)) {
            wanted.push_back(app);
        }
    }
    if (wanted.empty() && otherPlatform.empty()) {
        return;
    }
    Run run(onBatch, cancel);

    const Batch cached = m_store.cachedFlags(trackIds(wanted), country, m_now().addingSeconds(-kFreshness));
    if (!cached.empty()) {
        run.emit(cached);
    }
    std::vector<ITunesApp> remaining;
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(remaining),
                 [&cached](const ITunesApp& app) { return !cached.contains(app.trackId); });

    // iPhone and iPad apps of a Mac list: those with a Mac build drop the rating they show.
    for (const auto& chunk : chunked(trackIds(otherPlatform), kChunkSize)) {
        if (run.stopped()) {
            break;
        }
        Batch result;
        try {
            result = m_catalog.flags(chunk, true, country, cancel);
        } catch (const std::exception&) {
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
            const auto app = std::find_if(otherPlatform.begin(), otherPlatform.end(),
                                          [id](const ITunesApp& candidate) { return candidate.trackId == id; });
            if (hasIncompleteFlags(*app)) {
                remaining.push_back(*app);
            }
        }
        if (!batch.empty()) {
            run.emit(batch);
        }
    }

    std::vector<std::int64_t> macIds;
    std::vector<std::int64_t> otherIds;
    for (const auto& app : remaining) {
        (isMacSoftware(app) ? macIds : otherIds).push_back(app.trackId);
    }
    for (const auto& [ids, isMac] : {std::pair{&macIds, true}, std::pair{&otherIds, false}}) {
        for (const auto& chunk : chunked(*ids, kChunkSize)) {
            if (run.stopped()) {
                break;
            }
            Batch flags;
            try {
                flags = m_catalog.flags(chunk, isMac, country, cancel);
            } catch (const CancelledError&) {
                break;
            } catch (const std::exception&) {
                continue;
            }
            if (!flags.empty()) {
                run.emit(flags);
                m_store.recordFlags(flags, country);
            }
        }
    }
}

} // namespace korvane
