/*
 * Carries ratings batches from a pool thread to the main thread and merges them into app lists.
 * One overload takes a ready request; the other builds that request from a keyed task's ticket and
 * forwards to it. The worker only queues batches, and whether one still belongs is asked later, on
 * the main thread.
 */
#include "app/RatingsBatches.h"

#include "app/Handoff.h"

#include <QPointer>

namespace korvane {

QCoro::Task<> streamRatings(QObject* owner, QThreadPool& pool, const RatingsService& ratings, RatingsRequest request,
                            std::function<void(const RatingsService::Batch&)> merge)
{
    QPointer<QObject> guard(owner);
    // Holds the service by reference, so it must outlive the stream; the request and merge are
    // held by value.
    auto stream = [&ratings, guard, request = std::move(request), merge = std::move(merge)] {
        ratings.ratings(
            request.apps, request.country, request.platform,
            [&](const RatingsService::Batch& batch) {
                // The batch is copied because it is merged after this callback may have returned.
                postToMain(guard, [stillCurrent = request.stillCurrent, batch, merge] {
                    if (stillCurrent()) {
                        merge(batch);
                    }
                });
                return !request.cancel.isCancelled();
            },
            request.cancel);
    };
    co_await runOnWorker(owner, pool, stream);
}

QCoro::Task<> streamRatings(QObject* owner, QThreadPool& pool, const RatingsService& ratings, const KeyedTask& task,
                            KeyedTask::Ticket ticket, std::vector<ITunesApp> apps, std::string country,
                            std::optional<Platform> platform, std::function<void(const RatingsService::Batch&)> merge)
{
    // Copied before the ticket is moved into the closure below.
    CancelToken cancel = ticket.cancel;
    RatingsRequest request{std::move(apps), std::move(country), platform, std::move(cancel),
                           [&task, ticket = std::move(ticket)] {
                               return task.isCurrent(ticket);
                           }};
    return streamRatings(owner, pool, ratings, std::move(request), std::move(merge));
}

bool mergeRatingsBatch(ITunesApp& app, const RatingsService::Batch& batch)
{
    const auto found = batch.find(app.trackId);
    if (found == batch.end()) {
        return false;
    }
    app.apply(found->second);
    return true;
}

bool mergeRatingsBatch(std::vector<ITunesApp>& apps, const RatingsService::Batch& batch)
{
    bool merged = false;
    for (ITunesApp& app : apps) {
        // The call stands left of ||, so later apps are merged even after one has matched.
        merged = mergeRatingsBatch(app, batch) || merged;
    }
    return merged;
}

} // namespace korvane
