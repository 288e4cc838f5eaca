#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;

namespace korvane {

class StoreWorker;

/// Tells the user, over the window in use, which of their changes the store could not save and
/// why, each change with its own reason. The application has one; failures that come while its
/// alert is open join that alert rather than stacking another. Main thread.
class SaveFailureAlert : public QObject
{
    Q_OBJECT

public:
    explicit SaveFailureAlert(StoreWorker& worker, QObject* parent = nullptr);
    /// Closes an alert still open: one shown with no window to hang on has no other owner.
    ~SaveFailureAlert() override;

    SaveFailureAlert(const SaveFailureAlert&) = delete;
    SaveFailureAlert& operator=(const SaveFailureAlert&) = delete;

    /// The alert while it is open, else null.
    QMessageBox* alert() const { return m_alert; }

    /// From now on failures wait rather than open the alert: Quit lists them in its own prompt, so
    /// that each is told in one box and no OK of another box answers Quit.
    void hold();

    /// Ends hold(): the failures that waited are shown, or dropped when Quit's prompt listed them.
    void release(bool showHeld);

private:
    struct UnsavedChange
    {
        QString description;
        QString reason;
    };

    void report(const QString& description, const QString& reason);
    void open();
    /// Title, list and advice for the changes gathered so far.
    void showChanges();

    QPointer<QMessageBox> m_alert;
    QList<UnsavedChange> m_changes;
    bool m_holding = false;
    QList<UnsavedChange> m_held;
};

} // namespace korvane
