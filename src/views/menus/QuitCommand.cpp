#include "views/menus/QuitCommand.h"

#include "app/AppSignals.h"
#include "app/Handoff.h"
#include "app/StoreWorker.h"
#include "app/WindowLocator.h"
#include "components/SaveFailureAlert.h"
#include "components/SheetPresenter.h"

#include <QEvent>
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
            m_failures.append(tr("%1 (%2)").arg(description, reason));
        } else if (m_listing) {
            // A change made while the list is shown joins it: the same choice decides for it.
            m_failures.append(tr("%1 (%2)").arg(description, reason));
            showFailures();
        }
    });
    QCoreApplication::instance()->installEventFilter(this);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this] { saveBeforeSessionEnds(); });
    }
}

void QuitCommand::saveBeforeSessionEnds()
{
    emit m_signals.quitRequested();
    m_worker.waitForDone();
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
    m_failures.clear();
    m_saveFailures.hold();
    const int request = ++m_request;
    emit m_signals.quitRequested();
    // The worker runs its jobs in order: this one answers once every change given before it ran.
    const QPointer<QuitCommand> self(this);
    m_worker.run(
        [self, request](ModelContext&) { postToMain(self, [self, request] { self->changesSettled(request); }); });
    m_showWait->start();
}

void QuitCommand::changesSettled(int request)
{
    if (request != m_request || !m_waiting) {
        return;
    }
    m_waiting = false;
    m_showWait->stop();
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
    m_waiting = false;
    ++m_request;
    m_showWait->stop();
    closePrompt();
    m_saveFailures.release(true);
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
    openPrompt(tr("Saving Changes"), tr("Korvane quits as soon as your changes are saved."),
               tr("A change is waiting for the library, which another program may be using. If you quit now, the "
                  "changes still waiting are lost."),
               m_quitWithChangesLeft);
}

void QuitCommand::showFailures()
{
    const bool one = m_failures.size() == 1;
    const QString title = one ? tr("Change Not Saved") : tr("Changes Not Saved");
    const QString text = one ? tr("This change could not be saved:\n%1").arg(m_failures.constFirst())
                             : tr("These changes could not be saved:\n%1").arg(m_failures.join(u'\n'));
    const QString detail = one ? tr("If you quit now, it is lost. Stay to make it again.")
                               : tr("If you quit now, they are lost. Stay to make them again.");
    if (m_listing && m_prompt) {
        m_prompt->setWindowTitle(title);
        m_prompt->setText(text);
        m_prompt->setInformativeText(detail);
        return;
    }
    openPrompt(title, text, detail, m_quit);
    m_listing = true;
}

void QuitCommand::openPrompt(const QString& title, const QString& text, const QString& detail,
                             const std::function<void()>& quit)
{
    QWidget* window = WindowLocator::alertHost();
    auto* prompt = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, window);
    prompt->setObjectName(QStringLiteral("quitPrompt"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setInformativeText(detail);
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
        m_waiting = false;
        m_listing = false;
        m_prompt = nullptr;
        ++m_request;
        m_showWait->stop();
        if (quits) {
            end(quit);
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
