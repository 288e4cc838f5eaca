#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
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

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    /// True when this process is now the running instance; false when another one holds the lock.
    bool claim();

    /// Starts answering later launches; after claim(), once the main window can be shown.
    void listen();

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
};

} // namespace korvane
