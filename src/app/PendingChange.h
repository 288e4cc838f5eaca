#pragma once

#include <QPointer>
#include <QString>

namespace korvane {

class StoreWorker;

/// A change the user asked for that has work to do before it reaches the store worker's queue (a
/// lookup in the App Store, reading a folder). While it lives Quit waits for it, as for the changes
/// already queued: keep it until the change's last write is handed to the worker. Main thread.
class PendingChange
{
public:
    /// `description` names the change as the user would ("Move “Notes” to the Germany store").
    PendingChange(StoreWorker& worker, QString description);
    ~PendingChange();

    PendingChange(const PendingChange&) = delete;
    PendingChange& operator=(const PendingChange&) = delete;

    /// The change will not be made, for `reason`: its screen says so in place, and Quit, when it
    /// waits for the change, names it among those not saved.
    void notDone(const QString& reason) const;

private:
    /// Guarded: a coroutine that holds this may end after the worker, as the application ends.
    QPointer<StoreWorker> m_worker;
    QString m_description;
};

} // namespace korvane
