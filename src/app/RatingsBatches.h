#pragma once

#include "app/KeyedTask.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"
#include "services/RatingsService.h"

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// What a ratings stream for a list on screen asks for, and how the main thread tells whether a
/// batch still belongs to the list.
struct RatingsRequest
{
    std::vector<ITunesApp> apps;
    std::string country;
    /// None is a mixed list (the developer's apps).
    std::optional<Platform> platform;
    /// Ends the stream: no further request is sent.
    CancelToken cancel;
    /// Asked on the main thread before each batch is merged; a batch it refuses is dropped.
    std::function<bool()> stillCurrent;
};

/// The catalog's facts for a list already on screen: runs the ratings stream on the pool and hands
/// each batch to `merge` on the main thread, while `owner` lives and the request is still current.
/// The queued batches run before the stream's end comes back, so the last one is merged before the
/// returned task ends.
QCoro::Task<> streamRatings(QObject* owner, QThreadPool& pool, const RatingsService& ratings, RatingsRequest request,
                            std::function<void(const RatingsService::Batch&)> merge);

/// streamRatings() for the work of `ticket`, current while the ticket is current in `task` (the
/// task belongs to the owner).
QCoro::Task<> streamRatings(QObject* owner, QThreadPool& pool, const RatingsService& ratings, const KeyedTask& task,
                            KeyedTask::Ticket ticket, std::vector<ITunesApp> apps, std::string country,
                            std::optional<Platform> platform, std::function<void(const RatingsService::Batch&)> merge);

/// Merges the batch's flags into the app when the batch names it; true when it did.
bool mergeRatingsBatch(ITunesApp& app, const RatingsService::Batch& batch);

/// Merges the batch's flags into the apps it names; true when any app got some.
bool mergeRatingsBatch(std::vector<ITunesApp>& apps, const RatingsService::Batch& batch);

} // namespace korvane
