#include "views/menus/QuitCommand.h"

#include "app/AppSignals.h"
#include "app/Handoff.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/WindowLocator.h"
#include "components/AlertBox.h"
#include "components/SaveFailureAlert.h"
#include "components/SheetPresenter.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>

namespace korvane {

QuitCommand::QuitCommand(StoreWorker& worker, AppSignals& appSignals, SaveFailureAlert& saveFailures,
                         std::function<void()> quit, std::function<void()> quitWithChangesLeft, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_signals(appSignals)
    , m_saveFailures(saveFailures)
    , m_quit(std::move(quit))
    , m_quitWithChangesLeft(std::move(quitWithChangesLeft))
    , m_showWait(new QTimer(this))
{
    m_showWait->setSingleShot(true);
    m_showWait->setInterval(kShowWaitAfterMs);
    connect(m_showWait, &QTimer::timeout, this, &QuitCommand::showWaiting);
    // Told before the worker's answer to the request, which comes after the change that failed.
    connect(&m_worker, &StoreWorker::changeNotSaved, this, [this](const QString& description, const QString& reason) {
        if (m_waiting) {
            m_failures.append(SaveFailureAlert::listLine({description, reason, {}}));
        } else if (m_listing) {
            // A change made while the list is shown joins it: the same choice decides for it.
            m_failures.append(SaveFailureAlert::listLine({description, reason, {}}));
            showFailures();
        }
    });
    connect(&m_worker, &StoreWorker::changesArrived, this, [this] {
        if ((m_waiting || m_listing) && m_askWhenChangesArrive) {
            askWorker(m_request);
        }
    });
    connect(&m_worker, &StoreWorker::changeGiven, this, &QuitCommand::changeGiven);
    connect(&m_saveFailures, &SaveFailureAlert::settingNotStored, this, &QuitCommand::settingNotStored);
    QCoreApplication::instance()->installEventFilter(this);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this] { saveBeforeSessionEnds(); });
    }
}

void QuitCommand::saveBeforeSessionEnds()
{
    request();
    // The session ends once this returns: the wait runs here, so that changes still on their way
    // to the worker's queue (a lookup in the App Store) are saved too. A quit ends this loop as well.
    if (m_waiting) {
        QEventLoop waiting;
        connect(this, &QuitCommand::waitEnded, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
}

bool QuitCommand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && !m_ending) {
        request();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void QuitCommand::request()
{
    if (m_waiting) {
        showWaiting();
        return;
    }
    // Only an answer to the list ends the application now; a quit Qt posts, as when the last
    // window closes, shows it again.
    if (m_listing) {
        raisePrompt();
        return;
    }
    closePrompt();
    m_waiting = true;
    // A failure still shown counts as one that came while Quit waits: it is listed, in one box.
    m_failures.clear();
    for (const SaveFailureAlert::UnsavedChange& shown : m_saveFailures.hold()) {
        m_failures.append(SaveFailureAlert::listLine(shown));
    }
    m_stillSaving.clear();
    const int request = ++m_request;
    emit m_signals.quitRequested();
    m_showWait->start();
    askAfterChanges(request);
}

void QuitCommand::askAfterChanges(int request)
{
    // A change still on its way (its lookup runs) reaches the queue first; the answer follows it.
    if (m_worker.changesOnTheirWay() > 0) {
        m_askWhenChangesArrive = true;
    } else {
        askWorker(request);
    }
}

void QuitCommand::askWorker(int request)
{
    m_askWhenChangesArrive = false;
    // The worker runs its jobs in order: this one answers once every change given before it ran.
    const QPointer<QuitCommand> self(this);
    m_worker.run(
        [self, request](ModelContext&) { postToMain(self, [self, request] { self->changesSettled(request); }); });
    m_jobsAsked = m_worker.jobsGiven();
}

void QuitCommand::changeGiven(const QString& description)
{
    // While Quit waits, the answer that comes is asked again when a change came after the question
    // (changesSettled); while it lists, the list names the change until it settles.
    if (!m_listing) {
        return;
    }
    m_stillSaving.append(ShownText::line(description));
    showFailures();
    if (!m_askWhenChangesArrive) {
        askAfterChanges(m_request);
    }
}

void QuitCommand::settingNotStored(const SaveFailureAlert::UnsavedChange& change)
{
    // The alert holds it meanwhile and drops what the list named: it is told here, as a change of
    // the library is, and the same choice decides for it.
    if (m_waiting) {
        m_failures.append(SaveFailureAlert::listLine(change));
    } else if (m_listing) {
        m_failures.append(SaveFailureAlert::listLine(change));
        showFailures();
    }
}

void QuitCommand::changesSettled(int request)
{
    if (request != m_request || !(m_waiting || m_listing)) {
        return;
    }
    // Changes asked for since the question are not answered for yet: they join the wait.
    if (m_worker.changesOnTheirWay() > 0 || m_worker.jobsGiven() != m_jobsAsked) {
        askAfterChanges(request);
        return;
    }
    if (m_listing) {
        m_stillSaving.clear();
        showFailures();
        return;
    }
    stopWaiting();
    closePrompt();
    if (m_failures.isEmpty()) {
        end(m_quit);
    } else {
        showFailures();
    }
}

void QuitCommand::callOff()
{
    if (!m_waiting) {
        return;
    }
    ++m_request;
    stopWaiting();
    closePrompt();
    m_saveFailures.release(true);
}

void QuitCommand::stopWaiting()
{
    m_waiting = false;
    m_askWhenChangesArrive = false;
    m_showWait->stop();
    emit waitEnded();
}

void QuitCommand::raisePrompt()
{
    if (m_prompt) {
        m_prompt->raise();
        m_prompt->activateWindow();
    }
}

void QuitCommand::showWaiting()
{
    if (!m_waiting) {
        return;
    }
    if (m_prompt) {
        raisePrompt();
        return;
    }
    const QString waitingFor =
        m_askWhenChangesArrive
            ? tr("A change is still on its way to the library, waiting for the App Store or reading your files.")
            : tr("A change is waiting for the library, which another program may be using.");
    openPrompt(tr("Saving Changes"), tr("Korvane quits as soon as your changes are saved."),
               tr("%1 If you quit now, the changes still waiting are lost.").arg(waitingFor), m_quitWithChangesLeft);
}

void QuitCommand::showFailures()
{
    const bool one = m_failures.size() == 1;
    const QString title = one ? tr("Change Not Saved") : tr("Changes Not Saved");
    QString text = one ? tr("This change could not be saved:\n%1").arg(m_failures.constFirst())
                       : tr("These changes could not be saved:\n%1").arg(m_failures.join(u'\n'));
    QString detail = one ? tr("If you quit now, it is lost. Stay to make it again.")
                         : tr("If you quit now, they are lost. Stay to make them again.");
    if (!m_stillSaving.isEmpty()) {
        text += QStringLiteral("\n\n") + tr("Still being saved:\n%1").arg(m_stillSaving.join(u'\n'));
        detail = tr("If you quit now, the changes not saved and those still being saved are lost.");
    }
    if (m_listing && m_prompt) {
        m_prompt->setWindowTitle(title);
        m_prompt->setText(ShownText::cleaned(text));
        AlertBox::setInformativeText(*m_prompt, detail);
        return;
    }
    openPrompt(title, text, detail, m_quit);
    m_listing = true;
}

void QuitCommand::openPrompt(const QString& title, const QString& text, const QString& detail,
                             const std::function<void()>& quit)
{
    QWidget* window = WindowLocator::alertHost();
    auto* prompt = AlertBox::make(QMessageBox::Warning, title, text, QMessageBox::NoButton, window);
    prompt->setObjectName(QStringLiteral("quitPrompt"));
    AlertBox::setInformativeText(*prompt, detail);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // Alone on screen once the last window closed, it does not quit when it closes: its buttons decide.
    prompt->setAttribute(Qt::WA_QuitOnClose, false);
    QPushButton* quitAnyway = prompt->addButton(tr("Quit Anyway"), QMessageBox::DestructiveRole);
    quitAnyway->setObjectName(QStringLiteral("quitAnyway"));
    QPushButton* stay = prompt->addButton(tr("Stay"), QMessageBox::RejectRole);
    stay->setObjectName(QStringLiteral("stay"));
    prompt->setDefaultButton(stay);
    // Closed in any other way than by Quit Anyway, the prompt keeps the application open.
    connect(prompt, &QDialog::finished, this, [this, prompt, quitAnyway, quit] {
        const bool quits = prompt->clickedButton() == quitAnyway;
        // The failures the list named were told; those of a wait the user left are not yet.
        const bool listed = m_listing;
        // Changes the list names as still being saved are dropped, as those of a wait are.
        const bool changesLeft = listed && !m_stillSaving.isEmpty();
        m_stillSaving.clear();
        m_listing = false;
        m_prompt = nullptr;
        ++m_request;
        if (m_waiting) {
            stopWaiting();
        }
        if (quits) {
            end(changesLeft ? m_quitWithChangesLeft : quit);
        } else {
            m_saveFailures.release(!listed);
            emit stayed();
        }
    });
    m_prompt = prompt;
    if (window != nullptr) {
        SheetPresenter::open(*prompt);
    } else {
        prompt->setWindowModality(Qt::ApplicationModal);
        prompt->open();
    }
}

void QuitCommand::end(const std::function<void()>& quit)
{
    m_ending = true;
    emit m_signals.quitting();
    quit();
}

void QuitCommand::closePrompt()
{
    if (m_prompt) {
        // Closed by the command itself: no choice was made.
        m_prompt->disconnect(this);
        m_prompt->close();
        m_prompt = nullptr;
    }
    m_listing = false;
}

} // namespace korvane
