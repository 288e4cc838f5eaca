/*
 * Draws the deals page from what the loader, the deals and price seed services, the stored
 * settings and the filter controls hold at that moment. Their change signals lead to showDeals(),
 * which narrows the deals afresh, feeds the filter bar, lets showState() pick the loading view, an
 * explanation or the list, and then refreshes the toolbar and subtitle. The platform and the sort
 * are read from the settings each time, while the search text and the filters are kept in the
 * page. Loading starts when the page is shown, not when it is built.
 */
#include "views/deals/DealsPage.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DealsService.h"
#include "app/MyAppsActions.h"
#include "app/PriceSeedService.h"
#include "app/SharedClients.h"
#include "app/WatchlistActions.h"
#include "components/AppContextMenu.h"
#include "components/AppResultsView.h"
#include "components/AppStyle.h"
#include "components/ContentUnavailableView.h"
#include "components/FilterBar.h"
#include "components/IconTable.h"
#include "components/RecordListLayout.h"
#include "components/RowKeys.h"
#include "components/SectionedListView.h"
#include "components/StoreFailureNote.h"
#include "components/StoreLoadingView.h"
#include "components/Theme.h"
#include "platform/SettingsKeys.h"
#include "views/charts/ChartsListing.h"
#include "views/deals/BorrowedBanner.h"
#include "views/deals/DealRowDelegate.h"
#include "views/deals/DealsModel.h"
#include "views/deals/DealsToolbar.h"
#include "views/shell/PageNavigation.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The values follow the member order of Collaborators, as the braces match them by position. The
// data store is dereferenced here, so it must exist before a page is built.
DealsLoader::Collaborators loaderParts(const PageContext& context)
{
    SharedClients& clients = context.clients;
    return {context.appState,   context.deals,   context.priceSeed, clients.itunes,
            *clients.dataStore, clients.catalog, clients.ratings,   context.pool};
}

} // namespace

DealsPage::DealsPage(const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_loader(loaderParts(context))
    , m_owned(AppResultsView::ownedIdsQuery(context.storeWorker, this))
    , m_watched(new WatchedKeys(context.storeWorker, this))
    , m_ownedKeys(new OwnedKeys(context.storeWorker, this))
    , m_model(new DealsModel(context.images, this))
{
    setObjectName(QStringLiteral("dealsPage"));
    setWindowTitle(title());

    // m_subtitle gets its label from this call, so it has to come before the first showDeals(),
    // which writes the subtitle.
    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_subtitle);
    auto* bar = RecordListLayout::headerBar(titles);
    m_toolbar = new DealsToolbar(m_context.appState, this);
    // The page keeps its own copy of the text, which filtered() and showState() read. Typing and
    // setQuery() both arrive here, through the field's change signal.
    connect(m_toolbar, &DealsToolbar::queryChanged, this, [this](const QString& text) {
        m_query = text;
        showDeals();
    });
    connect(m_toolbar, &DealsToolbar::scanRequested, this, &DealsPage::scanDeals);
    connect(m_toolbar, &DealsToolbar::platformChosen, this, &DealsPage::setDealPlatform);
    connect(m_toolbar, &DealsToolbar::sortChosen, this, &DealsPage::setDealSort);
    bar->addWidget(m_toolbar);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_filterBar = new FilterBar(m_context.appState, body);
    connect(m_filterBar, &FilterBar::filtersChanged, this, &DealsPage::setFilters);
    column->addWidget(m_filterBar);
    column->addWidget(RecordListLayout::divider(body));
    m_failureNote = new StoreFailureNote(body);
    m_failureNote->setObjectName(QStringLiteral("dealsCheckFailure"));
    m_failureNote->setContentsMargins(16, 8, 16, 0);
    m_failureNote->setRetryable(true);
    // The note can hold failures of two kinds, those of the price checks and that of reading My
    // Apps, so a retry both scans and reads My Apps again.
    connect(m_failureNote, &StoreFailureNote::retryRequested, this, &DealsPage::scanDeals);
    connect(m_failureNote, &StoreFailureNote::retryRequested, m_owned, &LiveQueryBase::refresh);
    column->addWidget(m_failureNote);
    m_content = new QStackedWidget(body);
    m_unavailable = new ContentUnavailableView(m_content);
    m_unavailable->setObjectName(QStringLiteral("dealsUnavailable"));
    m_content->addWidget(m_unavailable);
    m_loading = new StoreLoadingView(m_content);
    m_content->addWidget(m_loading);
    // The list area takes m_content as its parent, so the stack must exist before this call.
    m_content->addWidget(makeListArea());
    column->addWidget(m_content, 1);
    m_failureNote->setKeyboardHeir(*m_content, m_toolbar);
    RecordListLayout::pageColumn(*this, bar, body);

    connect(&m_loader, &DealsLoader::changed, this, &DealsPage::showDeals);
    connect(m_owned, &LiveQueryBase::changed, this, &DealsPage::showDeals);
    AppState& state = m_context.appState;
    connect(&state, &AppState::countryChanged, this, &DealsPage::showDeals);
    connect(&state, &AppState::platformChanged, this, &DealsPage::showDeals);
    // The signal names whichever setting changed; only the two that this page reads are worth a
    // redraw.
    connect(&state.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKeys::dealPlatform.key) || key == QLatin1String(SettingsKeys::dealSort.key)) {
            showDeals();
        }
    });
    DealsService& deals = m_context.deals;
    // The signals can share one loop because they have the same signature, which the braced list
    // needs to deduce a single type. showDeals() reads the new values from the service itself, so
    // none is passed on.
    for (auto signal : {&DealsService::isScanningChanged, &DealsService::scanProgressChanged,
                        &DealsService::lastScanChanged, &DealsService::lastScanSummaryChanged,
                        &DealsService::lastScanErrorChanged, &DealsService::knownCountChanged}) {
        connect(&deals, signal, this, &DealsPage::showDeals);
    }
    PriceSeedService& seeds = m_context.priceSeed;
    connect(&seeds, &PriceSeedService::publishedStorefrontsChanged, this, &DealsPage::showDeals);
    connect(&seeds, &PriceSeedService::lastImportChanged, this, &DealsPage::showDeals);
    // Only the change to the active state matters; losing focus or being hidden asks the loader
    // for nothing.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState now) {
        if (now == Qt::ApplicationActive) {
            m_loader.refreshAfterActivation();
        }
    });
    // This comes last because showDeals() touches the filter bar, the note, the stack and the
    // toolbar, which must all have been built by then.
    showDeals();
}

// Builds the page of the stack that holds the list, with the borrowed storefront's banner above
// it. The banner starts hidden and showState() alone decides later whether it is seen.
QWidget* DealsPage::makeListArea()
{
    m_listArea = new QWidget(m_content);
    auto* column = new QVBoxLayout(m_listArea);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(8);

    m_banner = new BorrowedBanner(m_listArea);
    connect(m_banner, &BorrowedBanner::backClicked, this, [this] { m_loader.returnToCurrentStorefront(); });
    m_banner->hide();
    column->addWidget(m_banner);

    m_list = new SectionedListView(DealsModel::IsHeaderRole, m_listArea);
    m_list->setObjectName(QStringLiteral("dealsList"));
    m_list->setModel(m_model);
    auto* rows = new DealRowDelegate(m_list);
    m_list->setItemDelegate(rows);
    m_list->setMouseTracking(true);
    // Headers and deals share this list, and with uniform sizes the view would take one row's
    // height for them all.
    m_list->setUniformItemSizes(false);
    QWidget* inset = RecordListLayout::insetList(*m_list, tr("Deals"));
    // The delegate belongs to the list, so the captured pointer stays good as long as the list
    // that uses it.
    RecordListLayout::keepRowsWhole(*m_list, [this, rows] { return rows->leastRowWidth(m_model); });
    inset->layout()->setContentsMargins(0, 0, 0, 0);
    connect(m_list, &QListView::clicked, this, &DealsPage::openRow);
    new RowKeys(*m_list, [this](const QModelIndex& index) { openRow(index); });
    // A scroll area reports this position in its viewport's coordinates, so the viewport, not the
    // list, maps it to the screen. A point below the last row gives an invalid index, which
    // showRowMenu() ignores.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        showRowMenu(m_list->indexAt(position), m_list->viewport()->mapToGlobal(position));
    });
    column->addWidget(inset, 1);
    return m_listArea;
}

void DealsPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // This runs on every show event, so start() is called again when the page is returned to.
    m_loader.start();
}

// A setting that was never stored yields its fallback, so callers always get a text to interpret.
std::string DealsPage::storedText(const SettingsKeys::Setting<const char*>& setting) const
{
    return m_context.appState.defaults().defaults().string(setting.key).value_or(setting.fallback);
}

DealPlatform DealsPage::dealPlatform() const
{
    return storedDealPlatform(storedText(SettingsKeys::dealPlatform));
}

void DealsPage::setDealPlatform(DealPlatform platform)
{
    // The value is stored before the redraw, because showDeals() gets the platform back from the
    // settings through dealPlatform().
    m_context.appState.defaults().set(SettingsKeys::dealPlatform.key, std::string(rawValue(platform)));
    showDeals();
}

DealSort DealsPage::dealSort() const
{
    return storedDealSort(storedText(SettingsKeys::dealSort));
}

void DealsPage::setDealSort(DealSort sort)
{
    // As with the platform, storing comes first, since the redraw reads the sort from the
    // settings.
    m_context.appState.defaults().set(SettingsKeys::dealSort.key, std::string(rawValue(sort)));
    showDeals();
}

// Goes through the field so that the text seen and m_query stay the same. Setting the text that is
// already there emits no change, and so causes no redraw.
void DealsPage::setQuery(const QString& query)
{
    // The field announces the change, which shows it.
    m_toolbar->searchField().setText(query);
}

void DealsPage::setFilters(const AppFilters& filters)
{
    m_filters = filters;
    showDeals();
}

void DealsPage::scanDeals()
{
    m_loader.scan();
}

void DealsPage::borrowStorefront(const std::string& code)
{
    m_loader.borrow(code);
}

// Applies the platform, the filters and the search text to the loader's deals and returns a new
// list; the loader's own list is untouched. The narrowing holds pointers into m_owned and m_loader
// rather than copies, so it must be used at once and not kept.
std::vector<Deal> DealsPage::filtered() const
{
    DealsNarrowing narrowing;
    narrowing.platform = dealPlatform();
    narrowing.filters = m_filters;
    // My Apps unread leaves none out, which the note tells.
    narrowing.ownedIds = m_owned->rows() ? &*m_owned->rows() : nullptr;
    narrowing.query = m_query;
    narrowing.macNativeIds = &m_loader.macNativeIds();
    narrowing.macNativeKnown = m_loader.macNativeKnown();
    return DealsListing::narrowed(m_loader.deals(), narrowing);
}

std::optional<std::string> DealsPage::suggestedStorefront() const
{
    return DealsListing::suggestedStorefront(m_context.priceSeed.publishedStorefronts(), m_context.appState.country());
}

// Narrows the deals again for its count instead of taking it from showDeals(), so it can be called
// by itself at any time.
QString DealsPage::subtitle() const
{
    const DealsService& service = m_context.deals;
    DealsListing::SubtitleInput input;
    input.scanProgress = service.scanProgress();
    input.total = m_loader.deals().size();
    input.shown = filtered().size();
    input.lastScanSummary = service.lastScanSummary();
    input.lastScan = service.lastScan();
    const auto& borrowed = m_loader.borrowedFrom();
    // A failed scan belongs to the current country. While another storefront's deals are borrowed
    // it says nothing about the deals shown, so it is left out.
    input.latestScanFailed = !borrowed && service.scanFailureFor(m_context.appState.country()).has_value();
    input.storefront = borrowed ? DealsListing::storefrontName(*borrowed)
                                : DealsListing::currentStorefrontName(m_context.appState.country());
    return DealsListing::subtitle(input);
}

// Redraws everything from current state and may be called after any change. The deals are narrowed
// once here and passed to showState(), so the filter bar's count and the list come from the same
// result.
void DealsPage::showDeals()
{
    const std::vector<Deal> shown = filtered();
    const auto& deals = m_loader.deals();
    const DealPlatform platform = dealPlatform();
    // Stays empty when the choice is neither Mac nor phone, so the filter bar is then given no
    // platform.
    std::optional<Platform> osPlatform;
    if (platform == DealPlatform::mac) {
        osPlatform = Platform::mac;
    } else if (platform == DealPlatform::phone) {
        osPlatform = Platform::iphone;
    }
    m_filterBar->setOsPlatform(osPlatform);
    m_filterBar->setFilters(m_filters);
    // The apps are taken from all loaded deals, not from the narrowed ones. Otherwise choosing one
    // genre would remove the others from the choices offered.
    std::vector<ITunesApp> apps;
    apps.reserve(deals.size());
    for (const Deal& deal : deals) {
        apps.push_back(deal.app);
    }
    // With 40 deals loaded and 12 left after narrowing, the bar is given 12 and 40. The effective
    // platform is asked for only after the bar has received the current platform and filters.
    m_filterBar->setCounts(static_cast<std::int64_t>(shown.size()), static_cast<std::int64_t>(deals.size()),
                           static_cast<std::int64_t>(m_filters.unjudgedCount(apps, m_filterBar->effectivePlatform())));
    m_filterBar->setAvailableGenres(ChartsListing::availableGenres(apps));
    m_filterBar->setEnriching(false);
    showState(shown);
    showToolbar();
}

// Collects the facts that decide the state, sets the failure note, and brings one page of the
// stack to the front. The order matters: the note's text depends on the state, and the state
// depends on the failures of the price checks.
void DealsPage::showState(const std::vector<Deal>& shown)
{
    DealsStateInput input;
    input.total = m_loader.deals().size();
    input.shown = shown.size();
    input.query = DealsListing::trimmed(m_query);
    input.platform = dealPlatform();
    input.hasLoaded = m_loader.hasLoaded();
    input.isCheckingCloud = m_loader.isCheckingCloud();
    input.hasSuggestion = suggestedStorefront().has_value();
    input.isBorrowing = m_loader.borrowedFrom().has_value();
    QStringList failures = m_loader.failures();
    // Unknown Mac builds count as a failure only while the Mac platform is chosen.
    if (input.platform == DealPlatform::mac && m_loader.macBuildFailure()) {
        failures << tr("Couldn't check which iPhone and iPad apps have a Mac build: %1")
                        .arg(QString::fromStdString(*m_loader.macBuildFailure()));
    }
    // This is settled before the My Apps failure is added below, so that failure alone never makes
    // the state checkFailed.
    input.checkFailed = !failures.isEmpty();
    m_state = DealsListing::state(input);
    // In place of the empty list the state tells the failure itself; elsewhere the note stands above.
    if (m_state == DealsState::checkFailed || m_state == DealsState::loading) {
        failures.clear();
    }
    // "Not in My Apps" leaves nothing out while My Apps cannot be read.
    if (m_filters.hideOwned && m_owned->failed()) {
        // Added after the clearing above, so the note still tells of it while the page is loading
        // or shows a failed check.
        failures << m_owned->failureText(tr("Couldn't read My Apps: %1 Owned apps can't be left out."));
    }
    if (failures.isEmpty()) {
        m_failureNote->clearFailure();
    } else {
        m_failureNote->showFailure(failures.join(QLatin1Char('\n')));
    }
    // A retry would start a scan, so it is unavailable while one runs. The change of the scanning
    // flag redraws the page and enables the button again.
    m_failureNote->retryButton().setEnabled(!m_context.deals.isScanning());
    if (m_state == DealsState::loading) {
        // This return and the next one leave the model with its earlier rows, which stay out of
        // sight until the list state fills it again.
        m_content->setCurrentWidget(m_loading);
        return;
    }
    if (m_state != DealsState::list) {
        showUnavailable();
        m_content->setCurrentWidget(m_unavailable);
        return;
    }
    const DealSort sort = dealSort();
    // Both sections are cut from the same narrowed deals, so the search and the filters hold for
    // each of them, and each is given the same sort.
    m_model->setSections(DealsListing::goneFree(shown, sort), DealsListing::priceDrops(shown, sort));
    const auto& borrowed = m_loader.borrowedFrom();
    m_banner->setVisible(borrowed.has_value());
    if (borrowed) {
        m_banner->setText(DealsListing::bannerText(*borrowed, m_context.appState.country()));
    }
    m_content->setCurrentWidget(m_listArea);
}

// Fills the explanatory view for m_state, which showState() must have set just before. It runs
// again on each redraw in such a state, so the texts and buttons follow a change of country,
// search or scan.
void DealsPage::showUnavailable()
{
    const std::size_t total = m_loader.deals().size();
    const bool scanning = m_context.deals.isScanning();
    const QString current = DealsListing::currentStorefrontName(m_context.appState.country());
    ContentUnavailableView& view = *m_unavailable;
    // Without this, each redraw would add another set of buttons beside the old ones.
    view.clearActions();
    switch (m_state) {
    case DealsState::noMatches:
        view.setSymbol(QStringLiteral("magnifyingglass"));
        view.setTitle(tr("No Matches"));
        view.setDescription(DealsListing::noMatchesDescription(total, DealsListing::trimmed(m_query)));
        addStateAction(tr("Clear Search"), true, [this] { setQuery(QString()); });
        break;
    case DealsState::noneForPlatform: {
        const DealPlatform platform = dealPlatform();
        view.setSymbol(QString::fromUtf8(symbolName(platform)));
        view.setTitle(DealsListing::noneForPlatformTitle(platform));
        view.setDescription(DealsListing::noneForPlatformDescription(platform, total));
        addStateAction(tr("Show All Platforms"), true, [this] { setDealPlatform(DealPlatform::all); });
        break;
    }
    case DealsState::checking:
        view.setSymbol(QStringLiteral("arrow.down.circle"));
        view.setTitle(tr("Checking for Deals"));
        view.setDescription(tr("Looking for prices recorded since you were last here."));
        break;
    case DealsState::notCollected: {
        // The code is captured by value below, because the click comes after this function has
        // returned. The button therefore borrows the storefront its own label names.
        const std::string suggested = suggestedStorefront().value_or(std::string());
        const QString suggestedName = DealsListing::storefrontName(suggested);
        view.setSymbol(QStringLiteral("globe"));
        view.setTitle(DealsListing::notCollectedTitle(current));
        view.setDescription(DealsListing::notCollectedDescription(m_context.priceSeed.publishedStorefronts().size(),
                                                                  current, suggestedName));
        addStateAction(tr("Show %1 Deals").arg(suggestedName), true,
                       [this, suggested] { borrowStorefront(suggested); });
        // The scan is the second choice here and is not made prominent. Its enabled state is right
        // for this moment only, but a scan's start or end redraws the page and makes the button
        // anew.
        addStateAction(tr("Scan %1").arg(current), false, [this] { scanDeals(); })->setEnabled(!scanning);
        break;
    }
    case DealsState::checkFailed: {
        // A scan the header reports as made is not the check that failed: the title names the one that did.
        const bool macBuildsUnknown = dealPlatform() == DealPlatform::mac && m_loader.macBuildFailure();
        view.setSymbol(QStringLiteral("wifi.exclamationmark"));
        // If only the published prices failed, the title says so. With the Mac platform chosen and
        // its builds unknown too, more than one check failed, so the general title is used.
        view.setTitle(m_loader.onlyPublishedCheckFailed() && !macBuildsUnknown
                          ? tr("Couldn't Check the Published Prices")
                          : tr("Couldn't Check for Deals"));
        view.setDescription(m_loader.failures().join(QLatin1Char('\n')));
        addStateAction(tr("Try Again"), true, [this] { scanDeals(); })->setEnabled(!scanning);
        break;
    }
    case DealsState::noDealsYet: {
        const auto& seed = m_context.priceSeed.lastImport();
        view.setSymbol(QStringLiteral("tag"));
        view.setTitle(tr("No Deals Yet"));
        view.setDescription(
            DealsListing::emptyExplanation(m_context.deals.knownCount(), seed ? seed->generatedAt : std::nullopt));
        addStateAction(tr("Scan for Deals"), false, [this] { scanDeals(); })->setEnabled(!scanning);
        break;
    }
    // These two never reach this function: showState() shows their pages itself. They are named,
    // with no default, so that a compiler can warn when a new state is not handled.
    case DealsState::loading:
    case DealsState::list:
        break;
    }
}

// The button is made without a parent and is handed to the view by addAction(). It is returned so
// that the caller can disable it straight away; the next redraw clears it, so the pointer should
// not be kept.
QPushButton* DealsPage::addStateAction(const QString& text, bool prominent, std::function<void()> action)
{
    auto* button = new QPushButton(text);
    button->setDefault(prominent);
    if (prominent) {
        AppStyle::makeProminent(*button);
    }
    connect(button, &QPushButton::clicked, this, std::move(action));
    m_unavailable->addAction(button);
    return button;
}

QList<QPushButton*> DealsPage::stateActions() const
{
    // The search covers all descendants of the view, so it finds the buttons however deep its
    // layout nests them.
    return m_unavailable->findChildren<QPushButton*>();
}

void DealsPage::showToolbar()
{
    // The sort goes over as its stored text, not as a DealSort, because the toolbar's title
    // depends on that text while a DealSort would already have the default filled in.
    m_toolbar->showState(m_context.deals.isScanning(), dealPlatform(), storedText(SettingsKeys::dealSort));
    m_subtitle->setText(subtitle());
}

void DealsPage::openRow(const QModelIndex& index)
{
    // Clicks and keys both end here, and either may concern a header, which has no app to open.
    // record() is reached only with a valid deal row.
    if (!index.isValid() || index.data(DealsModel::IsHeaderRole).toBool()) {
        return;
    }
    openListedApp(*this, m_context.appState, m_model->record(index.row()).deal.app, listedStorefront());
}

void DealsPage::showRowMenu(const QModelIndex& index, const QPoint& globalPosition)
{
    if (!index.isValid() || index.data(DealsModel::IsHeaderRole).toBool()) {
        return;
    }
    // popup() returns at once, so the menu cannot be a local object. It deletes itself on closing;
    // otherwise each one would stay with the page until the page is destroyed.
    QMenu* menu = makeRowMenu(m_model->record(index.row()).deal, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

// Builds the menu without showing it, and the given parent owns it. Its actions get the storefront
// where the deal was read, which may differ from the app's current one.
QMenu* DealsPage::makeRowMenu(const Deal& deal, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    AppMenuActions actions = AppContextMenu::watchActions(*m_watched, &m_context.collections);
    AppContextMenu::followOwned(actions, *m_ownedKeys);
    AppContextMenu::addItems(*menu, deal.app, m_context.appState, actions, listedStorefront());
    return menu;
}

// A borrowed storefront's deals, or a list kept while the next storefront's is read, are acted on
// where they were read.
RecordStorefront DealsPage::listedStorefront() const
{
    // The country comes from the loader and the platform from the app's state. With "us" borrowed
    // while the app is set to another country, an opened row is looked up in "us".
    return {m_loader.dealsCountry(), m_context.appState.platform()};
}

} // namespace korvane
