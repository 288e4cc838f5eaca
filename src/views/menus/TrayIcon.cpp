#include "views/menus/TrayIcon.h"

#include "app/AppIcon.h"
#include "views/menus/TrayMenu.h"

#include <QCursor>
#include <QMenu>

namespace korvane {

TrayIcon::TrayIcon(Actions actions, StoreWorker& worker, WatchlistMonitor& monitor, Notifier& notifier, QObject* parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_menu(new QMenu())
    , m_content(new TrayMenu(*m_menu, worker, monitor, notifier,
                             TrayMenu::Actions{[this] { m_actions.open(); }, [this] { m_actions.showSettings(); },
                                               [this] {
                                                   m_actions.quit();
                                               }},
                             this))
{
    m_icon.setIcon(AppIcon::make());
    m_icon.setToolTip(QStringLiteral("Korvane"));
    m_icon.setContextMenu(m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A click opens the menu, as a pull-down menu of the menu bar would.
        if (reason == QSystemTrayIcon::Trigger) {
            m_menu->popup(QCursor::pos());
        }
    });
    m_icon.show();
}

// The menu has no parent widget: a tray menu belongs to no window.
TrayIcon::~TrayIcon()
{
    m_icon.setContextMenu(nullptr);
    delete m_menu;
}

} // namespace korvane
