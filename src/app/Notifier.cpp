/*
 * Turns price alert events into desktop notifications over the session bus and routes clicks on
 * them back to the main window. post checks that the service answers and whether it reads markup,
 * then sends each event and stores the id the service returns. Clicks and closings come back
 * through the slots that listen connects; they find or drop the app by that id. Methods that use
 * members after a wait hold a guarded pointer, because the notifier may be destroyed while the bus
 * has yet to answer.
 */
#include "app/Notifier.h"

#include "app/DesktopTexts.h"
#include "app/WindowLocator.h"
#include "models/UnicodeText.h"

#include <QApplication>
#include <QCoroDBusPendingCall>
#include <QCoroDBusPendingReply>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>
#include <QtDebug>

namespace korvane {

namespace {

// A service that has not answered by then counts as absent; the user interface never waits for it.
constexpr int kCallTimeoutMs = 5000;

const QString kDefaultAction = QStringLiteral("default");

// Errors that mean nobody shows notifications here: no bus, no service, or no answer.
bool meansNoService(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        // The error type enumeration has no value for this name, so it is compared as text.
        return error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
}

QDBusMessage serviceCall(const QString& method)
{
    return QDBusMessage::createMethodCall(Notifier::kServiceName, Notifier::kObjectPath, Notifier::kInterface, method);
}

QString shownText(const std::string& text)
{
    return QString::fromStdString(UnicodeText::withoutActingControls(text));
}

// The three characters the notification markup gives a meaning to.
QString markupEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the input, so an ampersand that an escape adds is not escaped again: R&D
    // becomes R&amp;D.
    for (const QChar c : text) {
        if (c == u'&') {
            escaped += QStringLiteral("&amp;");
        } else if (c == u'<') {
            escaped += QStringLiteral("&lt;");
        } else if (c == u'>') {
            escaped += QStringLiteral("&gt;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

Notifier::Notifier(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

void Notifier::setPendingTrackId(std::optional<std::int64_t> trackId, std::string country)
{
    // A country means nothing without an app, so clearing the id clears it too. This runs before
    // the comparison, so clearing twice emits no second signal.
    if (!trackId) {
        country.clear();
    }
    if (m_pendingTrackId != trackId || m_pendingCountry != country) {
        m_pendingTrackId = trackId;
        m_pendingCountry = std::move(country);
        emit pendingTrackIdChanged();
    }
}

void Notifier::setAuthorization(NotificationAuthorization status)
{
    const bool denied = status == NotificationAuthorization::denied;
    if (m_authorizationStatus != status || m_authorizationDenied != denied) {
        m_authorizationStatus = status;
        m_authorizationDenied = denied;
        emit authorizationChanged();
    }
}

void Notifier::setLastPermissionError(std::optional<QString> error)
{
    if (m_lastPermissionError != error) {
        m_lastPermissionError = std::move(error);
        emit lastPermissionErrorChanged();
    }
}

QCoro::Task<Notifier::ServiceAnswer> Notifier::readStatus()
{
    QDBusPendingCall call = m_bus.asyncCall(serviceCall(QStringLiteral("GetServerInformation")), kCallTimeoutMs);
    co_await call;
    // Any reply without an error counts as authorized; the content of the reply is not read.
    if (!call.isError()) {
        co_return ServiceAnswer{NotificationAuthorization::authorized, std::nullopt};
    }
    // Every failure gives notDetermined, and the error goes along so that requestPermission can
    // tell a missing service from another fault.
    co_return ServiceAnswer{NotificationAuthorization::notDetermined, call.error()};
}

QCoro::Task<> Notifier::refreshAuthorizationStatus()
{
    const QPointer self(this);
    const auto answer = co_await readStatus();
    if (self) {
        setAuthorization(answer.status);
    }
}

QCoro::Task<bool> Notifier::requestPermission()
{
    const QPointer self(this);
    setLastPermissionError(std::nullopt);
    const auto answer = co_await readStatus();
    if (!self) {
        co_return false;
    }
    // An absent service is no failure of the request itself: it falls through to the plain text
    // below, while other errors show the message the bus gave.
    if (answer.failure && !meansNoService(*answer.failure)) {
        setLastPermissionError(answer.failure->message());
        qWarning().noquote() << QStringLiteral("Korvane: notification permission request failed — ") +
                                    answer.failure->name() + QStringLiteral(": ") + answer.failure->message();
        co_await refreshAuthorizationStatus();
        co_return false;
    }
    // This asks the service a second time and publishes the result, so a service that came up
    // after the first question still counts as granted.
    co_await refreshAuthorizationStatus();
    if (!self) {
        co_return false;
    }
    const bool granted = m_authorizationStatus == NotificationAuthorization::authorized;
    if (!granted && m_authorizationStatus == NotificationAuthorization::notDetermined) {
        setLastPermissionError(DesktopTexts::text(DesktopTexts::kNoNotificationService));
    }
    co_return granted;
}

AlertNotification AlertNotification::from(const PriceAlertEvent& event, bool bodyIsMarkup)
{
    // Controls are removed before escaping, so the escapes are the last change made to the body.
    // The title is never escaped, whatever bodyIsMarkup says.
    const QString body = shownText(event.body());
    return {QStringLiteral("alert-") + QString::fromStdString(event.id()),
            shownText(UnicodeText::onOneLine(event.title())), bodyIsMarkup ? markupEscaped(body) : body, event.trackId,
            event.country};
}

QCoro::Task<bool> Notifier::readsBodyMarkup()
{
    if (m_bodyMarkup) {
        co_return *m_bodyMarkup;
    }
    const QPointer self(this);
    QDBusPendingReply<QStringList> reply =
        m_bus.asyncCall(serviceCall(QStringLiteral("GetCapabilities")), kCallTimeoutMs);
    co_await reply;
    if (reply.isError()) {
        // Escaped text shows its entities on a service that reads none, but never acts as markup.
        co_return true;
    }
    // Kept only after a real answer: when the call fails m_bodyMarkup stays empty, and the next
    // post asks again.
    const bool markup = reply.value().contains(QStringLiteral("body-markup"));
    if (self) {
        m_bodyMarkup = markup;
    }
    co_return markup;
}

QCoro::Task<> Notifier::post(std::vector<PriceAlertEvent> events)
{
    if (events.empty()) {
        co_return;
    }
    const QPointer self(this);
    const auto answer = co_await readStatus();
    // The status is read afresh for each post and not taken from m_authorizationStatus, which this
    // leaves as it was.
    if (!self || answer.status != NotificationAuthorization::authorized) {
        co_return;
    }
    const bool markup = co_await readsBodyMarkup();
    if (!self) {
        co_return;
    }
    for (const auto& event : events) {
        const auto notification = AlertNotification::from(event, markup);
        auto message = serviceCall(QStringLiteral("Notify"));
        const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
        // The second argument is the id to replace, 0 for a new notification. If an event was
        // shown as 12 and is posted again before it closes, 12 is sent and the service updates
        // that one. The final -1 leaves the display time to the service.
        message << QStringLiteral("Korvane") << m_shownIds.value(notification.identifier, 0u) << QString()
                << notification.title << notification.body << QStringList{kDefaultAction, tr("Open")} << hints << -1;
        QDBusPendingReply<uint> reply = m_bus.asyncCall(message, kCallTimeoutMs);
        // Waiting for each reply before the next call means a later event in the list with the
        // same identifier already finds the id to replace.
        co_await reply;
        if (!self) {
            co_return;
        }
        if (reply.isError()) {
            continue;
        }
        // Both maps are filled together: the first finds the id to replace, the second the app to
        // open on a click.
        m_shownIds.insert(notification.identifier, reply.value());
        m_trackIds.insert(reply.value(), {notification.trackId, notification.country});
    }
}

void Notifier::listen()
{
    if (m_listening) {
        return;
    }
    m_listening = true;
    // The slots are found by these signature texts at run time, so a changed parameter type in a
    // slot must be changed here as well.
    m_bus.connect(kServiceName, kObjectPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kServiceName, kObjectPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void Notifier::onActionInvoked(uint id, const QString& actionKey)
{
    Q_UNUSED(actionKey)
    // The service announces every application's clicks; only ours are answered.
    const auto found = m_trackIds.constFind(id);
    // The key needs no check, since post offers the default action alone.
    if (found == m_trackIds.constEnd()) {
        return;
    }
    handleResponse(found.value().first, found.value().second);
}

void Notifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason)
    // A closed notification may still have been clicked just before: the click arrives first.
    if (m_trackIds.remove(id) > 0) {
        // The map is keyed by identifier, so the closed id is searched among the values. Dropping
        // it makes the next post of that event send 0 and open a new notification.
        for (auto it = m_shownIds.begin(); it != m_shownIds.end();) {
            it = it.value() == id ? m_shownIds.erase(it) : std::next(it);
        }
    }
}

void Notifier::handleResponse(std::optional<std::int64_t> trackId, std::string country)
{
    // Without an app the pending request stays untouched and the window only comes forward. With
    // one, the request is set first, so it is in place when the window appears.
    if (trackId) {
        setPendingTrackId(trackId, std::move(country));
    }
    WindowLocator::bringForward();
}

} // namespace korvane
