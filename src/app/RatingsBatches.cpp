#include "app/RatingsBatches.h"

#include "app/Handoff.h"

#include <QPointer>

namespace korvane {

QCoro::Task<> streamRatings(QObject* owner, QThreadPool& pool, const RatingsService& ratings, const KeyedTask& task,
                            KeyedTask::Ticket ticket, std::vector<ITunesApp> apps, std::string country,
                            std::optional<Platform> platform, std::function<void(const RatingsService::Batch&)> merge)
{
    QPointer<QObject> guard(owner);
    auto stream = [&ratings, &task, guard, ticket, apps = std::move(apps), country = std::move(country), platform,
                   merge = std::move(merge)] {
        ratings.ratings(
            apps, country, platform,
            [&](const RatingsService::Batch& batch) {
                postToMain(guard, [&task, ticket, batch, merge] {
                    if (task.isCurrent(ticket)) {
                        merge(batch);
                    }
                });
                return !ticket.cancel.isCancelled();
            },
            ticket.cancel);
    };
    co_await runOnWorker(owner, pool, stream);
}

bool mergeRatingsBatch(std::vector<ITunesApp>& apps, const RatingsService::Batch& batch)
{
    bool merged = false;
    for (ITunesApp& app : apps) {
        if (const auto found = batch.find(app.trackId); found != batch.end()) {
            app.apply(found->second);
            merged = true;
        }
    }
    return merged;
}

} // namespace korvane
