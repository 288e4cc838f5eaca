#include "app/StoreReader.h"

#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/StoreError.h"

#include <QtGlobal>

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
        const Snapshot snapshot(*m_context);
        job(*m_context);
    });
}

StoreReader::Snapshot::Snapshot(ModelContext& context)
    : m_context(context)
{
    // Deferred: the snapshot is taken at the job's first read, and no lock is asked for.
    try {
        m_context.connection().execute("BEGIN");
        m_open = true;
    } catch (const StoreError& failure) {
        qWarning("Korvane: a store read runs without its own snapshot: %s", failure.what());
    }
}

StoreReader::Snapshot::~Snapshot()
{
    m_context.rollback();
    if (!m_open) {
        return;
    }
    try {
        m_context.connection().execute("COMMIT");
    } catch (const StoreError& failure) {
        qWarning("Korvane: a store read could not end its snapshot: %s", failure.what());
    }
}

} // namespace korvane
