#pragma once

#include "app/BlockingCall.h"
#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "app/StoreWorker.h"
#include "models/PersistedModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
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

    /// True while the last read succeeded: the rows are what the store held then. Neither this nor
    /// failed() while the first read is out.
    bool isLoaded() const { return m_loaded; }

    /// True while the last read failed: there are no rows until a read succeeds again.
    bool failed() const { return !m_lastError.empty(); }

    /// Why the last read failed, in SQLite's words where it gave them; empty when it succeeded.
    const std::string& lastError() const { return m_lastError; }

    /// `text` with the reason of the last read's failure for %1, which ends the sentence ("Couldn't
    /// read My Apps: %1"); empty while the last read did not fail.
    QString failureText(const QString& text) const;

signals:
    /// A read came back: the rows were replaced, or the read failed (failed()).
    void changed();

protected:
    /// Follows saves that touch any of `models` (their entity names, e.g. "WatchedApp").
    LiveQueryBase(StoreWorker& worker, QStringList models, QObject* parent);

    StoreWorker& worker() { return m_worker; }

    /// Queues one read; it must end in finishRead() on the main thread.
    virtual void startRead() = 0;
    /// `error` is empty when the read succeeded.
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
/// now, after every save of its models and after writes of other processes, and replaces its rows
/// on the main thread when the read comes back. The rows are handed out only with their outcome:
/// none while the first read is out or the last one failed, which failed() and lastError() tell,
/// so that no reader takes a failure for rows.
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

    /// What the last read found; none while the first read is out or when the last one failed.
    const std::optional<Rows>& rows() const { return m_rows; }

protected:
    void startRead() override
    {
        // The guard is only read on the main thread; a reply for a query that is gone is dropped.
        worker().reader().run([fetch = m_fetch, guard = QPointer<LiveQueryBase>(this)](ModelContext& context) {
            auto outcome = std::make_shared<LibraryRead<Rows>>(
                readLibrary<ReadFailures::all>([&fetch, &context] { return (*fetch)(context); }));
            postToMain(guard,
                       [guard, outcome] { static_cast<LiveQuery*>(guard.data())->deliver(std::move(*outcome)); });
        });
    }

private:
    void deliver(LibraryRead<Rows> outcome)
    {
        m_rows = std::move(outcome.value);
        finishRead(std::move(outcome.failure));
    }

    std::shared_ptr<Fetch> m_fetch;
    std::optional<Rows> m_rows;
};

} // namespace korvane
