#include "components/SaveFailureAlert.h"

#include "app/AppDefaults.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/UnsavedReason.h"
#include "app/WindowLocator.h"
#include "components/AlertBox.h"
#include "components/SheetPresenter.h"
#include "platform/StoreError.h"

#include <QMessageBox>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <utility>

namespace korvane {

SaveFailureAlert::SaveFailureAlert(StoreWorker& worker, QObject* parent)
    : QObject(parent)
    , m_worker(&worker)
{
    connect(&worker, &StoreWorker::writeFailed, this, &SaveFailureAlert::report);
    worker.setOwnBoxTeller([this](const QString& description, const QString& reason, BoxOpener open) {
        tellInOwnBox({description, reason, {}}, std::move(open));
    });
}

SaveFailureAlert::~SaveFailureAlert()
{
    if (m_worker) {
        m_worker->setOwnBoxTeller({});
    }
    delete m_alert;
}

void SaveFailureAlert::tellSettingsOf(AppDefaults& defaults)
{
    const QString file = QString::fromStdString(defaults.defaults().file().string());
    // Told once the control's own work is done: a sheet that a setting closes (the welcome screen's
    // Finish) is gone by then and takes no alert with it. Queued alike, a setting stored and one
    // refused after it come in their order.
    connect(
        &defaults, &AppDefaults::notStored, this,
        [this, file](const QString& key, const QString& description, const QString& reason, bool appliesUntilQuit) {
            settingRefused(key, {description, reason, file, appliesUntilQuit});
        },
        Qt::QueuedConnection);
    // A setting stored shows that the file takes writes again: a refusal after it is news.
    connect(
        &defaults, &AppDefaults::changed, this, [this] { m_toldRemembered.clear(); }, Qt::QueuedConnection);
}

void SaveFailureAlert::settingRefused(const QString& key, const UnsavedChange& change)
{
    // What Korvane writes again by itself (a task that stores its date at every run on a read-only
    // folder) reopens no alert at every run; a choice of the user's is told each time it is refused.
    if (AppDefaults::isRemembered(key.toStdString())) {
        const std::pair<QString, QString> told{change.description, change.reason};
        if (m_toldRemembered.contains(told)) {
            return;
        }
        m_toldRemembered.insert(told);
    }
    tell({change, {}});
    emit settingNotStored(change);
}

QString SaveFailureAlert::listLine(const UnsavedChange& change)
{
    // One line of a list: a name in the description or a reason's words break no line of their own.
    return ShownText::line(tr("%1 (%2)").arg(change.description, UnsavedReason::text(change.reason)));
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
    tell({{description, reason, {}}, {}});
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
    // The same change refused for the same reason again (a switch clicked twice) is told once.
    const bool told = std::any_of(m_changes.cbegin(), m_changes.cend(), [&failure](const UnsavedChange& change) {
        return change.description == failure.change.description && change.reason == failure.change.reason;
    });
    if (!told) {
        m_changes.append(failure.change);
        showChanges();
    }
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
    bool anyLibrary = false;
    bool anyLock = false;
    bool allLocks = true;
    QList<SettingsFile> settingsFiles;
    QStringList lines;
    for (const UnsavedChange& change : std::as_const(m_changes)) {
        // With several, each line names its own reason, and a setting that applies meanwhile says so.
        if (!several) {
            lines.append(ShownText::line(change.description));
        } else if (change.appliesUntilQuit) {
            lines.append(tr("%1, until Korvane quits").arg(listLine(change)));
        } else {
            lines.append(listLine(change));
        }
        if (!change.keptIn.isEmpty()) {
            countSetting(settingsFiles, change);
            continue;
        }
        const bool lock = StoreError::isLock(change.reason.toStdString());
        anyLibrary = true;
        anyLock = anyLock || lock;
        allLocks = allLocks && lock;
    }
    m_alert->setWindowTitle(several ? tr("Changes Not Saved") : tr("Change Not Saved"));
    m_alert->setText(several ? tr("These changes could not be saved:\n%1").arg(lines.join(QLatin1Char('\n')))
                             : tr("This change could not be saved:\n%1").arg(lines.constFirst()));
    QStringList advice;
    if (anyLibrary) {
        advice.append(tr("Korvane shows what your library holds."));
        // Waiting helps only while another connection holds the store, not with a full disk.
        if (allLocks) {
            advice.append(several ? tr("Try the changes again in a moment.") : tr("Try the change again in a moment."));
        } else if (anyLock) {
            advice.append(tr("Try those the store was locked for again in a moment."));
        }
    }
    for (const SettingsFile& settings : std::as_const(settingsFiles)) {
        advice.append(settingsAdvice(settings, several));
    }
    QString informative = advice.join(QLatin1Char(' '));
    if (!several) {
        informative = tr("%1.\n%2").arg(UnsavedReason::text(m_changes.constFirst().reason), informative);
    }
    AlertBox::setInformativeText(*m_alert, informative);
}

void SaveFailureAlert::countSetting(QList<SettingsFile>& files, const UnsavedChange& change)
{
    auto found = std::find_if(files.begin(), files.end(),
                              [&change](const SettingsFile& settings) { return settings.file == change.keptIn; });
    if (found == files.end()) {
        files.append({change.keptIn, 0, 0});
        found = std::prev(files.end());
    }
    ++(change.appliesUntilQuit ? found->untilQuit : found->stored);
}

QString SaveFailureAlert::settingsAdvice(const SettingsFile& settings, bool several)
{
    // A setting the screens go on with does not stay as stored: its choice holds until Korvane quits.
    if (settings.untilQuit == 0) {
        return tr("Settings stay as they are stored in %1.").arg(settings.file);
    }
    if (settings.stored > 0) {
        return tr("Those marked “until Korvane quits” apply until then; other settings stay as they are stored in %1.")
            .arg(settings.file);
    }
    if (several && settings.untilQuit > 1) {
        return tr("Your choices apply until Korvane quits; %1 keeps the settings stored before.").arg(settings.file);
    }
    return tr("Your choice applies until Korvane quits; %1 keeps the setting stored before.").arg(settings.file);
}

void SaveFailureAlert::open()
{
    QWidget* window = WindowLocator::alertHost();
    auto* alert = AlertBox::make(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("changeNotSavedAlert"));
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
