#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <set>
#include <vector>

namespace korvane::test {

/// A notification service on its own connection to the test's private session bus: it records
/// every request, answers with increasing ids, and can refuse chosen requests or click one.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Request
    {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint answeredId = 0;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    /// False when the test has no session bus to register on.
    bool registered() const { return m_registered; }

    const std::vector<Request>& requests() const { return m_requests; }

    int serverInformationCalls() const { return m_serverInformationCalls; }

    int capabilitiesCalls() const { return m_capabilitiesCalls; }

    /// What GetCapabilities answers; "actions" and "body" until a test sets it.
    void setCapabilities(QStringList capabilities) { m_capabilities = std::move(capabilities); }

    /// The requests with these positions (0 for the first Notify) fail.
    void failRequests(std::set<int> positions) { m_failing = std::move(positions); }

    /// Announces a click on a notification, as the desktop does after the user clicked it.
    void click(uint id, const QString& action = QStringLiteral("default"));

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    QStringList GetCapabilities();
    void CloseNotification(uint id);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_connection;
    bool m_registered = false;
    std::vector<Request> m_requests;
    std::set<int> m_failing;
    int m_serverInformationCalls = 0;
    int m_capabilitiesCalls = 0;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    uint m_nextId = 1;
};

} // namespace korvane::test
