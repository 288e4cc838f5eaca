/*
 * Builds the charts page and keeps it in step with three sources: the loader, the owned apps query
 * and the shared app state. Control runs in two paths. A change of chart type, category, platform
 * or country goes through showQuery(), which updates the header and hands the loader a query while
 * the page is visible. A change in loaded data, filters, sort or layout goes through showState(),
 * which picks the content to show and fills it without asking for a new chart. The loader's
 * changed() signal links the two.
 */
#include "views/charts/ChartsPage.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/SharedClients.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/CountryPicker.h"
#include "components/ElidedLabel.h"
#include "components/FilterBar.h"
#include "components/IconTable.h"
#include "components/MenuItemText.h"
#include "components/NoMatchesView.h"
#include "components/PlatformPicker.h"
#include "components/RecordListLayout.h"
#include "components/ResultsSkeleton.h"
#include "components/SegmentChoice.h"
#include "components/StoreFailureNote.h"
#include "components/StoreLoadingView.h"
#include "platform/SettingsKeys.h"
#include "views/charts/ChartsListing.h"
#include "views/shell/PageNavigation.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kPlaceholderCells = 12;

QString chartTypeTitle(ChartType chart)
{
    switch (chart) {
    case ChartType::topFree:
        return ChartsPage::tr("Top Free");
    case ChartType::topPaid:
        return ChartsPage::tr("Top Paid");
    case ChartType::topGrossing:
        return ChartsPage::tr("Top Grossing");
    }
    // Reached only for a value outside the enumerators. With no default case, a compiler can still
    // warn when a new chart type is not handled above.
    return {};
}

} // namespace

// The widgets are built before the signals are connected, because the handlers use them. No chart
// is requested here; the first query goes out from showEvent().
ChartsPage::ChartsPage(const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_loader(context.clients.charts, *context.clients.dataStore, context.clients.ratings, context.pool)
{
    setObjectName(QStringLiteral("chartsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(RecordListLayout::divider(this));

    m_stack = new QStackedWidget(this);
    m_errorView = new ContentUnavailableView(m_stack);
    m_errorView->setObjectName(QStringLiteral("chartsError"));
    m_errorView->setSymbol(QStringLiteral("wifi.exclamationmark"));
    m_errorView->setTitle(tr("Couldn't Load Charts"));
    auto* retry = new QPushButton(tr("Try Again"), m_errorView);
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &QPushButton::clicked, this, [this] { m_loader.reload(); });
    m_errorView->addAction(retry);
    m_stack->addWidget(m_errorView);
    m_storeLoading = new StoreLoadingView(m_stack);
    m_stack->addWidget(m_storeLoading);
    // Must come before the connections below: makeListArea() also sets m_owned, m_filterBar and
    // m_results, which they use.
    m_stack->addWidget(makeListArea());
    column->addWidget(m_stack, 1);

    AppState& state = m_context.appState;
    connect(&m_loader, &ChartsLoader::changed, this, &ChartsPage::showState);
    connect(m_owned, &LiveQueryBase::changed, this, &ChartsPage::showState);
    connect(&state, &AppState::platformChanged, this, [this] {
        // The chart type is corrected first, or the query would ask for a type the new platform
        // does not offer.
        keepChartTypeAvailable();
        showQuery();
    });
    connect(&state, &AppState::countryChanged, this, &ChartsPage::showQuery);
    connect(&state, &AppState::resultsLayoutChanged, this, [this] {
        // Both the bar and the results hold their own layout, so each is told. showState() then
        // replaces the skeleton if one of the other layout is on screen.
        m_filterBar->setResultsLayout(m_context.appState.resultsLayout());
        m_results->setResultsLayout(m_context.appState.resultsLayout());
        showState();
    });
    connect(&state.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        // Other settings do not affect this page, so their changes do not rebuild the list.
        if (key == QLatin1String(SettingsKeys::showRankChanges.key)) {
            showState();
        }
    });
    showChartTypes();
    // With nothing loaded and no load under way, this falls through to an empty list, which stands
    // until the first query starts.
    showState();
}

QWidget* ChartsPage::makeHeader()
{
    auto* header = new QWidget(this);
    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_title, m_subtitle);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    auto* row = RecordListLayout::headerBar(titles);
    header->setLayout(row);

    m_spinner = new QProgressBar(header);
    auto* spinner = static_cast<QProgressBar*>(m_spinner);
    // A range of 0 to 0 makes the progress bar a busy indicator, as the length of a load is not
    // known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 8);
    spinner->setAccessibleName(tr("Loading"));
    spinner->hide();
    row->addWidget(m_spinner);

    m_categoryButton = new QToolButton(header);
    m_categoryButton->setObjectName(QStringLiteral("categoryMenu"));
    m_categoryButton->setIcon(iconForSymbol("square.grid.3x3"));
    m_categoryButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_categoryButton->setPopupMode(QToolButton::InstantPopup);
    fillCategoryMenu();
    row->addWidget(m_categoryButton);

    auto* types = new QWidget(header);
    types->setObjectName(QStringLiteral("chartTypePicker"));
    types->setAccessibleName(tr("Chart"));
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(0);
    m_chartTypes = new QButtonGroup(types);
    m_chartTypes->setExclusive(true);
    for (const ChartType chart : kAllChartTypes) {
        auto* button = new QToolButton(types);
        button->setText(chartTypeTitle(chart));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        // The enum value serves as the button's id, so the choice handler, showChartTypes() and
        // chartTypeButton() can convert between type and button without a table.
        m_chartTypes->addButton(button, static_cast<int>(chart));
        typeRow->addWidget(button);
    }
    SegmentChoice::onChosen(*m_chartTypes, this, [this](int id) { setChartType(static_cast<ChartType>(id)); });
    row->addWidget(types);

    // Both pickers work on the shared app state; the page learns of a new platform or country
    // through that state's signals, not from the pickers.
    row->addWidget(new PlatformPicker(m_context.appState, header));
    row->addWidget(new CountryPicker(m_context.appState, header));
    return header;
}

QWidget* ChartsPage::makeListArea()
{
    m_listArea = new QWidget(m_stack);
    auto* column = new QVBoxLayout(m_listArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppState& state = m_context.appState;
    m_storedListNote = new StoreFailureNote(m_listArea);
    m_storedListNote->setObjectName(QStringLiteral("chartNotCurrent"));
    m_storedListNote->setRetryable(true);
    connect(m_storedListNote, &StoreFailureNote::retryRequested, this, [this] { m_loader.reload(); });
    auto* noteRow = new QVBoxLayout;
    noteRow->setContentsMargins(16, 8, 16, 8);
    noteRow->addWidget(m_storedListNote);
    column->addLayout(noteRow);
    m_filterBar = new FilterBar(state, m_listArea);
    m_filterBar->setSort(m_sort);
    m_filterBar->setResultsLayout(state.resultsLayout());
    // Filters and sort are kept here and applied to the apps already loaded, so changing them
    // never starts a request.
    connect(m_filterBar, &FilterBar::filtersChanged, this, [this](const AppFilters& filters) {
        m_filters = filters;
        showState();
    });
    connect(m_filterBar, &FilterBar::sortChanged, this, [this](SortOrder sort) {
        m_sort = sort;
        showState();
    });
    // The layout is written to the app state only. Its resultsLayoutChanged signal then brings the
    // value back to the bar and the results, so they cannot disagree.
    connect(m_filterBar, &FilterBar::resultsLayoutChanged, this,
            [this](ResultsLayout layout) { m_context.appState.setResultsLayout(layout); });
    column->addWidget(m_filterBar);
    column->addWidget(RecordListLayout::divider(m_listArea));

    m_listStack = new QStackedWidget(m_listArea);
    m_results = new AppResultsView(state, AppResultsView::dependencies(m_context), m_listStack);
    // The marks and "Not in My Apps" go by one read of My Apps, whose failure the list tells.
    m_owned = m_results->followOwnedApps(m_context.storeWorker);
    m_results->setResultsLayout(state.resultsLayout());
    connect(m_results, &AppResultsView::appActivated, this,
            [this](const ITunesApp& app) { setPendingListedApp(m_context.appState, app, m_results->storefront()); });
    m_listStack->addWidget(m_results);
    column->addWidget(m_listStack, 1);
    m_storedListNote->setKeyboardHeir(*m_listStack, m_filterBar);
    return m_listArea;
}

void ChartsPage::fillCategoryMenu()
{
    auto* menu = new QMenu(m_categoryButton);
    menu->addAction(tr("All Categories"), this, [this] { setGenre(std::nullopt); });
    menu->addSeparator();
    for (const AppGenre& genre : AppGenre::all()) {
        // The genre is captured by copy because the action outlives the loop variable.
        menu->addAction(menuItemText(QString::fromStdString(genre.name)), this, [this, genre] { setGenre(genre); });
    }
    m_categoryButton->setMenu(menu);
}

QString ChartsPage::title() const
{
    return ChartsListing::title(m_genre);
}

void ChartsPage::refresh()
{
    m_loader.reload();
}

NoMatchesView* ChartsPage::noMatchesView() const
{
    return m_noMatches;
}

QToolButton* ChartsPage::chartTypeButton(ChartType chart) const
{
    return qobject_cast<QToolButton*>(m_chartTypes->button(static_cast<int>(chart)));
}

void ChartsPage::setChartType(ChartType chart)
{
    // Choosing the current type again is harmless: the query key stays the same, and the loader
    // starts nothing for a key it is already showing.
    m_chartType = chart;
    showChartTypes();
    showQuery();
}

void ChartsPage::setGenre(std::optional<AppGenre> genre)
{
    m_genre = std::move(genre);
    showQuery();
}

void ChartsPage::showChartTypes()
{
    const auto available = availableChartTypes(m_context.appState.platform());
    // The group's signals are blocked so that setting the buttons here is not taken for the user's
    // choice, which would call setChartType() again.
    const QSignalBlocker shownNotChosen(m_chartTypes);
    for (const ChartType chart : kAllChartTypes) {
        QAbstractButton* button = m_chartTypes->button(static_cast<int>(chart));
        button->setVisible(std::find(available.begin(), available.end(), chart) != available.end());
        // The group is exclusive, so unchecking its checked button has no effect until another is
        // checked. Going from Top Free to Top Paid, the first call leaves Top Free checked, and
        // checking Top Paid then releases it.
        button->setChecked(chart == m_chartType);
    }
}

void ChartsPage::keepChartTypeAvailable()
{
    const auto available = availableChartTypes(m_context.appState.platform());
    if (std::find(available.begin(), available.end(), m_chartType) == available.end()) {
        // The fallback is kept: returning to a platform that offers the earlier type does not
        // select it again.
        m_chartType = ChartType::topFree;
    }
    showChartTypes();
}

void ChartsPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Covers both the first display and changes made while the page was hidden. If nothing
    // changed, the key is the same and the chart is not loaded again, unless its load was
    // cancelled.
    showQuery();
}

void ChartsPage::showQuery()
{
    const AppState& state = m_context.appState;
    m_title->setText(title());
    setWindowTitle(title());
    m_subtitle->setText(ChartsListing::subtitle(state.platform(), state.country()));
    const QString category = m_genre ? QString::fromStdString(m_genre->name) : tr("All Categories");
    m_categoryButton->setText(menuItemText(category));
    m_categoryButton->setAccessibleName(tr("Category: %1").arg(category));
    // The header texts are updated even on a hidden page, but the request waits until it is shown.
    // Qt already counts the widget as visible inside showEvent(), so the call from there gets past
    // this check.
    if (!isVisible()) {
        return;
    }
    ChartQuery query;
    query.chart = m_chartType;
    query.platform = state.platform();
    query.country = state.country();
    // Without a category genreId stays empty, which asks for the whole chart.
    if (m_genre) {
        query.genreId = m_genre->id;
    }
    m_loader.show(query);
}

// Picks the content by a fixed order of checks: error, store being read, request under way, then
// the list. The first three apply only while no apps are loaded, so a list on screen is never
// replaced by a busy or error view. It runs on each loader change and so must stay cheap to
// repeat.
void ChartsPage::showState()
{
    const auto& apps = m_loader.apps();
    // The spinner accompanies a list that is still being updated, ratings included; with no apps,
    // the loading view or the skeleton says as much.
    m_spinner->setVisible(m_loader.isLoading() && !apps.empty());
    if (m_loader.errorMessage() && apps.empty()) {
        m_content = Content::error;
        m_errorView->setDescription(*m_loader.errorMessage());
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (apps.empty() && m_loader.isReadingStore()) {
        m_content = Content::loading;
        m_stack->setCurrentWidget(m_storeLoading);
        return;
    }
    if (apps.empty() && m_loader.isLoading()) {
        m_content = Content::placeholder;
        showPlaceholder();
        return;
    }
    showList(ChartsListing::visibleApps(apps, m_filters, m_sort,
                                        m_owned->rows().value_or(std::unordered_set<std::int64_t>{})));
}

void ChartsPage::showPlaceholder()
{
    const ResultsLayout layout = m_context.appState.resultsLayout();
    // The skeleton is reused across repeated calls and rebuilt only when the layout differs, since
    // it takes its layout at construction.
    if (m_skeleton == nullptr || m_skeleton->layout() != layout) {
        delete m_skeleton;
        m_skeleton = new ResultsSkeleton(layout, kPlaceholderCells, AppResultsView::gridColumns(), m_stack);
        m_skeleton->setObjectName(QStringLiteral("chartsSkeleton"));
        m_stack->addWidget(m_skeleton);
    }
    m_stack->setCurrentWidget(m_skeleton);
}

// Takes the apps left after filtering and reads the whole chart from the loader, because the
// counts, the genres and the choice between list and no matches need both.
void ChartsPage::showList(const std::vector<ITunesApp>& visible)
{
    const auto& apps = m_loader.apps();
    const auto total = static_cast<std::int64_t>(apps.size());
    // Cleared on every pass that has no reason to show, so the note goes away once a reload
    // starts.
    if (const auto& reason = m_loader.storedListReason(); reason && !apps.empty()) {
        m_storedListNote->showFailure(
            tr("This is the chart as stored earlier; the current one couldn't be loaded. %1").arg(*reason));
    } else {
        m_storedListNote->clearFailure();
    }
    // Hands the filters back to the bar, so it also follows a reset made from the no matches view.
    m_filterBar->setFilters(m_filters);
    // With 100 apps loaded and 12 passing the filters, the bar is given 12 and 100, plus the
    // number the filters could not judge.
    m_filterBar->setCounts(static_cast<std::int64_t>(visible.size()), total,
                           static_cast<std::int64_t>(m_filters.unjudgedCount(apps, m_filterBar->effectivePlatform())));
    // Taken from the whole chart, not the visible apps, or choosing one genre would remove the
    // others from the menu.
    m_filterBar->setAvailableGenres(ChartsListing::availableGenres(apps));
    m_filterBar->setEnriching(m_loader.isEnriching());
    m_stack->setCurrentWidget(m_listArea);
    // A chart that is itself empty does not count as no matches; it goes on to the results view
    // with no rows.
    if (visible.empty() && !apps.empty()) {
        m_content = Content::noMatches;
        delete m_noMatches;
        // Built anew on each pass because the filters, the total and the enriching state are given
        // at construction and may have changed since.
        m_noMatches = new NoMatchesView(m_filters, m_filterBar->effectivePlatform(), static_cast<int>(total),
                                        m_loader.isEnriching(), [this] {
                                            m_filters = AppFilters{};
                                            showState();
                                        });
        m_noMatches->setObjectName(QStringLiteral("chartsNoMatches"));
        m_listStack->addWidget(m_noMatches);
        m_listStack->setCurrentWidget(m_noMatches);
        return;
    }
    m_content = Content::list;
    delete m_noMatches;
    const bool showsMovement = m_context.appState.defaults().boolean(SettingsKeys::showRankChanges);
    // Stays empty when rank changes are switched off, so the results receive no movement even if
    // the loader has some.
    std::unordered_map<std::int64_t, RankChange> movement;
    if (showsMovement) {
        movement.insert(m_loader.movement().begin(), m_loader.movement().end());
    }
    m_results->setShowsRank(ChartsListing::showsRank(m_filters, m_sort));
    m_results->setMovement(std::move(movement));
    // The query the apps belong to, not the one last asked for. After a switch of country the old
    // rows remain until the loader replaces them, and they must keep their own storefront and
    // platform.
    const ChartQuery& listed = m_loader.appsQuery();
    m_results->setApps(visible, {listed.country, listed.platform});
    m_listStack->setCurrentWidget(m_results);
}

} // namespace korvane
