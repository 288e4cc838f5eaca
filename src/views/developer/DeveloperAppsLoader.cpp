#include "views/developer/DeveloperAppsLoader.h"

#include "app/Handoff.h"
#include "app/RatingsBatches.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"
#include "services/RatingsService.h"

namespace korvane {

DeveloperAppsLoader::DeveloperAppsLoader(ITunesClient& client, DataStore& store, RatingsService& ratings,
                                         QThreadPool& pool, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_store(store)
    , m_ratings(ratings)
    , m_pool(pool)
{}

DeveloperAppsLoader::~DeveloperAppsLoader()
{
    m_task.cancel();
}

QString DeveloperAppsLoader::key(std::int64_t artistId, const std::string& country)
{
    return QString::number(artistId) + QLatin1Char('-') + QString::fromStdString(country);
}

void DeveloperAppsLoader::load(std::int64_t artistId, const std::string& country)
{
    if (m_task.setKey(key(artistId, country))) {
        m_askedCountry = country;
        run(artistId, country, m_task.ticket());
    }
}

void DeveloperAppsLoader::cancel()
{
    m_task.cancel();
}

QCoro::Task<> DeveloperAppsLoader::run(std::int64_t artistId, std::string country, KeyedTask::Ticket ticket)
{
    ++m_loading;
    m_error.reset();
    emit changed();

    ITunesClient& client = m_client;
    auto lookup = [&client, artistId, country, cancel = ticket.cancel] {
        return client.developerApps(artistId, kEntity, country, cancel);
    };
    auto found = co_await attemptOnWorker(this, m_pool, lookup);
    if (!found.value) {
        // Leaving the page or switching storefront is silent; only the current load reports.
        if (!found.cancelled && m_task.isCurrent(ticket)) {
            m_error = QString::fromStdString(found.error);
        }
    } else if (m_task.isCurrent(ticket)) {
        m_apps = std::move(*found.value);
        m_appsCountry = country;
        emit changed();
        DataStore& store = m_store;
        auto record = [&store, apps = m_apps, country] {
            store.recordApps(apps, country);
        };
        // The list shows whether or not its records could be kept.
        if (const auto recorded = co_await attemptOnWorker(this, m_pool, record); !recorded.succeeded()) {
            qWarning("Korvane: the developer's apps could not be recorded: %s", recorded.error.c_str());
        }
        if (m_task.isCurrent(ticket)) {
            co_await streamRatings(this, m_pool, m_ratings, m_task, ticket, m_apps, country, std::nullopt,
                                   [this](const RatingsService::Batch& batch) { mergeBatch(batch); });
        }
    }
    --m_loading;
    emit changed();
}

void DeveloperAppsLoader::mergeBatch(const std::map<std::int64_t, AppFlags>& batch)
{
    if (mergeRatingsBatch(m_apps, batch)) {
        emit changed();
    }
}

} // namespace korvane
