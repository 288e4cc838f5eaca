#pragma once

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace korvane {

class ModelContext;
class StoreWorker;
template <class Rows>
class LiveQuery;

/// The (track id, storefront) pairs of one kind of record as the store has them, read on the
/// store's worker now and after every save of such a record, for menus built on the main thread.
class RecordKeys : public QObject
{
    Q_OBJECT

public:
    using Keys = std::set<std::pair<std::int64_t, std::string>>;

    RecordKeys(StoreWorker& worker, const QStringList& models, std::function<Keys(ModelContext&)> read,
               QObject* parent = nullptr);

    bool contains(std::int64_t trackId, const std::string& country) const;
    const Keys& keys() const;
    bool isLoaded() const;

signals:
    void changed();

protected:
    StoreWorker& m_worker;

private:
    LiveQuery<Keys>* m_query;
};

} // namespace korvane
