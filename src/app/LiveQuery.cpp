#include "app/LiveQuery.h"

#include "app/StoreObserver.h"

#include <QtGlobal>
#include <algorithm>

namespace korvane {

LiveQueryBase::LiveQueryBase(StoreWorker& worker, QStringList models, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_models(std::move(models))
    , m_observer(new StoreObserver(worker.store(), this))
{
    // A change that was not saved may have been shown as made: the rows say again what is stored.
    connect(&worker, &StoreWorker::writeFailed, this, &LiveQueryBase::refresh);
    // Another process's writes send no notice: they are looked for when the window is shown or a
    // page entered, and a read that failed is tried again then.
    // A failed read already being tried again needs no second one.
    connect(&worker, &StoreWorker::lookedForOutsideWrites, this, [this](bool written) {
        if (written || (failed() && !m_reading)) {
            refresh();
        }
    });
    // A read of the same records that succeeded again ends this query's failure too, wherever it is shown.
    connect(&worker, &StoreWorker::readRecovered, this, [this](const QStringList& recovered) {
        if (failed() && !m_reading && std::any_of(recovered.begin(), recovered.end(), [this](const QString& model) {
                return m_models.contains(model);
            })) {
            refresh();
        }
    });
    connect(m_observer, &StoreObserver::saved, this, [this](const QStringList& saved) {
        for (const auto& model : saved) {
            if (m_models.contains(model)) {
                refresh();
                return;
            }
        }
    });
}

LiveQueryBase::~LiveQueryBase() = default;

QString LiveQueryBase::failureText(const QString& text) const
{
    return failed() ? text.arg(libraryReadReason(m_lastError)) : QString();
}

void LiveQueryBase::refresh()
{
    // Saves that come while a read is out are covered by one more read after it.
    if (m_reading) {
        m_stale = true;
        return;
    }
    m_reading = true;
    startRead();
}

void LiveQueryBase::finishRead(std::string error)
{
    m_reading = false;
    const bool recovered = failed() && error.empty();
    m_loaded = error.empty();
    if (!error.empty()) {
        qWarning("Korvane: a store read failed: %s", error.c_str());
    }
    m_lastError = std::move(error);
    emit changed();
    if (recovered) {
        m_worker.noteReadRecovered(m_models);
    }
    if (m_stale) {
        m_stale = false;
        refresh();
    }
}

} // namespace korvane
