#pragma once

#include "app/KeyedTask.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "services/RatingsService.h"

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The catalog's facts for a list already on screen: runs the ratings stream on the pool and hands
/// each batch to `merge` on the main thread, while `owner` lives and the ticket is still current in
/// `task` (the task belongs to the owner). The queued batches run before the stream's end comes
/// back, so the last one is merged before the returned task ends.
QCoro::Task<> streamRatings(QObject* owner, QThreadPool& pool, const RatingsService& ratings, const KeyedTask& task,
                            KeyedTask::Ticket ticket, std::vector<ITunesApp> apps, std::string country,
                            std::optional<Platform> platform, std::function<void(const RatingsService::Batch&)> merge);

/// Merges the batch's flags into the apps it names; true when any app got some.
bool mergeRatingsBatch(std::vector<ITunesApp>& apps, const RatingsService::Batch& batch);

} // namespace korvane
