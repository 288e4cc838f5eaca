#include "views/shell/RootView.h"

#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/Notifier.h"
#include "app/WindowLocator.h"
#include "components/SheetPresenter.h"
#include "models/AlertRecord.h"
#include "models/WhatsNew.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "views/collections/NewCollectionPrompt.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SearchDependencies.h"
#include "views/shell/Destinations.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/PushedPages.h"
#include "views/shell/QuickSearchOverlay.h"
#include "views/shell/SidebarList.h"

#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

RootView::RootView(const PageContext& context, const Destinations& destinations, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_appState(context.appState)
    , m_destinations(destinations)
    , m_sidebar(new SidebarList(destinations, this))
    , m_stack(
          new NavigationStack([this](const NavigationValue& value) { return makePushedPage(value, m_context); }, this))
{
    setObjectName(QStringLiteral("rootView"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(m_sidebar);
    split->addWidget(m_stack);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    m_quickSearch = new QuickSearchOverlay(
        [this] { setShowQuickSearch(false); }, [this](const ITunesApp& chosen) { m_stack->push(chosen); }, *this,
        [this](std::function<void()> close, std::function<void(const ITunesApp&)> onSelect) {
            return new QuickSearchPalette(m_appState, searchDependencies(m_context), m_context.images, std::move(close),
                                          std::move(onSelect), kQuickSearchRows);
        });
    m_quickSearch->hide();
    new NewCollectionPrompt(m_appState, m_context.collections, *this);
    const auto presenter = [this](SheetKind kind) {
        return new SheetPresenter(
            [this, kind](std::function<void()> dismiss) {
                return makeSheetContent(kind, m_context, std::move(dismiss));
            },
            *this);
    };
    m_onboarding = presenter(SheetKind::onboarding);
    m_whatsNew = presenter(SheetKind::whatsNew);
    m_about = presenter(SheetKind::about);
    for (const auto kind : {SheetKind::onboarding, SheetKind::whatsNew, SheetKind::about}) {
        connect(&sheet(kind), &SheetPresenter::dismissed, this, [this, kind] { onSheetDismissed(kind); });
    }
    connect(&m_appState.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKeys::hasOnboarded.key)) {
            m_onboardedUnstored = false;
            presentSheets();
        }
    });
    connect(&m_appState, &AppState::showAboutChanged, this, &RootView::presentSheets);

    connect(m_sidebar, &SidebarList::itemChosen, this, &RootView::selectItem);
    connect(m_sidebar, &SidebarList::itemClicked, this, &RootView::reselect);
    connect(&m_appState, &AppState::sidebarSelectionChanged, this, &RootView::showRoot);
    connect(&m_appState, &AppState::compareSelectionChanged, this, &RootView::refreshBadges);
    connect(&m_appState, &AppState::pendingAppChanged, this, [this] { showPendingApp(m_appState.pendingApp()); });
    connect(&m_context.notifier, &Notifier::pendingTrackIdChanged, this, &RootView::showPendingNotification);
    auto& signals_ = m_context.appSignals;
    connect(&signals_, &AppSignals::focusQuickSearch, this, [this] { setShowQuickSearch(true); });
    connect(&signals_, &AppSignals::showWhatsNew, this, [this] { setShowWhatsNew(true); });
    connect(&signals_, &AppSignals::refreshCurrentView, this, &RootView::refreshCurrentPage);
    connect(&signals_, &AppSignals::focusSearchField, this, &RootView::focusSearchField);
    connect(&signals_, &AppSignals::quitting, this, [this] { m_quitting = true; });

    m_watchedQuery = new LiveQuery<std::vector<WatchedApp>>(
        m_context.storeWorker, modelNames<WatchedApp>(), [](ModelContext& store) { return store.fetch<WatchedApp>(); },
        this);
    m_unreadQuery = new LiveQuery<std::int64_t>(
        m_context.storeWorker, modelNames<AlertRecord>(),
        [](ModelContext& store) { return store.fetchCount<AlertRecord>(Predicate::equal("isRead", false)); }, this);
    connect(m_watchedQuery, &LiveQueryBase::changed, this, [this] {
        showReadFailure(SidebarItem::watchlist, *m_watchedQuery, tr("Couldn't read the watchlist: %1"));
        // A watchlist that could not be read counts nothing, and a notification's app waits for it.
        setWatchedApps(m_watchedQuery->rows().value_or(std::vector<WatchedApp>{}));
    });
    connect(m_unreadQuery, &LiveQueryBase::changed, this, [this] {
        showReadFailure(SidebarItem::alerts, *m_unreadQuery, tr("Couldn't read the alerts: %1"));
        setUnreadAlertCount(static_cast<int>(std::min<std::int64_t>(m_unreadQuery->rows().value_or(0), INT32_MAX)));
    });
    // Entering a page looks for what another process wrote meanwhile, and reads again what failed.
    connect(m_stack, &NavigationStack::pathChanged, this, &RootView::lookAtStore);
    showRoot();
    refreshBadges();
}

void RootView::showReadFailure(SidebarItem item, const LiveQueryBase& query, const QString& text)
{
    m_sidebar->setReadFailure(item, query.failureText(text));
}

void RootView::lookAtStore()
{
    m_context.storeWorker.lookForOutsideWrites();
}

RootView::~RootView()
{
    delete m_quickSearch;
}

void RootView::start(std::function<void()> openWindow)
{
    WindowLocator::rememberOpenWindow(std::move(openWindow));
    showPendingNotification();
    if (hasOnboarded() && WhatsNew::shouldShow(lastSeenWhatsNew())) {
        setShowWhatsNew(true);
    }
}

void RootView::showRoot()
{
    const auto item = m_appState.sidebarSelection();
    m_sidebar->showSelection(item);
    m_stack->setRoot(m_destinations.row(item).makePage(m_context));
    lookAtStore();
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
    for (const auto item : m_sidebar->itemsIn(SidebarSection::library)) {
        m_sidebar->setBadge(item, badgeCount(item));
    }
}

void RootView::showPendingApp(const std::optional<ITunesApp>& app)
{
    if (!app) {
        return;
    }
    if (const auto& country = m_appState.pendingAppCountry()) {
        m_stack->push(StorefrontApp{*app, *country, m_appState.pendingAppPlatform()});
    } else {
        m_stack->push(*app);
    }
    m_appState.setPendingApp(std::nullopt);
}

void RootView::showPendingNotification()
{
    auto& notifier = m_context.notifier;
    const auto trackId = notifier.pendingTrackId();
    if (!trackId) {
        return;
    }
    // The entry of the storefront that raised the alert, when the request names one.
    const std::string& country = notifier.pendingCountry();
    const auto found = std::find_if(m_watched.begin(), m_watched.end(), [&](const WatchedApp& app) {
        return app.trackId == *trackId && (country.empty() || app.country == country);
    });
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
        // The dimmed layer lies over the whole window, its menu bar included.
        m_quickSearch->cover(*window());
        m_quickSearch->setVisible(shown);
        emit showQuickSearchChanged();
    }
}

void RootView::setShowWhatsNew(bool shown)
{
    if (m_showWhatsNew != shown) {
        m_showWhatsNew = shown;
        emit showWhatsNewChanged();
        presentSheets();
    }
}

bool RootView::hasOnboarded() const
{
    return m_onboardedUnstored || m_appState.defaults().boolean(SettingsKeys::hasOnboarded);
}

void RootView::setHasOnboarded(bool done)
{
    // Done but not stored (and told): the welcome screen is not shown again until Korvane starts again.
    const bool stored = m_appState.defaults().setBoolean(SettingsKeys::hasOnboarded.key, done,
                                                         done ? AppDefaults::Refused::appliesUntilQuit
                                                              : AppDefaults::Refused::storedStays);
    m_onboardedUnstored = done && !stored;
}

std::string RootView::lastSeenWhatsNew() const
{
    const auto& setting = SettingsKeys::lastSeenWhatsNewVersion;
    return m_appState.defaults().defaults().string(setting.key).value_or(setting.fallback);
}

void RootView::setLastSeenWhatsNew(const std::string& version)
{
    // What’s New shows only at a start: read, it does not come back until the next.
    m_appState.defaults().set(SettingsKeys::lastSeenWhatsNewVersion.key, version,
                              AppDefaults::Refused::appliesUntilQuit);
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

QSize RootView::minimumSizeHint() const
{
    return QWidget::minimumSizeHint().expandedTo(QSize(kMinimumWidth, 0));
}

// A page that now needs more (or less) room tells the window, whose smallest width follows it.
bool RootView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    // Back in front of the user, perhaps after working in another session's window.
    if (event->type() == QEvent::WindowActivate) {
        lookAtStore();
    }
    return handled;
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    lookAtStore();
    // The window is shown to the desktop after its content: the sheets wait for it to be exposed, as
    // a sheet mapped before its window opens behind it or leaves the keyboard with it.
    QWindow* handle = window()->windowHandle();
    if (handle != nullptr && handle != m_exposedWindow) {
        m_exposedWindow = handle;
        handle->installEventFilter(this);
    }
    presentSheets();
}

bool RootView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_exposedWindow && event->type() == QEvent::Expose && m_exposedWindow->isExposed()) {
        // After the window has handled its exposure and drawn.
        QTimer::singleShot(0, this, &RootView::presentSheets);
    }
    return QWidget::eventFilter(watched, event);
}

bool RootView::isWindowExposed() const
{
    const QWindow* handle = window()->windowHandle();
    return handle != nullptr && handle->isExposed();
}

void RootView::presentSheets()
{
    if (m_quitting) {
        return;
    }
    // Closing a sheet reports its dismissal, which comes back here; that pass runs after this one.
    if (m_presentingSheets) {
        m_sheetsStale = true;
        return;
    }
    m_presentingSheets = true;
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
        anyShown = anyShown || presenter->isPresented();
    }
    // A window not on screen yet presents them once it is exposed.
    if (anyShown || !isWindowExposed()) {
        return;
    }
    for (const auto& [presenter, shown] : wanted) {
        if (shown) {
            presenter->present();
            return;
        }
    }
}

void RootView::onSheetDismissed(SheetKind kind)
{
    // Quitting is no answer: the sheet comes back at the next start.
    if (m_quitting) {
        return;
    }
    switch (kind) {
    case SheetKind::onboarding:
        setHasOnboarded(true);
        setLastSeenWhatsNew(std::string(WhatsNew::kVersion));
        break;
    case SheetKind::whatsNew:
        setLastSeenWhatsNew(std::string(WhatsNew::kVersion));
        setShowWhatsNew(false);
        break;
    case SheetKind::about:
        m_appState.setShowAbout(false);
        break;
    }
    // The next waiting sheet, if any.
    presentSheets();
}

// The destination's page answers even under a pushed page (the watchlist checks its prices, the
// charts reload); a pushed page that can reload does so too.
void RootView::refreshCurrentPage()
{
    Page* root = m_stack->root();
    if (root != nullptr) {
        root->refresh();
    }
    if (Page* page = m_stack->currentPage(); page != nullptr && page != root) {
        page->refresh();
    }
}

void RootView::focusSearchField()
{
    if (Page* page = m_stack->currentPage()) {
        page->focusSearchField();
    }
}

} // namespace korvane
