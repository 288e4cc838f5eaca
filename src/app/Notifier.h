#pragma once

#include "models/PriceAlertEvent.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusError>
#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

/// The permission states the settings and onboarding screens show. The desktop has no permission
/// model: notifications count as authorized once the notification service answers.
enum class NotificationAuthorization
{
    notDetermined = 0,
    denied = 1,
    authorized = 2,
};

/// One notification about a watched app: shown with its title and body, and a click on it asks
/// the main window to show the app with `trackId`, watched in `country`.
struct AlertNotification
{
    /// Posting a second notification with the same identifier replaces the first one.
    QString identifier;
    QString title;
    QString body;
    std::int64_t trackId = 0;
    std::string country;

    /// "alert-" and the event's id, its title and body, its app and storefront. The texts come from the
    /// store: they lose the controls a notification service would act on (the title its line breaks
    /// too), and where the service reads the body as markup (`bodyIsMarkup`) the body's "&", "<" and ">"
    /// are escaped, so that it shows as written and loads nothing.
    static AlertNotification from(const PriceAlertEvent& event, bool bodyIsMarkup);
};

/// The system's one contact with the desktop's notification service (freedesktop notifications on
/// the session bus). Main thread; its waits for the bus never block the user interface.
class Notifier : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1String kServiceName{"org.freedesktop.Notifications"};
    static constexpr QLatin1String kObjectPath{"/org/freedesktop/Notifications"};
    static constexpr QLatin1String kInterface{"org.freedesktop.Notifications"};

    explicit Notifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    std::optional<std::int64_t> pendingTrackId() const { return m_pendingTrackId; }

    /// The storefront of the watched entry to show; empty when the request named none.
    const std::string& pendingCountry() const { return m_pendingCountry; }

    void setPendingTrackId(std::optional<std::int64_t> trackId, std::string country = {});

    bool authorizationDenied() const { return m_authorizationDenied; }

    NotificationAuthorization authorizationStatus() const { return m_authorizationStatus; }

    const std::optional<QString>& lastPermissionError() const { return m_lastPermissionError; }

    /// Asks for permission; true when notifications may be shown.
    QCoro::Task<bool> requestPermission();

    /// Reads the current permission state; never asks the user.
    QCoro::Task<> refreshAuthorizationStatus();

    /// Shows one notification per event, one after another, when authorized, else nothing; a
    /// notification the service refuses is skipped.
    QCoro::Task<> post(std::vector<PriceAlertEvent> events);

    /// Starts following clicks on this process's notifications; once is enough, later calls do nothing.
    void listen();

    /// A click on a notification: the app becomes the main window's next app to show, and the main
    /// window comes forward (opened when it was closed).
    void handleResponse(std::optional<std::int64_t> trackId, std::string country = {});

signals:
    void pendingTrackIdChanged();
    void authorizationChanged();
    void lastPermissionErrorChanged();

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct ServiceAnswer
    {
        NotificationAuthorization status = NotificationAuthorization::notDetermined;
        std::optional<QDBusError> failure;
    };

    QCoro::Task<ServiceAnswer> readStatus();
    /// Whether the service reads bodies as markup; asked once, and taken as yes while it cannot be.
    QCoro::Task<bool> readsBodyMarkup();
    void setAuthorization(NotificationAuthorization status);
    void setLastPermissionError(std::optional<QString> error);

    QDBusConnection m_bus;
    bool m_listening = false;
    std::optional<std::int64_t> m_pendingTrackId;
    std::string m_pendingCountry;
    bool m_authorizationDenied = false;
    NotificationAuthorization m_authorizationStatus = NotificationAuthorization::notDetermined;
    std::optional<QString> m_lastPermissionError;
    std::optional<bool> m_bodyMarkup;
    /// The service's id of each shown notification, by identifier, and the app and storefront of each id.
    QHash<QString, uint> m_shownIds;
    QHash<uint, std::pair<std::int64_t, std::string>> m_trackIds;
};

} // namespace korvane
