#include "views/charts/ChartsLoader.h"

#include "app/Handoff.h"
#include "models/ChartSnapshot.h"
#include "services/ChartsService.h"
#include "services/DataStore.h"
#include "services/RatingsService.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

namespace korvane {

QString ChartQuery::key() const
{
    return QString::fromStdString(korvane::chartKey(platform, chart, country, genreId.value_or(0)));
}

ChartsLoader::ChartsLoader(ChartsService& charts, DataStore& store, RatingsService& ratings, QObject* parent)
    : QObject(parent)
    , m_charts(charts)
    , m_store(store)
    , m_ratings(ratings)
{}

ChartsLoader::~ChartsLoader()
{
    m_task.cancel();
    m_pool.waitForDone();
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
    DataStore& store = m_store;
    auto readCache = [&store, key, country = query.country] {
        auto cached = store.cachedChartApps(key, country);
        auto movement = cached && !cached->empty() ? store.chartCache(key) : std::map<std::int64_t, RankChange>{};
        return std::make_pair(std::move(cached), std::move(movement));
    };
    auto [cached, cachedMovement] = co_await runOnWorker(this, m_pool, readCache);
    if (!m_task.isCurrent(ticket)) {
        co_return;
    }
    if (cached && !cached->empty()) {
        m_apps = std::move(*cached);
        m_movement = std::move(cachedMovement);
    } else {
        m_apps.clear();
        m_movement.clear();
    }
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
        if (!fetched.cancelled && m_apps.empty()) {
            m_error = QString::fromStdString(fetched.error);
        }
        endLoad();
        co_return;
    }
    m_apps = std::move(*fetched.value);
    emit changed();

    auto save = [&store, key, country = query.country, apps = m_apps] {
        store.recordApps(apps, country);
        std::vector<std::int64_t> ids;
        ids.reserve(apps.size());
        for (const ITunesApp& app : apps) {
            ids.push_back(app.trackId);
        }
        store.saveChartCache(key, ids);
        return store.chartCache(key);
    };
    auto movement = co_await runOnWorker(this, m_pool, save);
    if (m_task.isCurrent(ticket)) {
        m_movement = std::move(movement);
        emit changed();
        co_await enrich(query, ticket);
    }
    endLoad();
}

QCoro::Task<> ChartsLoader::enrich(const ChartQuery& query, const KeyedTask::Ticket& ticket)
{
    ++m_enriching;
    emit changed();
    // Each batch is merged on the main thread as it arrives, while the stream goes on; the queued
    // batches run before the stream's end comes back, so the last one is merged before it.
    const RatingsService& ratings = m_ratings;
    QPointer<ChartsLoader> guard(this);
    const KeyedTask& task = m_task;
    auto stream = [&ratings, &task, guard, ticket, query, apps = m_apps] {
        ratings.ratings(
            apps, query.country, query.platform,
            [&](const RatingsService::Batch& batch) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [guard, &task, ticket, batch] {
                        if (guard && task.isCurrent(ticket)) {
                            guard->mergeBatch(batch);
                        }
                    },
                    Qt::QueuedConnection);
                return !ticket.cancel.isCancelled();
            },
            ticket.cancel);
    };
    co_await runOnWorker(this, m_pool, stream);
    --m_enriching;
    emit changed();
}

void ChartsLoader::mergeBatch(const std::map<std::int64_t, AppFlags>& batch)
{
    bool merged = false;
    for (ITunesApp& app : m_apps) {
        const auto found = batch.find(app.trackId);
        if (found != batch.end()) {
            app.apply(found->second);
            merged = true;
        }
    }
    if (merged) {
        emit changed();
    }
}

void ChartsLoader::endLoad()
{
    --m_loading;
    emit changed();
}

} // namespace korvane
