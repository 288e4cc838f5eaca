#pragma once

#include "app/KeyedTask.h"
#include "models/ChartType.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/RankChange.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class ChartsService;
class DataStore;
class RatingsService;

/// One chart as the page asks for it; its key names the chart's cache and its load.
struct ChartQuery
{
    ChartType chart = ChartType::topFree;
    Platform platform = Platform::mac;
    std::string country;
    /// None: all categories.
    std::optional<std::int64_t> genreId;

    /// "chart-" platform "-" chart "-" storefront "-" genre id ("0" for all categories).
    QString key() const;
};

/// The top charts page's list and how it loads: the cached chart first, then the live one, which is
/// recorded and cached, then the catalog facts batch by batch. Each load keeps the query it started
/// with; a load whose chart is no longer the one shown stops without touching the list or the cache.
/// Main thread.
class ChartsLoader : public QObject
{
    Q_OBJECT

public:
    /// Everything given must outlive the loader. The blocking work runs on `pool`, the pages' pool that the
    /// services wait for before the clients and the store go.
    ChartsLoader(ChartsService& charts, DataStore& store, RatingsService& ratings, QThreadPool& pool,
                 QObject* parent = nullptr);
    /// Cancels the work under way without waiting for it: a store write still waiting for the lock
    /// ends on the pool, and its result is dropped.
    ~ChartsLoader() override;

    /// Shows a chart: starts its load when its key is not the one shown (or its load was cancelled).
    void show(const ChartQuery& query);
    /// Loads the shown chart again (Retry, Refresh), whether or not a load is under way.
    void reload();
    /// Stops the shown chart's work; what it had shown stays.
    void cancel();

    const ChartQuery& query() const { return m_query; }

    const std::vector<ITunesApp>& apps() const { return m_apps; }

    /// The chart the apps shown belong to, which may still be the one before a change of query.
    const ChartQuery& appsQuery() const { return m_appsQuery; }

    const std::map<std::int64_t, RankChange>& movement() const { return m_movement; }

    bool isLoading() const { return m_loading > 0; }

    /// The chart's stored list is being read; the store may be slow to answer while it is busy.
    bool isReadingStore() const { return m_readingStore > 0; }

    bool isEnriching() const { return m_enriching > 0; }

    /// The failed request's text; only kept while no list is shown.
    const std::optional<QString>& errorMessage() const { return m_error; }

    /// Why the list shown is the chart as stored earlier rather than the current one: the failed
    /// request's text, kept while that stored list is shown.
    const std::optional<QString>& storedListReason() const { return m_storedListReason; }

signals:
    /// Any of the list, the movement, the busy flags or the error changed.
    void changed();

private:
    QCoro::Task<> load(ChartQuery query, KeyedTask::Ticket ticket);
    QCoro::Task<> enrich(const ChartQuery& query, const KeyedTask::Ticket& ticket);
    void mergeBatch(const std::map<std::int64_t, AppFlags>& batch);
    void endLoad();

    ChartsService& m_charts;
    DataStore& m_store;
    RatingsService& m_ratings;
    QThreadPool& m_pool;
    KeyedTask m_task;
    ChartQuery m_query;
    ChartQuery m_appsQuery;
    std::vector<ITunesApp> m_apps;
    std::map<std::int64_t, RankChange> m_movement;
    std::optional<QString> m_error;
    std::optional<QString> m_storedListReason;
    int m_loading = 0;
    int m_readingStore = 0;
    int m_enriching = 0;
};

} // namespace korvane
