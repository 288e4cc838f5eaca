/*
 * Answers desktop notification calls over D-Bus and keeps each Notify call for the test to
 * inspect. The constructor claims the object path and the service name, so it has to run before
 * the code under test makes its first call. The slots reply to the callers, while click() and
 * CloseNotification() emit signals to them.
 */
#include "support/FakeNotificationServer.h"

#include <QDBusMessage>

namespace korvane::test {

namespace {

const QString kConnectionName = QStringLiteral("korvane-fake-notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName))
{
    // The chain stops at the first failure and claims the service name last, when the object can
    // already answer.
    m_registered = m_connection.isConnected() &&
                   m_connection.registerObject("/org/freedesktop/Notifications", this,
                                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                   m_connection.registerService("org.freedesktop.Notifications");
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_connection.unregisterService("org.freedesktop.Notifications");
    m_connection.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus(kConnectionName);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expireTimeout)
{
    Q_UNUSED(appIcon)
    Q_UNUSED(expireTimeout)
    const int position = static_cast<int>(m_requests.size());
    Request request{appName, replacesId, summary, body, actions, hints, 0};
    // Refused requests count as positions too: with {1} set, the second Notify is stored with
    // answeredId 0 and gets a D-Bus error.
    if (m_failing.count(position) > 0) {
        m_requests.push_back(request);
        sendErrorReply(QDBusError::Failed, QStringLiteral("refused by the test"));
        return 0;
    }
    // A replacement keeps its id and uses up no new one: replacesId 0, 1, 0 are answered 1, 1, 2.
    request.answeredId = replacesId != 0 ? replacesId : m_nextId++;
    m_requests.push_back(request);
    return request.answeredId;
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    ++m_serverInformationCalls;
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

QStringList FakeNotificationServer::GetCapabilities()
{
    ++m_capabilitiesCalls;
    return m_capabilities;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    emit NotificationClosed(id, 3);
}

void FakeNotificationServer::click(uint id, const QString& action)
{
    emit ActionInvoked(id, action);
}

} // namespace korvane::test
