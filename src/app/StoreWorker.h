#pragma once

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

    /// Blocks until every queued job has run: for writes that must reach the store before the
    /// application ends.
    void waitForDone();

private:
    const Store& m_store;
    std::unique_ptr<ModelContext> m_context;
    QThreadPool m_pool;
};

} // namespace korvane
