#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QMessageBox;

namespace korvane {

class StoreWorker;

/// Tells the user, over the window in use, which of their changes the store could not save and
/// why. The application has one; failures that come while its alert is open join that alert
/// rather than stacking another. Main thread.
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

private:
    void report(const QString& description, const QString& reason);
    void open(const QString& reason);

    QPointer<QMessageBox> m_alert;
    QStringList m_changes;
};

} // namespace korvane
