/*
 * Answers membership questions from the rows the LiveQuery holds, so a menu can ask without
 * reading the store itself; the query's change signal is passed on as this object's own.
 */
#include "app/StorefrontKeys.h"

#include "app/LiveQuery.h"

namespace korvane {

StorefrontKeys::StorefrontKeys(StoreWorker& worker, QStringList models, std::function<Keys(ModelContext&)> read,
                               QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_query(new LiveQuery<Keys>(worker, std::move(models), std::move(read), this))
{
    connect(m_query, &LiveQueryBase::changed, this, &StorefrontKeys::changed);
}

bool StorefrontKeys::contains(std::int64_t trackId, const std::string& country) const
{
    // Before isLoaded() is true, false does not yet mean that the store has no such record.
    return m_query->rows().contains({trackId, country});
}

bool StorefrontKeys::isLoaded() const
{
    return m_query->isLoaded();
}

} // namespace korvane
