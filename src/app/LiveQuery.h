#pragma once

#include "app/BlockingCall.h"
#include "app/Handoff.h"
#include "app/StoreWorker.h"
#include "models/PersistedModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

namespace korvane {

class ModelContext;
class StoreObserver;

/// The names by which the store's save notices speak of the models, for a query to follow.
template <PersistedModel... Models>
QStringList modelNames()
{
    return {QString::fromStdString(Models::schema().info().name)...};
}

/// What every live query does whatever its rows: it follows the store's saves of its models and
/// keeps at most one read out on the store's reader. Main thread.
class LiveQueryBase : public QObject
{
    Q_OBJECT

public:
    ~LiveQueryBase() override;

    /// Reads again now, as after a save of one of the models.
    void refresh();

    /// True once the first read came back.
    bool isLoaded() const { return m_loaded; }

    /// Why the last read failed; empty when it succeeded.
    const std::string& lastError() const { return m_lastError; }

signals:
    /// The rows were replaced by a read that came back.
    void changed();

protected:
    /// Follows saves that touch any of `models` (their entity names, e.g. "WatchedApp").
    LiveQueryBase(StoreWorker& worker, QStringList models, QObject* parent);

    StoreWorker& worker() { return m_worker; }

    /// Queues one read; it must end in finishRead() on the main thread.
    virtual void startRead() = 0;
    void finishRead(std::string error);

private:
    StoreWorker& m_worker;
    QStringList m_models;
    StoreObserver* m_observer;
    bool m_reading = false;
    bool m_stale = false;
    bool m_loaded = false;
    std::string m_lastError;
};

/// A store read kept up to date: made once, it reads on the worker's reader (never behind a write)
/// now and after every save of its models, and replaces its rows on the main thread when the read
/// comes back. A read that fails leaves empty rows (what an empty store shows) and its message in
/// lastError().
///
///     LiveQuery<std::vector<WatchedApp>> watched(worker, modelNames<WatchedApp>(),
///         [](ModelContext& context) { return context.fetch<WatchedApp>(); });
template <class Rows>
class LiveQuery : public LiveQueryBase
{
public:
    using Fetch = std::function<Rows(ModelContext&)>;

    LiveQuery(StoreWorker& worker, QStringList models, Fetch fetch, QObject* parent = nullptr)
        : LiveQueryBase(worker, std::move(models), parent)
        , m_fetch(std::make_shared<Fetch>(std::move(fetch)))
    {
        refresh();
    }

    const Rows& rows() const { return m_rows; }

protected:
    void startRead() override
    {
        // The guard is only read on the main thread; a reply for a query that is gone is dropped.
        worker().reader().run([fetch = m_fetch, guard = QPointer<LiveQueryBase>(this)](ModelContext& context) {
            auto outcome = std::make_shared<Attempt<Rows>>(attempt([&] { return (*fetch)(context); }));
            postToMain(guard,
                       [guard, outcome] { static_cast<LiveQuery*>(guard.data())->deliver(std::move(*outcome)); });
        });
    }

private:
    void deliver(Attempt<Rows> outcome)
    {
        m_rows = outcome.value ? std::move(*outcome.value) : Rows{};
        finishRead(outcome.error);
    }

    std::shared_ptr<Fetch> m_fetch;
    Rows m_rows{};
};

} // namespace korvane
