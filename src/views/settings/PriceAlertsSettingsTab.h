#pragma once

#include "app/PageContext.h"

#include <QCoroTask>
#include <QWidget>
#include <filesystem>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace korvane {

/// The Price Alerts tab: how often the watchlist is checked, a check by hand, the notification
/// status, and starting at login through an XDG autostart entry. Main thread.
class PriceAlertsSettingsTab : public QWidget
{
    Q_OBJECT

public:
    /// The autostart entry goes into `autostartFolder` and runs `executable` (by default the
    /// running program).
    explicit PriceAlertsSettingsTab(const PageContext& context, QWidget* parent = nullptr,
                                    std::filesystem::path executable = {}, std::filesystem::path autostartFolder = {});

    /// Waits for one check of the whole watchlist; returns at once while one runs.
    static QCoro::Task<> checkNow(WatchlistMonitor& monitor);

    /// Adds or removes the autostart entry. On failure the message shows and the switch returns to
    /// its earlier value, without a second attempt.
    void setLaunchAtLogin(bool enabled);

    const QString& loginItemError() const { return m_loginItemError; }

private:
    void reload();
    void reloadMonitor();
    void reloadNotifications();

    PageContext m_context;
    std::filesystem::path m_executable;
    std::filesystem::path m_autostartFolder;
    QComboBox* m_interval;
    QLabel* m_lastChecked;
    QPushButton* m_checkNow;
    QWidget* m_notDetermined;
    QWidget* m_denied;
    QWidget* m_permissionError;
    QLabel* m_permissionErrorText;
    QCheckBox* m_launchAtLogin;
    QLabel* m_loginError;
    QString m_loginItemError;
};

} // namespace korvane
