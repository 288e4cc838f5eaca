#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;

namespace korvane {

class Notifier;
class StoreWorker;
class TrayMenu;
class WatchlistMonitor;

/// The menu-bar extra as a tray icon: "Korvane" with the tray menu of the watchlist's drops, the
/// price check, Settings, Open and Quit.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> open;
        std::function<void()> showSettings;
        std::function<void()> quit;
    };

    TrayIcon(Actions actions, StoreWorker& worker, WatchlistMonitor& monitor, Notifier& notifier,
             QObject* parent = nullptr);
    ~TrayIcon() override;

    QSystemTrayIcon& icon() { return m_icon; }

    QMenu& menu() { return *m_menu; }

private:
    Actions m_actions;
    QMenu* m_menu;
    TrayMenu* m_content;
    QSystemTrayIcon m_icon;
};

} // namespace korvane
