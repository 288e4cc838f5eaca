#include "app/StoreObserver.h"

#include "app/Handoff.h"
#include "platform/Store.h"

#include <QPointer>

namespace korvane {

StoreObserver::StoreObserver(const Store& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    // Saves happen on any thread, and a notice may still be on its way after this object is gone:
    // the guard is only read on the main thread, where the notice is delivered.
    const QPointer<StoreObserver> self(this);
    m_token = m_store.addSaveObserver([self](const SaveNotice& notice) {
        QStringList models;
        for (const auto& model : notice.models) {
            models << QString::fromStdString(model);
        }
        postToMain(self, [self, models] { emit self->saved(models); });
    });
}

StoreObserver::~StoreObserver()
{
    m_store.removeSaveObserver(m_token);
}

} // namespace korvane
