/*
 * Queues changes of the store on a pool of one thread, saves them there and brings failures back
 * to the main thread as signals. A write goes through runChange and run to the pool, where commit
 * applies it in a write unit. A look for outside writes begins on the reader and goes on to the
 * writer's connection when the reader's count has moved. The last counts are kept and compared on
 * the main thread; the jobs share one context, which the single thread keeps from being used twice
 * at once.
 */
#include "app/StoreWorker.h"

#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/StoreError.h"
#include "platform/WriteUnit.h"

#include <QThread>
#include <QtGlobal>
#include <exception>
#include <optional>
#include <string>

namespace korvane {

StoreWorker::StoreWorker(const Store& store)
    : m_store(store)
    , m_reader(store)
    , m_self(this)
    , m_context(store.newContext())
{
    // One thread: the context's connection is used by one job at a time.
    m_pool.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread, so that a job after a pause needs no new one.
    m_pool.setExpiryTimeout(-1);
    // The counts to tell later writes by.
    lookForOutsideWrites();
    // Asked for here as well: the reader's first count has nothing to be compared with, so it
    // never leads on to the writer.
    lookOnWriter();
}

StoreWorker::~StoreWorker()
{
    // The queued jobs use this object and its context, so they end before any member goes.
    m_pool.waitForDone();
}

void StoreWorker::run(std::function<void(ModelContext&)> job)
{
    // Counted before it is queued, so that a job that runs is already in the count.
    ++m_jobsGiven;
    m_pool.start([this, job = std::move(job)] { job(*m_context); });
}

void StoreWorker::runChange(const QString& description, std::function<void(ModelContext&)> job)
{
    // Named on the main thread, where Quit listens; one given from another thread is still counted.
    if (QThread::currentThread() == thread()) {
        // Told before the job is queued, so that a listener knows of the change before its failure
        // can arrive.
        emit changeGiven(description);
    }
    run(std::move(job));
}

void StoreWorker::write(QString description, std::function<void(ModelContext&)> change)
{
    // runChange takes the name by reference, while the lambda in the same call moves description
    // away; without this copy the name announced would be that of a moved-from string.
    const QString named = description;
    runChange(named, [this, description = std::move(description), change = std::move(change)](ModelContext& context) {
        commit(context, description, change);
    });
}

namespace {

// Saves the change in one write unit: nothing when it was saved, else why not (logged).
std::optional<std::string> saveFailure(ModelContext& context, const std::function<void(ModelContext&)>& change)
{
    // Exceptions end here, as a job must not throw. The log gets what(), while a StoreError hands
    // on its reason() for the user.
    try {
        WriteUnit::apply(context, change);
        return std::nullopt;
    } catch (const StoreError& failure) {
        qWarning("Korvane: a store write failed: %s", failure.what());
        return failure.reason();
    } catch (const std::exception& failure) {
        qWarning("Korvane: a store write failed: %s", failure.what());
        return failure.what();
    }
}

} // namespace

bool StoreWorker::commitLoggingFailure(ModelContext& context, const std::function<void(ModelContext&)>& change)
{
    return !saveFailure(context, change);
}

std::optional<std::string> StoreWorker::commitTellingWhy(ModelContext& context, const QString& description,
                                                         const std::function<void(ModelContext&)>& change)
{
    std::optional<std::string> failure = saveFailure(context, change);
    if (failure) {
        reportToldFailure(description, *failure);
    }
    return failure;
}

bool StoreWorker::commit(ModelContext& context, const QString& description,
                         const std::function<void(ModelContext&)>& change)
{
    const std::optional<std::string> failure = saveFailure(context, change);
    if (failure) {
        reportFailure(description, *failure);
    }
    return !failure;
}

void StoreWorker::reportFailure(const QString& description, const std::string& reason)
{
    // The lambda holds its own texts, since the caller's references may be gone when the main
    // thread runs it.
    postToMain(m_self, [self = m_self, description, reason = QString::fromStdString(reason)] {
        emit self->writeFailed(description, reason);
        emit self->changeNotSaved(description, reason);
    });
}

void StoreWorker::reportToldFailure(const QString& description, const std::string& reason)
{
    postToMain(m_self, [self = m_self, description, reason = QString::fromStdString(reason)] {
        emit self->changeNotSaved(description, reason);
    });
}

void StoreWorker::tellInWindow(const QString& description, const QString& reason)
{
    emit writeFailed(description, reason);
}

void StoreWorker::tellInOwnBox(const QString& description, const QString& reason, BoxOpener open)
{
    if (m_ownBoxTeller) {
        m_ownBoxTeller(description, reason, std::move(open));
    } else {
        open();
    }
}

namespace {

// Nothing when the count cannot be read, which keeps a failed look apart from a count of zero.
std::optional<std::int64_t> otherWritesSeenBy(ModelContext& context)
{
    try {
        return context.outsideWriteCount();
    } catch (const StoreError& failure) {
        qWarning("Korvane: the store's writes could not be looked at: %s", failure.what());
        return std::nullopt;
    }
}

} // namespace

void StoreWorker::lookForOutsideWrites()
{
    m_reader.run([self = m_self](ModelContext& context) {
        const std::optional<std::int64_t> count = otherWritesSeenBy(context);
        postToMain(self, [self, count] { self->noteReaderWriteCount(count); });
    });
}

void StoreWorker::noteReaderWriteCount(std::optional<std::int64_t> count)
{
    // Compared before the new count replaces the old. After 7, a failed look leaves 7 in place, so
    // a later 9 still shows as written.
    const bool written = count && m_readerWrites && *count != *m_readerWrites;
    if (count) {
        m_readerWrites = count;
    }
    emit lookedForOutsideWrites(false);
    // The reader counts this worker's saves as well; the writer's own connection tells whether
    // anyone else wrote.
    if (written) {
        lookOnWriter();
    }
}

void StoreWorker::lookOnWriter()
{
    // Not counted among the jobs given: it changes nothing.
    m_pool.start([this, self = m_self] {
        // Runs behind the jobs already queued, as it needs the worker's own connection.
        const std::optional<std::int64_t> count = otherWritesSeenBy(*m_context);
        postToMain(self, [self, count] { self->noteWriterWriteCount(count); });
    });
}

void StoreWorker::noteWriterWriteCount(std::optional<std::int64_t> count)
{
    // The first count only sets the base. A save by this worker may move the reader's count from 3
    // to 4, but leaves this one as it was, and no signal follows.
    const bool written = count && m_writerWrites && *count != *m_writerWrites;
    if (count) {
        m_writerWrites = count;
    }
    if (written) {
        emit lookedForOutsideWrites(true);
    }
}

void StoreWorker::abandon()
{
    // The queue is emptied first; otherwise the next job would begin as soon as the waiting one
    // gave up.
    m_pool.clear();
    m_store.abandonWaits();
}

void StoreWorker::waitForDone()
{
    m_pool.waitForDone();
}

void StoreWorker::changeSetOut(const QString& description)
{
    ++m_changesOnTheirWay;
    emit changeGiven(description);
}

void StoreWorker::changeArrived()
{
    // Each call pairs with one changeSetOut(): with two changes on their way, the first arrival is
    // silent and the second emits.
    if (--m_changesOnTheirWay == 0) {
        emit changesArrived();
    }
}

} // namespace korvane
