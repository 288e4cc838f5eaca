/*
 * Keeps an in-memory set of owned track ids in step with the store. A save that names the owned
 * model starts a read on a worker, which builds a fresh set and queues it back to the main thread;
 * m_ids and both flags are touched only there, so they need no lock. Saves arriving during a read
 * collapse into a single further read.
 */
#include "components/OwnedAppIds.h"

#include "app/StoreObserver.h"
#include "models/OwnedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"

#include <QPointer>
#include <QtConcurrent>

namespace korvane {

OwnedAppIds::OwnedAppIds(const Store& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_observer(new StoreObserver(store, this))
{
    m_pool.setMaxThreadCount(1);
    connect(m_observer, &StoreObserver::saved, this, [this](const QStringList& models) {
        if (models.contains(QStringLiteral("OwnedApp"))) {
            read();
        }
    });
    read();
}

OwnedAppIds::~OwnedAppIds()
{
    // The worker uses the store by reference, so destruction blocks until it is done. A result
    // already queued then finds a null pointer and is dropped.
    m_pool.waitForDone();
}

// One read at a time; a save during a read asks for one more when it ends.
void OwnedAppIds::read()
{
    if (m_reading) {
        m_stale = true;
        return;
    }
    m_reading = true;
    m_stale = false;
    QPointer<OwnedAppIds> self(this);
    const Store& store = m_store;
    QtConcurrent::run(&m_pool, [self, &store] {
        std::unordered_set<std::int64_t> ids;
        try {
            ModelContext context(store);
            for (const OwnedApp& owned : context.fetch<OwnedApp>()) {
                ids.insert(owned.trackId);
            }
        } catch (const std::exception& error) {
            // What an empty library shows: no owned marks.
            qWarning("Korvane: My Apps cannot be read: %s", error.what());
        }
        // Posted to the application object, since this one may be gone by the time the call runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, ids = std::move(ids)]() mutable {
                if (!self) {
                    return;
                }
                self->m_reading = false;
                const bool differs = ids != self->m_ids;
                self->m_ids = std::move(ids);
                if (differs) {
                    emit self->changed();
                }
                // m_reading is already false here; otherwise read() would only mark the set stale
                // again and return.
                if (self->m_stale) {
                    self->read();
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace korvane
