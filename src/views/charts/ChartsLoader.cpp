/*
 * Loads one chart in stages on the worker pool: stored list, live request, save with movement,
 * then ratings batches. Each stage resumes here, checks its ticket and stops if another chart has
 * taken over, so late answers never replace the newer list. The busy states are counters because
 * loads can overlap, and each load must give back what it added on its way out.
 */
#include "views/charts/ChartsLoader.h"

#include "app/Handoff.h"
#include "app/RatingsBatches.h"
#include "models/ChartSnapshot.h"
#include "platform/StoreError.h"
#include "services/ChartsService.h"
#include "services/DataStore.h"
#include "services/RatingsService.h"

#include <memory>

namespace korvane {

QString ChartQuery::key() const
{
    // No genre is written as 0, so the key for all categories ends in "-0".
    return QString::fromStdString(korvane::chartKey(platform, chart, country, genreId.value_or(0)));
}

ChartsLoader::ChartsLoader(ChartsService& charts, DataStore& store, RatingsService& ratings, QThreadPool& pool,
                           QObject* parent)
    : QObject(parent)
    , m_charts(charts)
    , m_store(store)
    , m_ratings(ratings)
    , m_pool(pool)
{}

ChartsLoader::~ChartsLoader()
{
    m_task.cancel();
}

void ChartsLoader::show(const ChartQuery& query)
{
    m_query = query;
    if (m_task.setKey(query.key())) {
        load(query, m_task.ticket());
    }
}

void ChartsLoader::reload()
{
    // After cancel() no task is active, so the key is set again to give the reload a live ticket.
    if (!m_task.isActive()) {
        m_task.setKey(m_query.key());
    }
    load(m_query, m_task.ticket());
}

void ChartsLoader::cancel()
{
    m_task.cancel();
}

QCoro::Task<> ChartsLoader::load(ChartQuery query, KeyedTask::Ticket ticket)
{
    const std::string key = query.key().toStdString();
    m_error.reset();
    m_storedListReason.reset();
    // The worker lambdas capture the services and copied values instead of this, because the
    // loader can be destroyed while they still run.
    DataStore& store = m_store;
    auto readCache = [&store, key, country = query.country] {
        // The stored list only stands in until the store answers: one that cannot be read is left out.
        try {
            auto cached = store.cachedChartApps(key, country);
            auto movement = cached && !cached->empty() ? store.chartCache(key) : std::map<std::int64_t, RankChange>{};
            return std::make_pair(std::move(cached), std::move(movement));
        } catch (const StoreError& failure) {
            qWarning("Korvane: the stored chart could not be read: %s", failure.what());
            return std::make_pair(std::optional<std::vector<ITunesApp>>{}, std::map<std::int64_t, RankChange>{});
        }
    };
    ++m_readingStore;
    emit changed();
    auto [cached, cachedMovement] = co_await runOnWorker(this, m_pool, readCache);
    // Given back before the ticket check, so a superseded load does not leave the page in its
    // reading state.
    --m_readingStore;
    if (!m_task.isCurrent(ticket)) {
        emit changed();
        co_return;
    }
    if (cached && !cached->empty()) {
        m_apps = std::move(*cached);
        m_movement = std::move(cachedMovement);
    } else {
        // Without a stored list the previous chart's apps are removed, or they would stand under
        // the new query.
        m_apps.clear();
        m_movement.clear();
    }
    m_appsQuery = query;
    // Raised only once the store has answered, so a single load is never both reading the store
    // and loading.
    ++m_loading;
    emit changed();

    const ChartsService& charts = m_charts;
    auto fetch = [&charts, query, cancel = ticket.cancel] {
        return charts.topChart(query.chart, query.platform, query.country, query.genreId, cancel);
    };
    auto fetched = co_await attemptOnWorker(this, m_pool, fetch);
    if (!m_task.isCurrent(ticket)) {
        endLoad();
        co_return;
    }
    if (!fetched.value) {
        // A cancelled request leaves no message. Otherwise the text becomes the page's error when
        // nothing is listed, or the reason for showing the stored list when there is one.
        if (!fetched.cancelled) {
            (m_apps.empty() ? m_error : m_storedListReason) = QString::fromStdString(fetched.error);
        }
        endLoad();
        co_return;
    }
    m_apps = std::move(*fetched.value);
    m_appsQuery = query;
    emit changed();

    // The apps are copied because m_apps may be replaced while the save runs on the pool.
    auto save = [&store, key, country = query.country, apps = m_apps] {
        store.recordApps(apps, country);
        std::vector<std::int64_t> ids;
        ids.reserve(apps.size());
        for (const ITunesApp& app : apps) {
            ids.push_back(app.trackId);
        }
        store.saveChartCache(key, ids);
        // Movement is read back after the new ids are saved, in the same worker job.
        return store.chartCache(key);
    };
    auto saved = co_await attemptOnWorker(this, m_pool, save);
    if (!saved.succeeded()) {
        // The chart is the store's answer all the same; only its movement is not known.
        qWarning("Korvane: the chart could not be stored: %s", saved.error.c_str());
    }
    if (m_task.isCurrent(ticket)) {
        m_movement = saved.value.value_or(std::map<std::int64_t, RankChange>{});
        emit changed();
        co_await enrich(query, ticket);
    }
    // Reached after the ratings too, so isLoading() stays true while enrichment runs.
    endLoad();
}

QCoro::Task<> ChartsLoader::enrich(const ChartQuery& query, const KeyedTask::Ticket& ticket)
{
    ++m_enriching;
    emit changed();
    co_await streamRatings(this, m_pool, m_ratings, m_task, ticket, m_apps, query.country, query.platform,
                           [this](const RatingsService::Batch& batch) { mergeBatch(batch); });
    --m_enriching;
    emit changed();
}

void ChartsLoader::mergeBatch(const std::map<std::int64_t, AppFlags>& batch)
{
    // Listeners are told only when the merge reports a change, which spares them a rebuild for a
    // batch that altered nothing.
    if (mergeRatingsBatch(m_apps, batch)) {
        emit changed();
    }
}

void ChartsLoader::endLoad()
{
    --m_loading;
    emit changed();
}

} // namespace korvane
