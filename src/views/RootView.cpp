#include "views/RootView.h"

#include "app/AppNotifications.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Services.h"
#include "app/StoreObserver.h"
#include "models/AlertRecord.h"
#include "platform/Store.h"
#include "views/DestinationPages.h"
#include "views/NavigationStack.h"
#include "views/SidebarList.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

RootView::RootView(AppState& appState, Services& services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(services)
    , m_sidebar(new SidebarList(this))
    , m_stack(new NavigationStack(
          [this](const NavigationValue& value) { return makePushedPage(value, m_appState, m_services); }, this))
{
    setObjectName("rootView");
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(m_sidebar);
    split->addWidget(m_stack);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_sidebar, &SidebarList::itemChosen, this, &RootView::selectItem);
    connect(m_sidebar, &SidebarList::itemClicked, this, &RootView::reselect);
    connect(&m_appState, &AppState::sidebarSelectionChanged, this, &RootView::showRoot);
    connect(&m_appState, &AppState::compareSelectionChanged, this, &RootView::refreshBadges);
    connect(&m_appState, &AppState::pendingAppChanged, this, [this] { showPendingApp(m_appState.pendingApp()); });
    connect(&m_services.notifier(), &Notifier::pendingTrackIdChanged, this, &RootView::showPendingNotification);
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this, &RootView::onNotificationPosted);
    showRoot();
    refreshBadges();
}

void RootView::start(std::function<void()> openWindow)
{
    MainWindow::rememberOpenWindow(std::move(openWindow));
    showPendingNotification();
}

void RootView::showRoot()
{
    const auto item = m_appState.sidebarSelection();
    m_sidebar->showSelection(item);
    m_stack->setRoot(
        makeDestinationPage(item, m_appState, m_services, [this](SidebarItem chosen) { selectItem(chosen); }));
}

void RootView::selectItem(SidebarItem item)
{
    m_appState.setSidebarSelection(item);
    m_stack->clear();
}

void RootView::reselect(SidebarItem item)
{
    if (item == m_appState.sidebarSelection() && !m_stack->path().empty()) {
        m_stack->clear();
    }
}

int RootView::badgeCount(SidebarItem item) const
{
    switch (item) {
    case SidebarItem::watchlist:
        return static_cast<int>(std::count_if(m_watched.begin(), m_watched.end(), [](const WatchedApp& app) {
            return app.currentPrice - app.priceWhenAdded < -kBadgeTolerance;
        }));
    case SidebarItem::compare:
        return static_cast<int>(m_appState.compareSelection().size());
    default:
        return 0;
    }
}

QString RootView::unreadAlertsHelp() const
{
    return SidebarList::unreadAlertsHelp(m_unreadAlerts);
}

void RootView::refreshBadges()
{
    for (const auto item : SidebarItems::library) {
        m_sidebar->setBadge(item, badgeCount(item));
    }
}

void RootView::showPendingApp(const std::optional<ITunesApp>& app)
{
    if (!app) {
        return;
    }
    m_stack->push(*app);
    m_appState.setPendingApp(std::nullopt);
}

void RootView::showPendingNotification()
{
    auto& notifier = m_services.notifier();
    const auto trackId = notifier.pendingTrackId();
    if (!trackId) {
        return;
    }
    const auto found = std::find_if(m_watched.begin(), m_watched.end(),
                                    [&](const WatchedApp& app) { return app.trackId == *trackId; });
    if (found == m_watched.end()) {
        // An empty watchlist may not have been delivered yet: the request waits for it.
        if (!m_watched.empty()) {
            notifier.setPendingTrackId(std::nullopt);
        }
        return;
    }
    m_appState.setSidebarSelection(SidebarItem::alerts);
    m_stack->push(AppRef{found->trackId, found->country, found->platform(), found->name});
    notifier.setPendingTrackId(std::nullopt);
}

void RootView::followStore(const Store& store)
{
    auto* observer = new StoreObserver(store, this);
    connect(observer, &StoreObserver::saved, this, [this, &store](const QStringList& models) {
        if (models.contains("WatchedApp") || models.contains("AlertRecord")) {
            readStore(store);
        }
    });
    readStore(store);
}

void RootView::readStore(const Store& store)
{
    // A read that fails shows what an empty store would: no badge, no dot, nothing to open.
    std::vector<WatchedApp> watched;
    std::int64_t unread = 0;
    try {
        watched = store.mainContext().fetch<WatchedApp>();
        unread = store.mainContext().fetchCount<AlertRecord>(Predicate::equal("isRead", false));
    } catch (const StoreError& error) {
        qWarning("Korvane: the watchlist cannot be read: %s", error.what());
    }
    setWatchedApps(std::move(watched));
    setUnreadAlertCount(static_cast<int>(std::min<std::int64_t>(unread, INT32_MAX)));
}

void RootView::setWatchedApps(std::vector<WatchedApp> watched)
{
    const bool countChanged = watched.size() != m_watched.size();
    m_watched = std::move(watched);
    refreshBadges();
    if (countChanged) {
        showPendingNotification();
    }
}

void RootView::setUnreadAlertCount(int count)
{
    m_unreadAlerts = std::max(count, 0);
    m_sidebar->setUnreadAlerts(m_unreadAlerts);
}

void RootView::setShowQuickSearch(bool shown)
{
    if (m_showQuickSearch != shown) {
        m_showQuickSearch = shown;
        emit showQuickSearchChanged();
    }
}

void RootView::setShowWhatsNew(bool shown)
{
    if (m_showWhatsNew != shown) {
        m_showWhatsNew = shown;
        emit showWhatsNewChanged();
    }
}

void RootView::onNotificationPosted(const QString& name)
{
    if (name == AppNotifications::focusQuickSearch) {
        setShowQuickSearch(true);
    } else if (name == AppNotifications::showWhatsNew) {
        setShowWhatsNew(true);
    }
}

} // namespace korvane
