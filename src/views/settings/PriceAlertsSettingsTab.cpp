/*
 * Lets the user set how often watched apps are checked, start a check, enable notifications and
 * have the program open at login. The constructor builds two boxes, connects them and fills them
 * through three reload functions: one for the stored settings, one for the monitor and one for the
 * notifier. Later signals from these objects run the matching function again. The login switch
 * changes two things, an autostart entry and a stored flag, and setLaunchAtLogin() works to keep
 * them in agreement when one of the changes fails.
 */
#include "views/settings/PriceAlertsSettingsTab.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DesktopTexts.h"
#include "app/Notifier.h"
#include "app/WatchlistMonitor.h"
#include "components/Formatters.h"
#include "components/IconTable.h"
#include "components/PriceCheckFailureNote.h"
#include "platform/AutostartEntry.h"
#include "platform/SettingsKeys.h"
#include "views/settings/FormText.h"
#include "views/settings/PriceCheckInterval.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

std::filesystem::path runningProgramOrName()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // The link names the running program on Linux. If it cannot be read, the error code avoids an
    // exception and the bare name is used, which leaves finding the program to the search path.
    return error ? std::filesystem::path("korvane") : path;
}

QLabel* symbol(std::string_view name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(iconForSymbol(name).pixmap(16, 16));
    return label;
}

} // namespace

// An empty `executable` or `autostartFolder` selects the running program or the usual autostart
// folder; passing them directs the login entry elsewhere. The objects in `context` have to outlive
// the tab.
PriceAlertsSettingsTab::PriceAlertsSettingsTab(const PageContext& context, QWidget* parent,
                                               std::filesystem::path executable, std::filesystem::path autostartFolder)
    : QWidget(parent)
    , m_context(context)
    , m_executable(executable.empty() ? runningProgramOrName() : std::move(executable))
    , m_autostartFolder(autostartFolder.empty() ? AutostartEntry::folder() : std::move(autostartFolder))
    , m_interval(new QComboBox(this))
    , m_lastChecked(FormText::label({}, FormText::Role::callout, FormText::Tone::secondary, this, false))
    , m_checkNow(new QPushButton(tr("Check Now"), this))
    , m_notDetermined(new QWidget(this))
    , m_denied(new QWidget(this))
    , m_permissionError(new QWidget(this))
    , m_permissionErrorText(FormText::label({}, FormText::Role::caption, FormText::Tone::warning, this))
    , m_launchAtLogin(new QCheckBox(tr("Open Korvane at login"), this))
    , m_loginError(FormText::label({}, FormText::Role::caption, FormText::Tone::warning, this))
{
    setObjectName(QStringLiteral("alertsTab"));
    m_interval->setObjectName(QStringLiteral("intervalPicker"));
    m_checkNow->setObjectName(QStringLiteral("checkNowButton"));
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    m_loginError->setObjectName(QStringLiteral("loginItemError"));
    m_lastChecked->setObjectName(QStringLiteral("lastChecked"));
    // The number behind an interval becomes the item data. The same number is stored under
    // priceCheckIntervalHours and looked up again by reload().
    for (const auto interval : kAllPriceCheckIntervals) {
        m_interval->addItem(QString::fromUtf8(label(interval)), static_cast<int>(interval));
    }

    QVBoxLayout* checking = nullptr;
    QGroupBox* checkingBox = FormText::section(tr("Checking"), checking, this);
    auto* form = new QFormLayout;
    form->addRow(tr("Check watched apps"), m_interval);
    checking->addLayout(form);
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(new QLabel(tr("Last checked"), checkingBox));
    lastRow->addStretch();
    lastRow->addWidget(m_lastChecked);
    lastRow->addWidget(m_checkNow);
    // Joining the box's layout also makes the box the parent of the label and the button, which
    // were created as children of the tab.
    checking->addLayout(lastRow);
    // Check Now stands beside it: the note offers no Try Again of its own.
    checking->addWidget(new PriceCheckFailureNote(context.monitor, false, checkingBox));
    checking->addWidget(FormText::label(tr("Checks only run while Korvane is open. A shorter interval doesn't use much "
                                           "data — the whole watchlist refreshes in one or two requests."),
                                        FormText::Role::caption, FormText::Tone::secondary, checkingBox));

    QVBoxLayout* notifications = nullptr;
    QGroupBox* notificationsBox = FormText::section(tr("Notifications"), notifications, this);
    // The row is laid out inside a widget of its own so that reloadNotifications() can show or
    // hide it as a whole.
    auto* askRow = new QHBoxLayout(m_notDetermined);
    // The surrounding box already has margins; the row's own would indent it against the other
    // controls.
    askRow->setContentsMargins(0, 0, 0, 0);
    askRow->addWidget(FormText::label(tr("Notifications haven't been enabled yet."), FormText::Role::callout,
                                      FormText::Tone::primary, m_notDetermined, false));
    askRow->addStretch();
    auto* enable = new QPushButton(tr("Enable…"), m_notDetermined);
    enable->setObjectName(QStringLiteral("enableNotificationsButton"));
    askRow->addWidget(enable);
    m_notDetermined->setObjectName(QStringLiteral("notificationsNotDetermined"));
    auto* deniedRow = new QHBoxLayout(m_denied);
    deniedRow->setContentsMargins(0, 0, 0, 0);
    deniedRow->setSpacing(6);
    deniedRow->addWidget(symbol("exclamationmark.triangle.fill", m_denied), 0, Qt::AlignVCenter);
    deniedRow->addWidget(FormText::label(DesktopTexts::text(DesktopTexts::kNotificationsOffWarning),
                                         FormText::Role::callout, FormText::Tone::primary, m_denied),
                         1);
    m_denied->setObjectName(QStringLiteral("notificationsDenied"));
    // Why the last request to enable them came to nothing, as the onboarding step says it.
    auto* errorRow = new QHBoxLayout(m_permissionError);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    // Aligned to the top so that the icon stays beside the first line when the error text wraps.
    errorRow->addWidget(symbol("exclamationmark.triangle.fill", m_permissionError), 0, Qt::AlignTop);
    errorRow->addWidget(m_permissionErrorText, 1);
    m_permissionError->setObjectName(QStringLiteral("notificationsPermissionError"));
    m_permissionErrorText->setObjectName(QStringLiteral("permissionErrorText"));
    notifications->addWidget(m_notDetermined);
    // Stands directly below the Enable… row because the two are shown together: the error appears
    // only while that row does.
    notifications->addWidget(m_permissionError);
    notifications->addWidget(m_denied);
    notifications->addWidget(m_launchAtLogin);
    notifications->addWidget(FormText::label(DesktopTexts::text(DesktopTexts::kLoginItemCaption),
                                             FormText::Role::caption, FormText::Tone::secondary, notificationsBox));
    notifications->addWidget(m_loginError);
    // The keyboard takes the controls in the order they stand: Enable… is made after the switch below it.
    QWidget::setTabOrder(m_checkNow, enable);
    QWidget::setTabOrder(enable, m_launchAtLogin);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(checkingBox);
    layout->addWidget(notificationsBox);
    layout->addStretch();

    auto& defaults = context.appState.defaults();
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this, &defaults](int index) {
        // Without a selected row the index is -1, and the empty item data would be stored as 0
        // hours.
        if (index >= 0) {
            defaults.set(SettingsKeys::priceCheckIntervalHours.key, m_interval->itemData(index).toInt());
        }
    });
    connect(m_checkNow, &QPushButton::clicked, this, [this] { checkNow(m_context.monitor); });
    // The answer is not awaited here; it arrives through the notifier's two signals, which update
    // the rows.
    connect(enable, &QPushButton::clicked, this, [this] { m_context.notifier.requestPermission(); });
    connect(m_launchAtLogin, &QCheckBox::toggled, this, &PriceAlertsSettingsTab::setLaunchAtLogin);
    connect(&defaults, &AppDefaults::changed, this, &PriceAlertsSettingsTab::reload);
    // A choice that could not be stored shows the stored value again.
    connect(&defaults, &AppDefaults::notStored, this, &PriceAlertsSettingsTab::reload);
    connect(&context.monitor, &WatchlistMonitor::isRefreshingChanged, this, &PriceAlertsSettingsTab::reloadMonitor);
    connect(&context.monitor, &WatchlistMonitor::lastRefreshChanged, this, &PriceAlertsSettingsTab::reloadMonitor);
    connect(&context.notifier, &Notifier::authorizationChanged, this, &PriceAlertsSettingsTab::reloadNotifications);
    connect(&context.notifier, &Notifier::lastPermissionErrorChanged, this,
            &PriceAlertsSettingsTab::reloadNotifications);
    // Until these first calls the error and permission rows count as visible; they hide the ones
    // that do not apply.
    reload();
    reloadMonitor();
    reloadNotifications();
}

// Uses only its argument and no member of the tab, so a refresh may end after the tab is closed.
// Its progress and result reach the tab through the monitor's signals.
QCoro::Task<> PriceAlertsSettingsTab::checkNow(WatchlistMonitor& monitor)
{
    co_await monitor.refresh();
}

// The autostart entry changes first and the flag second, because an entry that cannot be written
// decides what the flag may say. Switching on with a working install() but a failed store removes
// the entry again; switching on with a failing install() stores the flag as false.
void PriceAlertsSettingsTab::setLaunchAtLogin(bool enabled)
{
    auto& defaults = m_context.appState.defaults();
    try {
        if (enabled) {
            AutostartEntry::install(m_executable, m_autostartFolder);
        } else {
            AutostartEntry::remove(m_autostartFolder);
        }
        // The old message goes only after the entry was changed. An exception from the undo below
        // reaches the same handler and sets a new one.
        m_loginItemError.clear();
        if (!defaults.setBoolean(SettingsKeys::launchAtLogin.key, enabled)) {
            // The switch shows the stored value again, and the entry follows it back.
            if (enabled) {
                AutostartEntry::remove(m_autostartFolder);
            } else {
                AutostartEntry::install(m_executable, m_autostartFolder);
            }
        }
    } catch (const std::exception& error) {
        m_loginItemError = tr("Couldn't update login item: %1").arg(QString::fromStdString(error.what()));
        // The requested change did not go through, so the opposite is stored: a failed install
        // gives false, a failed removal gives true.
        defaults.setBoolean(SettingsKeys::launchAtLogin.key, !enabled);
    }
    m_loginError->setText(m_loginItemError);
    m_loginError->setVisible(!m_loginItemError.isEmpty());
    // Called directly rather than left to the defaults' signals, so the switch matches the stored
    // flag whichever path was taken.
    reload();
}

void PriceAlertsSettingsTab::reload()
{
    const auto& defaults = m_context.appState.defaults();
    const long long hours = defaults.defaults()
                                .integer(SettingsKeys::priceCheckIntervalHours.key)
                                .value_or(SettingsKeys::priceCheckIntervalHours.fallback);
    const auto interval = priceCheckIntervalFromHours(hours);
    // Both blockers last to the end of the method. Without the second one, setChecked() would call
    // setLaunchAtLogin() and change the autostart entry just because a setting was displayed.
    const QSignalBlocker a(m_interval);
    const QSignalBlocker b(m_launchAtLogin);
    // A stored number that is none of the rows (written by another tool) stays as it is: no row shows.
    m_interval->setCurrentIndex(interval ? m_interval->findData(static_cast<int>(*interval)) : -1);
    m_launchAtLogin->setChecked(defaults.boolean(SettingsKeys::launchAtLogin));
    // The message is kept in a member, so a reload caused by an unrelated setting does not wipe
    // it; it stays until the login switch is used again.
    m_loginError->setText(m_loginItemError);
    m_loginError->setVisible(!m_loginItemError.isEmpty());
}

void PriceAlertsSettingsTab::reloadMonitor()
{
    const auto& monitor = m_context.monitor;
    // Off during a refresh, so a second one cannot be started from this button.
    m_checkNow->setEnabled(!monitor.isRefreshing());
    QString checked = monitor.lastRefresh() ? Formatters::namedRelativeTime(*monitor.lastRefresh()) : tr("Not yet");
    if (monitor.lastRefresh() && monitor.lastRefreshUnchecked()) {
        // Both texts go in through one arg() call, which fills the markers in a single pass: a
        // "%2" inside the first text would be left as it is. The addition appears only when there
        // is a date to attach it to.
        checked = QStringLiteral("%1 (%2)").arg(checked, *monitor.lastRefreshUnchecked());
    }
    m_lastChecked->setText(checked);
}

void PriceAlertsSettingsTab::reloadNotifications()
{
    const auto status = m_context.notifier.authorizationStatus();
    m_notDetermined->setVisible(status == NotificationAuthorization::notDetermined);
    const auto& error = m_context.notifier.lastPermissionError();
    m_permissionErrorText->setText(error.value_or(QString()));
    // An error the notifier still holds is shown only while the permission is undecided; after an
    // answer in either direction it no longer matters.
    m_permissionError->setVisible(status == NotificationAuthorization::notDetermined && error.has_value());
    // This row follows the notifier's own authorizationDenied() and not the status read above.
    m_denied->setVisible(m_context.notifier.authorizationDenied());
}

} // namespace korvane
