#pragma once

#include "app/SidebarItem.h"
#include "models/ITunesApp.h"
#include "models/WatchedApp.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class AppState;
class NavigationStack;
class Services;
class SidebarList;
class Store;

/// The content of the main window: the sidebar of destinations and the detail column with one
/// navigation stack for all of them. Main thread.
class RootView : public QWidget
{
    Q_OBJECT

public:
    /// A watched app counts for the badge when its price fell by more than this since it was added.
    static constexpr double kBadgeTolerance = 0.001;

    RootView(AppState& appState, Services& services, QWidget* parent = nullptr);

    /// The start-up task, run each time the window's content is shown: keeps the window-opening
    /// action for code without a window, then shows a pending notification's app.
    void start(std::function<void()> openWindow);

    /// The user chose an item: switches to it and empties the stack, also when it was chosen already.
    void selectItem(SidebarItem item);
    /// A click on a row: on the selected row with pages pushed, returns to its root.
    void reselect(SidebarItem item);

    int badgeCount(SidebarItem item) const;
    QString unreadAlertsHelp() const;

    void showPendingApp(const std::optional<ITunesApp>& app);
    void showPendingNotification();

    /// Follows the watchlist and the unread alerts in the store: read now and after every save
    /// that changes them.
    void followStore(const Store& store);

    /// The rows of the watchlist and the number of unread alerts, as the store has them now.
    void setWatchedApps(std::vector<WatchedApp> watched);
    void setUnreadAlertCount(int count);

    bool showQuickSearch() const { return m_showQuickSearch; }

    void setShowQuickSearch(bool shown);

    bool showWhatsNew() const { return m_showWhatsNew; }

    void setShowWhatsNew(bool shown);

    SidebarList& sidebar() { return *m_sidebar; }

    NavigationStack& stack() { return *m_stack; }

signals:
    void showQuickSearchChanged();
    void showWhatsNewChanged();

private:
    void showRoot();
    void refreshBadges();
    void onNotificationPosted(const QString& name);
    void readStore(const Store& store);

    AppState& m_appState;
    Services& m_services;
    SidebarList* m_sidebar;
    NavigationStack* m_stack;
    std::vector<WatchedApp> m_watched;
    int m_unreadAlerts = 0;
    bool m_showQuickSearch = false;
    bool m_showWhatsNew = false;
};

} // namespace korvane
