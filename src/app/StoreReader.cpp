#include "app/StoreReader.h"

#include "platform/ModelContext.h"
#include "platform/Store.h"

namespace korvane {

StoreReader::StoreReader(const Store& store)
    : m_context(store.newContext())
{
    // A read here never takes the write lock, so that nothing on this thread waits for it.
    m_context->connection().execute("PRAGMA query_only = ON");
    // One thread: the context's connection is used by one job at a time.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

StoreReader::~StoreReader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void StoreReader::run(std::function<void(ModelContext&)> job)
{
    m_pool.start([this, job = std::move(job)] {
        const Tidy tidy(*m_context);
        job(*m_context);
    });
}

StoreReader::Tidy::~Tidy()
{
    m_context.rollback();
}

} // namespace korvane
