/*
 * Wraps the blocking store write in a pool job; the job holds its own copies of apps and country
 * but only borrows the store.
 */
#include "views/search/SearchCalls.h"

#include "services/AppDatabase.h"

namespace korvane::SearchCalls {

WorkerHandoff<Attempt<Done>> recordFound(QObject* owner, QThreadPool& pool, AppDatabase& store,
                                         std::vector<ITunesApp> apps, std::string country)
{
    auto body = [&store, apps, country] {
        store.recordApps(apps, country);
    };
    return attemptOnWorker(owner, pool, body);
}

} // namespace korvane::SearchCalls
