/*
 * Reports a change to the store worker when constructed and its arrival when destroyed, also after
 * notDone, so each report is paired while the worker lives.
 */
#include "app/PendingChange.h"

#include "app/StoreWorker.h"

#include <utility>

namespace korvane {

PendingChange::PendingChange(StoreWorker& worker, QString description)
    : m_worker(&worker)
    , m_description(std::move(description))
{
    m_worker->changeSetOut(m_description);
}

PendingChange::~PendingChange()
{
    if (m_worker) {
        m_worker->changeArrived();
    }
}

void PendingChange::notDone(const QString& reason) const
{
    if (m_worker) {
        m_worker->reportToldFailure(m_description, reason.toStdString());
    }
}

} // namespace korvane
