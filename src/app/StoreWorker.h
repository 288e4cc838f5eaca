#pragma once

#include "app/Handoff.h"
#include "app/StoreReader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace korvane {

class ModelContext;
class Store;

/// The one thread on which the windows' changes of the store run, over a connection of its own, so
/// that no query runs on the main thread; their reads that change nothing go to reader(). Jobs run
/// one at a time in the order they were given. A change that cannot be saved is forgotten and told
/// to the main thread (writeFailed), never kept for a later save.
class StoreWorker : public QObject
{
    Q_OBJECT

public:
    /// Opens the worker's connection; throws StoreError when it cannot.
    explicit StoreWorker(const Store& store);
    /// Runs the jobs still queued, so that no change is dropped without a word; see abandon().
    ~StoreWorker();

    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    const Store& store() const { return m_store; }

    /// The reads beside this worker, on connections of their own: they never queue behind its jobs.
    StoreReader& reader() { return m_reader; }

    /// Queues the job; it gets the worker's context. A job must not throw.
    void run(std::function<void(ModelContext&)> job);

    /// run() for a job that saves a change of the user's itself (commit() inside it): `description`
    /// names the change as write() does, so that Quit can name it while it is on its way.
    void runChange(const QString& description, std::function<void(ModelContext&)> job);

    /// Queues a change of the store: `change` edits the worker's context, which is then saved (see
    /// commit()). When it cannot be saved, writeFailed() names it by `description`, the change as
    /// the user would put it ("Remove “Maps” from the watchlist").
    void write(QString description, std::function<void(ModelContext&)> change);

    /// Runs `change` on `context` and saves, in one write unit: what it reads in order to change it
    /// stays as read until the save. True when the change was saved. When either throws, the
    /// context forgets the change, so that the next save, perhaps another job's, does not carry it,
    /// and the failure is logged. On the worker. A failure is told as write() tells it: `description`
    /// names the change, and the reason is the store's.
    bool commit(ModelContext& context, const QString& description, const std::function<void(ModelContext&)>& change);

    /// commit() that only logs a failure: for a service's own upkeep, which the user did not ask
    /// for and need not hear about. Never for a change the user made.
    static bool commitLoggingFailure(ModelContext& context, const std::function<void(ModelContext&)>& change);

    /// commit() for a change whose failure its caller tells in place, as a sheet that stays open
    /// does: why it was not saved (logged, and reported as reportToldFailure() reports it, so that
    /// Quit counts it), nothing when it was. On the worker.
    std::optional<std::string> commitTellingWhy(ModelContext& context, const QString& description,
                                                const std::function<void(ModelContext&)>& change);

    /// Tells the main thread that the user's change `description` was not saved, and why. From a
    /// job on the worker that saves on its own.
    void reportFailure(const QString& description, const std::string& reason);

    /// Like reportFailure(), for a change whose own screen tells the user (an import's alert, the
    /// scan's status line): only changeNotSaved() follows. From any thread.
    void reportToldFailure(const QString& description, const std::string& reason);

    /// For a failure reported as told whose screen went before it could tell it: the window tells
    /// it, as it tells a failure of write(); changeNotSaved() does not follow again. Main thread.
    void tellInWindow(const QString& description, const QString& reason);

    /// Opens a screen's own box for a failure; returns it, or null when the screen is gone.
    using BoxOpener = std::function<QWidget*()>;
    using OwnBoxTeller = std::function<void(const QString& description, const QString& reason, BoxOpener open)>;

    /// For a failure reported as told that its screen tells in a box of its own (the scan's alert):
    /// the box opens through the teller the window set, which holds it back while Quit lists the
    /// failure, so that it is told once; without a teller it opens at once. Main thread.
    void tellInOwnBox(const QString& description, const QString& reason, BoxOpener open);

    void setOwnBoxTeller(OwnBoxTeller teller) { m_ownBoxTeller = std::move(teller); }

    /// Looks, on the reader, whether the store was written through another connection (another
    /// process's too) since the last look; lookedForOutsideWrites() tells it. For when the window is
    /// shown or a page entered: the live queries read again after such a write, and those whose last
    /// read failed read again in any case. Main thread.
    void lookForOutsideWrites();

    /// A live query over `models` read them again after a failed read: the others whose read of
    /// them failed read again, so that no mark of the failure stays. Main thread.
    void noteReadRecovered(const QStringList& models) { emit readRecovered(models); }

    /// Drops the jobs not yet begun, and the job that waits for another program's write lock gives
    /// up at once: for the application that ends although changes still wait.
    void abandon();

    /// Blocks until every queued job has run: for writes that must reach the store before the
    /// application ends.
    void waitForDone();

    /// How many changes the user asked for are still on their way to the queue (PendingChange).
    int changesOnTheirWay() const { return m_changesOnTheirWay; }

    /// How many jobs were given so far, through any of the ways in: a job that answers after
    /// another was given has not seen that one run.
    std::uint64_t jobsGiven() const { return m_jobsGiven; }

    /// `co_await worker.handOff(owner, job)`: queues the job after those already given and resumes
    /// the awaiting coroutine on the main thread with its value (see runOnWorker). The job is named
    /// by the caller and lives in its frame until then.
    template <class Job>
    auto handOff(QObject* owner, Job& job) -> WorkerHandoff<std::invoke_result_t<Job&, ModelContext&>>
    {
        ++m_jobsGiven;
        return {owner, m_pool, [this, &job] {
                    return job(*m_context);
                }};
    }

    /// handOff() for a job that saves a change of the user's, named by `description` as write()
    /// names it. Main thread.
    template <class Job>
    auto handOff(QObject* owner, const QString& description, Job& job)
        -> WorkerHandoff<std::invoke_result_t<Job&, ModelContext&>>
    {
        emit changeGiven(description);
        return handOff(owner, job);
    }

signals:
    /// A change the user made could not be saved and was forgotten: what it was and why. Main thread.
    void writeFailed(const QString& description, const QString& reason);
    /// Any change the user made could not be saved, whoever tells the user: those of writeFailed()
    /// and those of reportToldFailure(). Main thread.
    void changeNotSaved(const QString& description, const QString& reason);
    /// The last change on its way to the queue reached it or ended: a job queued now runs after
    /// every change the user asked for so far. Main thread.
    void changesArrived();
    /// The user asked for a change: queued, or set out on its way to the queue. Main thread.
    void changeGiven(const QString& description);
    /// A look for outside writes came back: first unwritten, so that failed reads are tried again at
    /// once, then once more `written` when another connection than this worker's changed the store
    /// since the last look. Main thread.
    void lookedForOutsideWrites(bool written);
    /// See noteReadRecovered(). Main thread.
    void readRecovered(const QStringList& models);

private:
    friend class PendingChange;

    void changeSetOut(const QString& description);
    void changeArrived();
    void noteReaderWriteCount(std::optional<std::int64_t> count);
    void lookOnWriter();
    void noteWriterWriteCount(std::optional<std::int64_t> count);

    const Store& m_store;
    StoreReader m_reader;
    /// Taken on the main thread, for the worker's reports.
    QPointer<StoreWorker> m_self;
    std::unique_ptr<ModelContext> m_context;
    QThreadPool m_pool;
    int m_changesOnTheirWay = 0;
    std::atomic<std::uint64_t> m_jobsGiven = 0;
    OwnBoxTeller m_ownBoxTeller;
    /// The counts of other connections' writes at the last look that could read them, as the reader
    /// and as the writer see them: the reader's counts this worker's own saves too. Main thread.
    std::optional<std::int64_t> m_readerWrites;
    std::optional<std::int64_t> m_writerWrites;
};

} // namespace korvane
