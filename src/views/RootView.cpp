/*
 * Joins the sidebar, the detail column, the quick search and the three sheets to the application
 * state. Sidebar choices are written to AppState, and its change signal builds the new root page,
 * so a selection made elsewhere takes the same path. Store reads feed the badges and the unread
 * mark, and also let a waiting notification find its app. Sheet requests meet in presentSheets,
 * which shows one at a time.
 */
#include "views/RootView.h"

#include "app/AppDefaults.h"
#include "app/AppNotifications.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Services.h"
#include "app/StoreObserver.h"
#include "models/AlertRecord.h"
#include "models/WhatsNew.h"
#include "platform/Store.h"
#include "views/DestinationPages.h"
#include "views/NavigationStack.h"
#include "views/QuickSearchOverlay.h"
#include "views/SheetPresenter.h"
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
    // Gives spare width to the detail column, at index 1, when the window grows.
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    m_quickSearch = new QuickSearchOverlay([this] { setShowQuickSearch(false); },
                                           [this](const ITunesApp& chosen) { m_stack->push(chosen); }, *this);
    m_quickSearch->hide();
    m_onboarding = new SheetPresenter(SheetKind::onboarding, *this);
    m_whatsNew = new SheetPresenter(SheetKind::whatsNew, *this);
    m_about = new SheetPresenter(SheetKind::about, *this);
    // Runs after the three presenters exist, because sheet() dereferences their pointers.
    for (const auto kind : {SheetKind::onboarding, SheetKind::whatsNew, SheetKind::about}) {
        connect(&sheet(kind), &SheetPresenter::dismissed, this, [this, kind] { onSheetDismissed(kind); });
    }
    connect(&m_appState.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kHasOnboardedKey)) {
            presentSheets();
        }
    });
    connect(&m_appState, &AppState::showAboutChanged, this, &RootView::presentSheets);

    connect(m_sidebar, &SidebarList::itemChosen, this, &RootView::selectItem);
    connect(m_sidebar, &SidebarList::itemClicked, this, &RootView::reselect);
    connect(&m_appState, &AppState::sidebarSelectionChanged, this, &RootView::showRoot);
    connect(&m_appState, &AppState::compareSelectionChanged, this, &RootView::refreshBadges);
    connect(&m_appState, &AppState::pendingAppChanged, this, [this] { showPendingApp(m_appState.pendingApp()); });
    connect(&m_services.notifier(), &Notifier::pendingTrackIdChanged, this, &RootView::showPendingNotification);
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this, &RootView::onNotificationPosted);
    // The signals connected above report later changes, so the first page and badges are set here
    // by hand.
    showRoot();
    refreshBadges();
}

void RootView::start(std::function<void()> openWindow)
{
    MainWindow::rememberOpenWindow(std::move(openWindow));
    showPendingNotification();
    // A user who has not onboarded gets no What's New here; closing the onboarding sheet records
    // the current version as seen.
    if (hasOnboarded() && WhatsNew::shouldShow(lastSeenWhatsNew())) {
        setShowWhatsNew(true);
    }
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
    // setRoot leaves pushed pages in place, so without this the new destination would stay hidden
    // beneath them.
    m_stack->clear();
}

void RootView::reselect(SidebarItem item)
{
    // A click on the current destination goes back to its root. The root page itself is kept, not
    // rebuilt.
    if (item == m_appState.sidebarSelection() && !m_stack->path().empty()) {
        m_stack->clear();
    }
}

int RootView::badgeCount(SidebarItem item) const
{
    switch (item) {
    case SidebarItem::watchlist:
        return static_cast<int>(std::count_if(m_watched.begin(), m_watched.end(), [](const WatchedApp& app) {
            // Counts drops greater than the tolerance. A rise, or a drop of exactly the tolerance,
            // does not count.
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
    // Clearing the request marks it as handled. If that reports a change, showPendingApp runs
    // again and stops at the empty check.
    m_appState.setPendingApp(std::nullopt);
}

void RootView::showPendingNotification()
{
    auto& notifier = m_services.notifier();
    const auto trackId = notifier.pendingTrackId();
    if (!trackId) {
        return;
    }
    // Matches by track id alone, so with the app watched in several storefronts the first entry in
    // the list is opened.
    const auto found = std::find_if(m_watched.begin(), m_watched.end(),
                                    [&](const WatchedApp& app) { return app.trackId == *trackId; });
    if (found == m_watched.end()) {
        // An empty watchlist may not have been delivered yet: the request waits for it.
        if (!m_watched.empty()) {
            // A filled watchlist without the app drops the request. With an empty one it stays,
            // and setWatchedApps tries again when the number of entries changes.
            notifier.setPendingTrackId(std::nullopt);
        }
        return;
    }
    // The selection comes first, so the alerts page is the root by the time the app's page is
    // pushed above it.
    m_appState.setSidebarSelection(SidebarItem::alerts);
    m_stack->push(AppRef{found->trackId, found->country, found->platform(), found->name});
    notifier.setPendingTrackId(std::nullopt);
}

void RootView::followStore(const Store& store)
{
    auto* observer = new StoreObserver(store, this);
    // The store is captured by reference and must outlive this connection. Saves that touch
    // neither model are ignored, as they cannot change what is read here.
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
        // If just this count fails, the watchlist fetched above is still used and the unread count
        // stays 0.
        unread = store.mainContext().fetchCount<AlertRecord>(Predicate::equal("isRead", false));
    } catch (const StoreError& error) {
        qWarning("Korvane: the watchlist cannot be read: %s", error.what());
    }
    setWatchedApps(std::move(watched));
    // Limits the count before narrowing it: 3,000,000,000 becomes 2,147,483,647 instead of a value
    // that does not fit an int.
    setUnreadAlertCount(static_cast<int>(std::min<std::int64_t>(unread, INT32_MAX)));
}

void RootView::setWatchedApps(std::vector<WatchedApp> watched)
{
    // Must be compared before the move below replaces the old list. A mere price update keeps the
    // size and so does not retry a waiting notification.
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
        m_quickSearch->setVisible(shown);
        emit showQuickSearchChanged();
    }
}

void RootView::setShowWhatsNew(bool shown)
{
    if (m_showWhatsNew != shown) {
        // The flag is set before presentSheets, which reads it to decide whether this sheet should
        // open or close.
        m_showWhatsNew = shown;
        emit showWhatsNewChanged();
        presentSheets();
    }
}

bool RootView::hasOnboarded() const
{
    return m_appState.defaults().boolean(kHasOnboardedKey, false);
}

void RootView::setHasOnboarded(bool done)
{
    m_appState.defaults().setBoolean(kHasOnboardedKey, done);
}

std::string RootView::lastSeenWhatsNew() const
{
    return m_appState.defaults().defaults().string(kLastSeenWhatsNewKey).value_or("");
}

void RootView::setLastSeenWhatsNew(const std::string& version)
{
    m_appState.defaults().set(kLastSeenWhatsNewKey, version);
}

SheetPresenter& RootView::sheet(SheetKind kind)
{
    switch (kind) {
    case SheetKind::onboarding:
        return *m_onboarding;
    case SheetKind::whatsNew:
        return *m_whatsNew;
    case SheetKind::about:
        break;
    }
    return *m_about;
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    presentSheets();
}

void RootView::presentSheets()
{
    // Closing a sheet reports its dismissal, which comes back here; that pass runs after this one.
    if (m_presentingSheets) {
        m_sheetsStale = true;
        return;
    }
    m_presentingSheets = true;
    // Runs at least once and repeats while a pass was interrupted by another request. Deferring
    // the nested call keeps one pass from changing sheets in the middle of another.
    do {
        m_sheetsStale = false;
        presentSheetsOnce();
    } while (m_sheetsStale);
    m_presentingSheets = false;
}

void RootView::presentSheetsOnce()
{
    // Sheets belong to a shown window; a hidden one presents them when it is shown.
    if (!isVisible()) {
        return;
    }
    // The order is the priority: onboarding, then What's New, then About. The values are read once
    // per pass; a change made during the pass is picked up by the repeat in presentSheets.
    const std::pair<SheetPresenter*, bool> wanted[] = {
        {m_onboarding, !hasOnboarded()},
        {m_whatsNew, m_showWhatsNew},
        {m_about, m_appState.showAbout()},
    };
    bool anyShown = false;
    for (const auto& [presenter, shown] : wanted) {
        if (presenter->isPresented() && !shown) {
            presenter->dismiss();
        }
        // Asked again after dismiss(), so a sheet that is still presented holds back the next one.
        anyShown = anyShown || presenter->isPresented();
    }
    if (anyShown) {
        return;
    }
    for (const auto& [presenter, shown] : wanted) {
        if (shown) {
            presenter->present();
            // Stops after the first wanted sheet; the others wait until its dismissal starts a new
            // pass.
            return;
        }
    }
}

void RootView::onSheetDismissed(SheetKind kind)
{
    switch (kind) {
    case SheetKind::onboarding:
        setHasOnboarded(true);
        // Also marks this version's news as seen, so that a newly onboarded user is not shown it
        // at the next start.
        setLastSeenWhatsNew(std::string(WhatsNew::kVersion));
        break;
    case SheetKind::whatsNew:
        setLastSeenWhatsNew(std::string(WhatsNew::kVersion));
        // The request must be withdrawn here, or the next pass would open the same sheet again.
        // The same goes for About below.
        setShowWhatsNew(false);
        break;
    case SheetKind::about:
        m_appState.setShowAbout(false);
        break;
    }
    // The next waiting sheet, if any.
    presentSheets();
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
