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
/// behind an import. Reads run one at a time in the order they were given. A job here changes
/// nothing (its connection refuses to write); a change reads what it changes again in the write
/// unit that saves it.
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
                    const Tidy tidy(*m_context);
                    return job(*m_context);
                }};
    }

private:
    /// Forgets, after a job, any change it marked: the connection would never save it.
    class Tidy
    {
    public:
        explicit Tidy(ModelContext& context)
            : m_context(context)
        {}

        ~Tidy();
        Tidy(const Tidy&) = delete;
        Tidy& operator=(const Tidy&) = delete;

    private:
        ModelContext& m_context;
    };

    std::unique_ptr<ModelContext> m_context;
    QThreadPool m_pool;
};

} // namespace korvane
