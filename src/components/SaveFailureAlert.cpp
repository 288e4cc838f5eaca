#include "components/SaveFailureAlert.h"

#include "app/StoreWorker.h"
#include "app/UnsavedReason.h"
#include "app/WindowLocator.h"
#include "components/SheetPresenter.h"
#include "platform/StoreError.h"

#include <QMessageBox>
#include <QStringList>
#include <utility>

namespace korvane {

SaveFailureAlert::SaveFailureAlert(StoreWorker& worker, QObject* parent)
    : QObject(parent)
    , m_worker(&worker)
{
    connect(&worker, &StoreWorker::writeFailed, this, &SaveFailureAlert::report);
    worker.setOwnBoxTeller([this](const QString& description, const QString& reason, BoxOpener open) {
        tellInOwnBox({description, reason}, std::move(open));
    });
}

SaveFailureAlert::~SaveFailureAlert()
{
    if (m_worker) {
        m_worker->setOwnBoxTeller({});
    }
    delete m_alert;
}

QString SaveFailureAlert::listLine(const UnsavedChange& change)
{
    return tr("%1 (%2)").arg(change.description, UnsavedReason::text(change.reason));
}

void SaveFailureAlert::tellInOwnBox(const UnsavedChange& change, BoxOpener open)
{
    tell({change, std::move(open)});
}

QList<SaveFailureAlert::UnsavedChange> SaveFailureAlert::hold()
{
    m_holding = true;
    QList<UnsavedChange> shown;
    if (m_alert) {
        for (const UnsavedChange& change : std::as_const(m_changes)) {
            shown.append(change);
            m_held.append({change, {}});
        }
        std::exchange(m_alert, nullptr)->close();
    }
    for (const OpenBox& open : std::exchange(m_ownBoxes, {})) {
        if (open.box) {
            shown.append(open.failure.change);
            m_held.append(open.failure);
            open.box->close();
        }
    }
    return shown;
}

void SaveFailureAlert::release(bool showHeld)
{
    m_holding = false;
    const QList<Failure> held = std::exchange(m_held, {});
    if (!showHeld) {
        return;
    }
    for (const Failure& failure : held) {
        tell(failure);
    }
}

void SaveFailureAlert::report(const QString& description, const QString& reason)
{
    tell({{description, reason}, {}});
}

void SaveFailureAlert::tell(const Failure& failure)
{
    if (m_holding) {
        m_held.append(failure);
        return;
    }
    if (failure.ownBox) {
        openOwnBox(failure);
        return;
    }
    if (!m_alert) {
        // The changes of an alert that went, closed or with its window (which emits no `finished`).
        m_changes.clear();
        m_changes.append(failure.change);
        open();
        return;
    }
    m_changes.append(failure.change);
    showChanges();
}

void SaveFailureAlert::openOwnBox(const Failure& failure)
{
    m_ownBoxes.removeIf([](const OpenBox& open) { return open.box.isNull(); });
    if (QWidget* box = failure.ownBox()) {
        m_ownBoxes.append({failure, box});
    }
}

void SaveFailureAlert::showChanges()
{
    const bool several = m_changes.size() > 1;
    bool anyLock = false;
    bool allLocks = true;
    QStringList lines;
    for (const UnsavedChange& change : m_changes) {
        const bool lock = StoreError::isLock(change.reason.toStdString());
        anyLock = anyLock || lock;
        allLocks = allLocks && lock;
        // With several, each line names its own reason.
        lines.append(several ? listLine(change) : change.description);
    }
    m_alert->setWindowTitle(several ? tr("Changes Not Saved") : tr("Change Not Saved"));
    m_alert->setText(several ? tr("These changes could not be saved:\n%1").arg(lines.join(QLatin1Char('\n')))
                             : tr("This change could not be saved:\n%1").arg(lines.constFirst()));
    QStringList advice{tr("Korvane shows what your library holds.")};
    // Waiting helps only while another connection holds the store, not with a full disk.
    if (allLocks) {
        advice.append(several ? tr("Try the changes again in a moment.") : tr("Try the change again in a moment."));
    } else if (anyLock) {
        advice.append(tr("Try those the store was locked for again in a moment."));
    }
    QString informative = advice.join(QLatin1Char(' '));
    if (!several) {
        informative = tr("%1.\n%2").arg(UnsavedReason::text(m_changes.constFirst().reason), informative);
    }
    m_alert->setInformativeText(informative);
}

void SaveFailureAlert::open()
{
    QWidget* window = WindowLocator::alertHost();
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("changeNotSavedAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    showChanges();
    if (window != nullptr) {
        SheetPresenter::open(*alert);
    } else {
        alert->setWindowModality(Qt::ApplicationModal);
        alert->open();
    }
}

} // namespace korvane
