#include "app/StoreWorker.h"

#include "platform/ModelContext.h"
#include "platform/Store.h"

namespace korvane {

StoreWorker::StoreWorker(const Store& store)
    : m_store(store)
    , m_context(store.newContext())
{
    // One thread: the context's connection is used by one job at a time.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

StoreWorker::~StoreWorker()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void StoreWorker::run(std::function<void(ModelContext&)> job)
{
    m_pool.start([this, job = std::move(job)] { job(*m_context); });
}

void StoreWorker::waitForDone()
{
    m_pool.waitForDone();
}

} // namespace korvane
