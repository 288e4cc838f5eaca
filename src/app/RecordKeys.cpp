/*
 * Wraps one LiveQuery over a set of keys: the query does the reading, and its outcome, error and
 * change signal are passed on here. Lookups use the keys it last gave, and refresh() asks it to
 * read again.
 */
#include "app/RecordKeys.h"

#include "app/LiveQuery.h"

namespace korvane {

RecordKeys::RecordKeys(StoreWorker& worker, const QStringList& models, std::function<Keys(ModelContext&)> read,
                       QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_query(new LiveQuery<Keys>(worker, models, std::move(read), this))
{
    connect(m_query, &LiveQueryBase::changed, this, &RecordKeys::changed);
}

std::optional<bool> RecordKeys::contains(std::int64_t trackId, const std::string& country) const
{
    const auto& keys = m_query->rows();
    // Not known differs from absent: false here would tell a menu that no record exists.
    if (!keys) {
        return std::nullopt;
    }
    return keys->contains({trackId, country});
}

const std::optional<RecordKeys::Keys>& RecordKeys::keys() const
{
    return m_query->rows();
}

bool RecordKeys::isLoaded() const
{
    return m_query->isLoaded();
}

bool RecordKeys::failed() const
{
    return m_query->failed();
}

const std::string& RecordKeys::lastError() const
{
    return m_query->lastError();
}

LiveQueryBase& RecordKeys::reads() const
{
    return *m_query;
}

void RecordKeys::refresh()
{
    m_query->refresh();
}

} // namespace korvane
