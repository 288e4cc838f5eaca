#pragma once

#include "components/SaveFailureAlert.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>

class QMessageBox;
class QTimer;

namespace korvane {

class AppSignals;
class StoreWorker;

/// What Quit does: open editors hand over what was typed, and the application ends once every
/// change the user asked for got its chance to be saved, those still on their way to the store's
/// worker (PendingChange) included, or was told as not done. The windows stay responsive
/// meanwhile. A wait that lasts is shown, with the choice to quit at once or to stay; a change
/// that could not be saved is told, with the same choice, rather than lost without a word: in that
/// prompt alone, as `saveFailures` holds its alert meanwhile, and only Quit Anyway ends the
/// application then. A change the user asks for while the prompt is shown counts too: it joins the
/// wait, or the list names it until it is saved. Every other way out (closing the last window, the
/// session's end) comes here too.
class QuitCommand : public QObject
{
    Q_OBJECT

public:
    /// How long the changes may take before the wait is shown, so that a quick save shows nothing.
    static constexpr int kShowWaitAfterMs = 400;

    /// `quit` ends the application; `quitWithChangesLeft` ends it while a change still waits, so
    /// that no window stays on screen for the wait that follows.
    QuitCommand(StoreWorker& worker, AppSignals& appSignals, SaveFailureAlert& saveFailures, std::function<void()> quit,
                std::function<void()> quitWithChangesLeft, QObject* parent = nullptr);

    /// Quits once the changes given so far are saved; a second request while one waits, or while the
    /// failures are listed, shows that prompt.
    void request();

    /// The application is wanted again (another start) while Quit waits: it stays, the changes go on
    /// to the store, and those that fail are told by the window as always. A list of failures
    /// already shown stays for its answer.
    void callOff();

    /// The session ends: Quit as from the menu, and this returns once its wait is over (every change
    /// asked for so far was saved, or one that was not is listed for the user's answer), before the
    /// session's end goes on.
    void saveBeforeSessionEnds();

    /// The wait or the failures, while shown; else null.
    QMessageBox* prompt() const { return m_prompt; }

signals:
    /// The user chose to stay rather than quit.
    void stayed();
    /// Quit no longer waits for the changes: they settled, the user chose, or the quit was called off.
    void waitEnded();

protected:
    /// The application's requests to quit that came another way than request() (the last window
    /// closed, the session ends) become requests of this command.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Queues the job whose answer tells that every change given before it settled.
    void askWorker(int request);
    /// Asks the worker again once the changes on their way to its queue arrived, else now.
    void askAfterChanges(int request);
    void changesSettled(int request);
    /// A change the user asked for while Quit waits or lists: it joins the wait or the list.
    void changeGiven(const QString& description);
    /// A setting refused while Quit waits or lists: it joins the failures, as a change of the library does.
    void settingNotStored(const SaveFailureAlert::UnsavedChange& change);
    void stopWaiting();
    void showWaiting();
    /// Lists the failures in the prompt, the one already listing them or a new one.
    void showFailures();
    void raisePrompt();
    /// Asks to quit anyway (`quit`) or to stay.
    void openPrompt(const QString& title, const QString& text, const QString& detail,
                    const std::function<void()>& quit);
    void closePrompt();
    /// Ends the application through `quit`: from now on the application's quit goes through.
    void end(const std::function<void()>& quit);

    StoreWorker& m_worker;
    AppSignals& m_signals;
    SaveFailureAlert& m_saveFailures;
    std::function<void()> m_quit;
    std::function<void()> m_quitWithChangesLeft;
    QTimer* m_showWait;
    QPointer<QMessageBox> m_prompt;
    /// The request the worker's answer belongs to; an answer to one the user stayed after is dropped.
    int m_request = 0;
    bool m_waiting = false;
    /// Changes were on their way to the worker's queue when asked: askWorker() once they arrive.
    bool m_askWhenChangesArrive = false;
    /// The prompt lists the failures: the wait is over and its answer decides.
    bool m_listing = false;
    bool m_ending = false;
    /// The changes that failed since the request, with their reasons.
    QStringList m_failures;
    /// The changes asked for while the failures are listed, not yet settled: Quit Anyway drops them.
    QStringList m_stillSaving;
    /// The worker's count of jobs given when it was last asked: one given since has not been answered for.
    std::uint64_t m_jobsAsked = 0;
};

} // namespace korvane
