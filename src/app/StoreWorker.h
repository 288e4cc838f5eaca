#pragma once

#include "app/Handoff.h"

#include <QThreadPool>
#include <functional>
#include <memory>

namespace korvane {

class ModelContext;
class Store;

/// The one thread on which the views' store reads run, over a connection of its own, so that no
/// query runs on the main thread. Jobs run one at a time in the order they were given.
class StoreWorker
{
public:
    /// Opens the worker's connection; throws StoreError when it cannot.
    explicit StoreWorker(const Store& store);
    /// Waits for the job that is running; jobs not yet begun are dropped.
    ~StoreWorker();

    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    const Store& store() const { return m_store; }

    /// Queues the job; it gets the worker's context. A job must not throw.
    void run(std::function<void(ModelContext&)> job);

    /// Queues a change of the store: `change` edits the worker's context, which is then saved (see
    /// commit()).
    void write(std::function<void(ModelContext&)> change);

    /// Runs `change` on `context` and saves, in one write unit: what it reads in order to change it
    /// stays as read until the save. True when the change was saved. When either throws, the
    /// context forgets the change, so that the next save, perhaps another job's, does not carry it,
    /// and the failure is logged. For a job that writes as one of its steps.
    static bool commit(ModelContext& context, const std::function<void(ModelContext&)>& change);

    /// Blocks until every queued job has run: for writes that must reach the store before the
    /// application ends.
    void waitForDone();

    /// `co_await worker.handOff(owner, job)`: queues the job after those already given and resumes
    /// the awaiting coroutine on the main thread with its value (see runOnWorker). The job is named
    /// by the caller and lives in its frame until then.
    template <class Job>
    auto handOff(QObject* owner, Job& job) -> WorkerHandoff<std::invoke_result_t<Job&, ModelContext&>>
    {
        return {owner, m_pool, [this, &job] {
                    return job(*m_context);
                }};
    }

private:
    const Store& m_store;
    std::unique_ptr<ModelContext> m_context;
    QThreadPool m_pool;
};

} // namespace korvane
