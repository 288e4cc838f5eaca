#pragma once

#include "app/LiveQuery.h"
#include "app/PageContext.h"
#include "app/SidebarItem.h"
#include "models/ITunesApp.h"
#include "models/WatchedApp.h"
#include "views/shell/OverlayContent.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class Destinations;
class NavigationStack;
class QuickSearchOverlay;
class SheetPresenter;
class SidebarList;

/// The content of the main window: the sidebar of destinations and the detail column with one
/// navigation stack for all of them. Main thread.
class RootView : public QWidget
{
    Q_OBJECT

public:
    /// A watched app counts for the badge when its price fell by more than this since it was added.
    static constexpr double kBadgeTolerance = 0.001;
    /// The most apps the quick-search palette lists.
    static constexpr int kQuickSearchRows = 8;
    /// The narrowest the content gets; wider while the page shown needs more room beside the sidebar.
    static constexpr int kMinimumWidth = 900;
    /// The sidebar, the Go menu and the detail column show the rows of `destinations`. The view
    /// follows the watchlist and the unread alerts in the store from the start.
    RootView(const PageContext& context, const Destinations& destinations, QWidget* parent = nullptr);
    /// The quick-search layer lies over the window, not inside this view: it goes with the view.
    ~RootView() override;

    QSize minimumSizeHint() const override;

    /// The start-up task, run each time the window's content is shown: keeps the window-opening
    /// action for code without a window, shows a pending notification's app, then offers the
    /// release notes when onboarding is done and they were not seen yet.
    void start(std::function<void()> openWindow);

    /// The user chose an item: switches to it and empties the stack, also when it was chosen already.
    void selectItem(SidebarItem item);
    /// A click on a row: on the selected row with pages pushed, returns to its root.
    void reselect(SidebarItem item);

    int badgeCount(SidebarItem item) const;
    QString unreadAlertsHelp() const;

    void showPendingApp(const std::optional<ITunesApp>& app);
    void showPendingNotification();

    /// The rows of the watchlist and the number of unread alerts, as the store has them now; the
    /// live queries deliver them after every save that changes them (none when a read failed, which
    /// the sidebar tells in their place).
    void setWatchedApps(std::vector<WatchedApp> watched);
    void setUnreadAlertCount(int count);

    /// True once the store's first answer about the watchlist and the alerts came back.
    bool hasReadStore() const { return m_watchedQuery->isLoaded() && m_unreadQuery->isLoaded(); }

    bool showQuickSearch() const { return m_showQuickSearch; }

    void setShowQuickSearch(bool shown);

    bool showWhatsNew() const { return m_showWhatsNew; }

    void setShowWhatsNew(bool shown);

    /// Kept in the user defaults, so that a write from another screen is seen at once. While it is
    /// false the onboarding sheet is shown.
    bool hasOnboarded() const;
    void setHasOnboarded(bool done);

    /// The release-notes version the user last dismissed; empty when none.
    std::string lastSeenWhatsNew() const;
    void setLastSeenWhatsNew(const std::string& version);

    /// The sheets (onboarding, What's New, About), one shown at a time in that order of precedence;
    /// a sheet waits while another is shown.
    SheetPresenter& sheet(SheetKind kind);

    QuickSearchOverlay& quickSearchOverlay() { return *m_quickSearch; }

    SidebarList& sidebar() { return *m_sidebar; }

    NavigationStack& stack() { return *m_stack; }

signals:
    void showQuickSearchChanged();
    void showWhatsNewChanged();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Whether the window is on screen, so that a sheet opens over it and takes the keyboard.
    bool isWindowExposed() const;
    void presentSheets();
    void presentSheetsOnce();
    void onSheetDismissed(SheetKind kind);
    void showRoot();
    void refreshBadges();
    void refreshCurrentPage();
    void focusSearchField();
    /// Tells on the item's row that the query behind its mark failed, or clears that.
    void showReadFailure(SidebarItem item, const LiveQueryBase& query, const QString& text);
    void lookAtStore();

    PageContext m_context;
    AppState& m_appState;
    const Destinations& m_destinations;
    SidebarList* m_sidebar;
    NavigationStack* m_stack;
    std::vector<WatchedApp> m_watched;
    int m_unreadAlerts = 0;
    bool m_showQuickSearch = false;
    bool m_showWhatsNew = false;
    QuickSearchOverlay* m_quickSearch;
    SheetPresenter* m_onboarding;
    SheetPresenter* m_whatsNew;
    SheetPresenter* m_about;
    LiveQuery<std::vector<WatchedApp>>* m_watchedQuery;
    LiveQuery<std::int64_t>* m_unreadQuery;
    QPointer<QWindow> m_exposedWindow;
    bool m_presentingSheets = false;
    bool m_sheetsStale = false;
    /// The application ends: the sheets its quit closes are not answered, nor presented again.
    bool m_quitting = false;
    /// The welcome screen was done in this session, but that could not be stored.
    bool m_onboardedUnstored = false;
};

} // namespace korvane
