#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace korvane {

/// One windowed application per user: a lock file and a local socket in the runtime folder. The
/// first instance holds the lock and listens; a later launch asks it to show its main window and
/// exits. The command line never comes here.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// The request a later launch sends, and the answer after the main window was shown.
    static constexpr auto kShowRequest = "show\n";
    static constexpr auto kShownAnswer = "shown\n";

    /// How long a launch waits for a running instance that does not answer, as one that is
    /// ending or still starting, before it gives up.
    static constexpr int kUnansweredWaitMs = 30000;

    /// The most a peer may send before its line ends: a launch's request is a few bytes.
    static constexpr qint64 kLongestRequest = 4096;

    /// How long a peer may take to send its request: a launch sends it at once.
    static constexpr std::chrono::milliseconds kRequestTime{5000};

    /// What a launch became.
    enum class Launch
    {
        /// The running instance: none ran, or the one that ran has ended.
        running,
        /// Another instance showed its main window.
        handedOver,
        /// Another instance holds the lock but did not answer in time.
        unanswered,
    };

    explicit SingleInstance(QObject* parent = nullptr, std::chrono::milliseconds requestTime = kRequestTime);
    ~SingleInstance() override;

    /// True when this process is now the running instance; false when another one holds the lock
    /// after `waitMs`.
    bool claim(int waitMs = 0);

    /// Claims the lock, or asks the instance that holds it to show its main window. An instance
    /// that ends answers no more: the launch waits for its lock, then runs.
    Launch claimOrHandOver(int waitMs = kUnansweredWaitMs);

    /// Starts answering later launches; after claim(), once the main window can be shown. Ends
    /// when the application is about to quit, or at stopAnswering().
    void listen();

    /// Answers no more launches, those already connected included: the application has decided to
    /// end, and a launch now waits for its lock instead of being told of a window that goes.
    void stopAnswering();

    /// Asks the running instance to show its main window; true when it answered that it did.
    static bool askRunningInstanceToShow(int timeoutMs = 5000);

    static QString lockPath();
    static QString socketPath();

signals:
    /// Another launch asked for the main window; the slot shows it before this returns.
    void showRequested();

private:
    void answer();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    std::chrono::milliseconds m_requestTime;
};

} // namespace korvane
