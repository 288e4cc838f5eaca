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

bool RecordKeys::contains(std::int64_t trackId, const std::string& country) const
{
    return m_query->rows().contains({trackId, country});
}

const RecordKeys::Keys& RecordKeys::keys() const
{
    return m_query->rows();
}

bool RecordKeys::isLoaded() const
{
    return m_query->isLoaded();
}

void RecordKeys::refresh()
{
    m_query->refresh();
}

} // namespace korvane
