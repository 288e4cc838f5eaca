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

/// The (track id, storefront) pairs of one kind of stored record as the store has them, kept up to
/// date on the store's worker, for menus that are built on the main thread. Main thread.
class StorefrontKeys : public QObject
{
    Q_OBJECT

public:
    using Keys = std::set<std::pair<std::int64_t, std::string>>;

    bool contains(std::int64_t trackId, const std::string& country) const;

    /// True once the first read came back.
    bool isLoaded() const;

signals:
    void changed();

protected:
    /// Follows the saves of `models`, reading the keys with `read` after each.
    StorefrontKeys(StoreWorker& worker, QStringList models, std::function<Keys(ModelContext&)> read, QObject* parent);

    StoreWorker& worker() { return m_worker; }

private:
    StoreWorker& m_worker;
    LiveQuery<Keys>* m_query;
};

} // namespace korvane
