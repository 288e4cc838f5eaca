#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;

namespace korvane {

/// The menu-bar extra as a tray icon: "Korvane" with its menu. Open, Settings and Quit work now;
/// the watchlist's content joins them with its own screens.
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

    explicit TrayIcon(Actions actions, QObject* parent = nullptr);
    ~TrayIcon() override;

    QSystemTrayIcon& icon() { return m_icon; }

    QMenu& menu() { return *m_menu; }

private:
    Actions m_actions;
    QMenu* m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace korvane
