#pragma once

#include "app/Handoff.h"

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <type_traits>

namespace korvane {

class ModelContext;
class Store;

/// The windows' reads of the store, on a thread and a query-only connection of their own. The
/// store keeps a write-ahead log, so a reader goes on beside a writer: a read waits neither for the
/// write lock another connection holds, nor behind the changes queued on the StoreWorker, nor
/// behind an import. Reads run one at a time in the order they were given, each job in one read
/// transaction: all its statements see the store as one commit left it, never a part of each side
/// of a later one. A job here changes nothing (its connection refuses to write); a change reads
/// what it changes again in the write unit that saves it.
class StoreReader
{
public:
    /// Opens the reader's connection; throws StoreError when it cannot.
    explicit StoreReader(const Store& store);
    /// Waits for the read that runs; those not yet begun are dropped, as nothing waits for them.
    ~StoreReader();

    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    /// Queues the read; it gets the reader's context. A job must not throw.
    void run(std::function<void(ModelContext&)> job);

    /// Waits until every queued read has run.
    void waitForDone() { m_pool.waitForDone(); }

    /// `co_await reader.handOff(owner, job)`: reads as run() does and resumes the awaiting coroutine
    /// on the main thread with the job's value (see runOnWorker). The job is named by the caller and
    /// lives in its frame until then.
    template <class Job>
    auto handOff(QObject* owner, Job& job) -> WorkerHandoff<std::invoke_result_t<Job&, ModelContext&>>
    {
        return {owner, m_pool, [this, &job] {
                    const Snapshot snapshot(*m_context);
                    return job(*m_context);
                }};
    }

private:
    /// One job's read transaction, begun before it and ended after it; any change the job marked
    /// is forgotten then, as the connection would never save it.
    class Snapshot
    {
    public:
        explicit Snapshot(ModelContext& context);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        ModelContext& m_context;
        bool m_open = false;
    };

    std::unique_ptr<ModelContext> m_context;
    QThreadPool m_pool;
};

} // namespace korvane
