#include "app/SingleInstance.h"

#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace korvane {

namespace {

// How long a launch waits for the lock of an instance that does not answer before it asks again.
constexpr int kLockRetryMs = 250;

QString runtimeName(const char* stem)
{
    return QString::fromStdString(AppPaths::runtimeFile(stem).string());
}

} // namespace

SingleInstance::SingleInstance(QObject* parent, std::chrono::milliseconds requestTime)
    : QObject(parent)
    , m_requestTime(requestTime)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath()
{
    return runtimeName("korvane.lock");
}

QString SingleInstance::socketPath()
{
    return runtimeName("korvane.socket");
}

bool SingleInstance::claim(int waitMs)
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over at once.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(waitMs)) {
        m_lock.reset();
        return false;
    }
    return true;
}

SingleInstance::Launch SingleInstance::claimOrHandOver(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    int lockWaitMs = 0;
    while (!claim(lockWaitMs)) {
        if (askRunningInstanceToShow()) {
            return Launch::handedOver;
        }
        if (deadline.hasExpired()) {
            return Launch::unanswered;
        }
        lockWaitMs = kLockRetryMs;
    }
    return Launch::running;
}

void SingleInstance::listen()
{
    // We hold the lock, so a socket file still there was left by a process that ended.
    QLocalServer::removeServer(socketPath());
    m_server.listen(socketPath());
    // A launch while this one ends finds nobody to ask, and waits for the lock instead.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SingleInstance::stopAnswering);
}

void SingleInstance::stopAnswering()
{
    // Closing removes the socket file: a launch finds nobody to ask at once.
    m_server.close();
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto drop = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        // A peer that sends more than a request, or takes longer, is no launch: it holds neither memory
        // nor the connection.
        socket->setReadBufferSize(kLongestRequest);
        QTimer::singleShot(m_requestTime, socket, drop);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, drop] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= kLongestRequest) {
                    drop();
                }
                return;
            }
            const auto request = socket->readLine();
            // Connected before the application decided to end, but asking after it.
            if (request == kShowRequest && m_server.isListening()) {
                emit showRequested();
                socket->write(kShownAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askRunningInstanceToShow(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine() == kShownAnswer;
}

} // namespace korvane
