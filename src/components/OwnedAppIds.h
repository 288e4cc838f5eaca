#pragma once

#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <unordered_set>

namespace korvane {

class Store;
class StoreObserver;

/// The track ids of every app in My Apps, whatever its storefront or platform, kept current: read on
/// a worker now and again after every save that touched the owned apps. Main thread; the store must
/// outlive it.
class OwnedAppIds : public QObject
{
    Q_OBJECT

public:
    explicit OwnedAppIds(const Store& store, QObject* parent = nullptr);
    ~OwnedAppIds() override;

    const std::unordered_set<std::int64_t>& ids() const { return m_ids; }

signals:
    void changed();

private:
    void read();

    const Store& m_store;
    StoreObserver* m_observer;
    QThreadPool m_pool;
    std::unordered_set<std::int64_t> m_ids;
    bool m_reading = false;
    bool m_stale = false;
};

} // namespace korvane
