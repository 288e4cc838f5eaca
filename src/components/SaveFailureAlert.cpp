#include "components/SaveFailureAlert.h"

#include "app/StoreWorker.h"
#include "app/WindowLocator.h"
#include "components/SheetPresenter.h"

#include <QMessageBox>

namespace korvane {

SaveFailureAlert::SaveFailureAlert(StoreWorker& worker, QObject* parent)
    : QObject(parent)
{
    connect(&worker, &StoreWorker::writeFailed, this, &SaveFailureAlert::report);
}

SaveFailureAlert::~SaveFailureAlert()
{
    delete m_alert;
}

void SaveFailureAlert::report(const QString& description, const QString& reason)
{
    if (!m_alert) {
        // The changes of an alert that went, closed or with its window (which emits no `finished`).
        m_changes.clear();
        m_changes.append(description);
        open(reason);
        return;
    }
    m_changes.append(description);
    m_alert->setText(tr("These changes could not be saved:\n%1").arg(m_changes.join(QLatin1Char('\n'))));
}

void SaveFailureAlert::open(const QString& reason)
{
    QWidget* window = WindowLocator::alertHost();
    auto* alert =
        new QMessageBox(QMessageBox::Warning, tr("Change Not Saved"),
                        tr("This change could not be saved:\n%1").arg(m_changes.constFirst()), QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("changeNotSavedAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(
        tr("%1.\nKorvane shows what your library holds. Try the change again in a moment.").arg(reason));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    if (window != nullptr) {
        SheetPresenter::open(*alert);
    } else {
        alert->setWindowModality(Qt::ApplicationModal);
        alert->open();
    }
}

} // namespace korvane
