#pragma once

#include "models/AppFlags.h"
#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"
#include "services/AppDatabase.h"
#include "services/CatalogClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// Completes a list of apps already on screen with the catalog's facts, batch by batch: flags stored
/// less than a day ago first, then the Mac-build check of iPhone and iPad apps in a Mac list, then the
/// catalog in requests of 50, Mac apps first. Holds no state of its own.
class RatingsService
{
public:
    /// Flags per track id for the consumer to merge with ITunesApp::apply. The apps of a request that failed
    /// come with flags that tell the failure (AppFlags::failure) and no facts, never as apps without any.
    using Batch = std::map<std::int64_t, AppFlags>;
    /// Gets each batch in order; returns false to stop the stream (no further request is sent).
    using BatchHandler = std::function<bool(const Batch&)>;

    static constexpr double kFreshness = 86400;
    static constexpr std::ptrdiff_t kChunkSize = 50;

    /// Both must outlive the service; `now` gives the wall-clock time the freshness is measured from.
    RatingsService(CatalogClient& catalog, AppDatabase& store, std::function<Date()> now = Date::now);

    /// Runs the stream on the calling thread and returns when it ends: after its last batch, when the
    /// handler returns false, or when the token is cancelled. Never throws: a request that failed is a
    /// batch of failures, stored nowhere, so that the next run asks again. Flags the library cannot
    /// give are asked of the catalog, and flags it cannot keep are asked again next time. A platform
    /// of none is the developer page's mixed list.
    void ratings(const std::vector<ITunesApp>& apps, const std::string& country, std::optional<Platform> platform,
                 const BatchHandler& onBatch, const CancelToken& cancel = CancelToken()) const;

    /// True when a fact the lists show is still unknown (Mac apps' rating and Rosetta need, purchases).
    static bool hasIncompleteFlags(const ITunesApp& app);

private:
    class Run;

    struct Wanted
    {
        /// Apps of the list's platform with a fact still unknown.
        std::vector<ITunesApp> incomplete;
        /// iPhone and iPad apps of a Mac list.
        std::vector<ITunesApp> otherPlatform;
    };

    static Wanted sortOut(const std::vector<ITunesApp>& apps, std::optional<Platform> platform);
    /// Sends the flags stored less than a day ago; returns the apps they leave unanswered.
    std::vector<ITunesApp> emitStored(const std::vector<ITunesApp>& apps, const std::string& country, Run& run) const;
    /// Sends the apps that have a Mac build, which drop the rating they show; returns the others that
    /// still miss a fact.
    std::vector<ITunesApp> emitMacBuilds(const std::vector<ITunesApp>& apps, const std::string& country,
                                         Run& run) const;
    /// Asks the catalog in chunks, Mac apps first, sending and storing each answer, and sending each failure.
    void fetchFlags(const std::vector<ITunesApp>& apps, const std::string& country, Run& run) const;

    CatalogClient& m_catalog;
    AppDatabase& m_store;
    std::function<Date()> m_now;
};

} // namespace korvane
