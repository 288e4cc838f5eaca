/*
 * Shows the store search: a toolbar, a filter bar, the search field and a stack of result pages,
 * all drawn from one search pipeline. Edits in the field and the filter bar go to the pipeline;
 * its change signal and those of the app state lead back to showState, which rewrites the widgets
 * and picks the page on show. The widgets are built in the constructor, in an order that later
 * steps rely on. Showing the page starts the pipeline, and leaving it stops the pipeline.
 */
#include "views/search/SearchPage.h"

#include "app/AppState.h"
#include "app/StoreWorker.h"
#include "components/AccessibleParts.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/CountryPicker.h"
#include "components/FilterBar.h"
#include "components/IconTable.h"
#include "components/KeyboardFocusMark.h"
#include "components/NoMatchesView.h"
#include "components/PlatformPicker.h"
#include "components/RecordListLayout.h"
#include "components/ResultsSkeleton.h"
#include "components/SheetPresenter.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "models/SavedSearch.h"
#include "models/TextMetrics.h"
#include "views/search/SaveSearchPrompt.h"
#include "views/search/SearchDependencies.h"
#include "views/search/SearchField.h"
#include "views/shell/PageNavigation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

QLabel* styledLabel(const QString& text, Theme::TextStyle style, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so that markup characters in a query, which the Mac notice quotes, show as
    // typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style, weight));
    return label;
}

void tintLabel(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The notice and banner rows: a secondary band with a divider along its bottom.
QWidget* bandRow(QWidget* parent, QHBoxLayout*& row)
{
    auto* band = new QWidget(parent);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Theme::secondaryBackground(parent->palette()));
    band->setPalette(palette);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Handed back through the reference for the caller to fill; the band's column owns it once it
    // is added below.
    row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    column->addLayout(row);
    column->addWidget(RecordListLayout::divider(band));
    return band;
}

// A page of the result area: a widget in the stack with a column that has no margins or spacing.
QWidget* stackPage(QStackedWidget* stack, const QString& name, QVBoxLayout*& column)
{
    auto* page = new QWidget(stack);
    page->setObjectName(name);
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stack->addWidget(page);
    return page;
}

QLabel* symbolLabel(std::string_view symbol, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(iconForSymbol(symbol).pixmap(size, size));
    return label;
}

} // namespace

// Dependencies that are passed in replace the shared clients. Otherwise they are read from
// m_context, so the class has to declare that member before m_pipeline. The pipeline exists before
// any widget is built, because the builders connect to it and the filter bar takes its sort from
// it.
SearchPage::SearchPage(PageContext context, std::optional<SearchPipeline::Dependencies> dependencies, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_pipeline(
          new SearchPipeline(context.appState, dependencies ? *dependencies : searchDependencies(m_context), this))
{
    setObjectName(QStringLiteral("searchPage"));
    setWindowTitle(tr("Search"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made in the order they stand, which is the order the keyboard takes them in: the toolbar's
    // pickers before the filter bar beneath them.
    column->addWidget(makeToolbar());
    m_filterBar = new FilterBar(m_context.appState, this);
    m_filterBar->setSort(m_pipeline->sort());
    m_filterBar->setResultsLayout(m_context.appState.resultsLayout());
    column->addWidget(m_filterBar);
    column->addWidget(RecordListLayout::divider(this));
    m_areaLayout = new QVBoxLayout;
    m_areaLayout->setSpacing(0);
    // This stretch is item 0 of the layout and the closing one is item 4, after header, divider
    // and stack. showArrangement changes both by index, so an item inserted between them means new
    // numbers there.
    m_areaLayout->addStretch(1);
    m_areaLayout->addWidget(makeHeader());
    m_headerDivider = RecordListLayout::divider(this);
    m_areaLayout->addWidget(m_headerDivider);
    // Has to follow makeHeader, which creates m_field: the failure note built here is given the
    // field as part of its keyboard hand-over.
    buildResultArea();
    m_areaLayout->addWidget(m_stack, 1);
    m_areaLayout->addStretch(1);
    column->addLayout(m_areaLayout, 1);

    connect(m_field->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_pipeline->setQuery(text.toStdString()); });
    // Return on the text of a failed search asks the store again.
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // m_area is the state showResultArea last drew, not a fresh judgement of the pipeline.
        if (m_area == Area::error) {
            m_pipeline->searchAgain();
        }
    });
    connect(m_filterBar, &FilterBar::filtersChanged, m_pipeline, &SearchPipeline::setFilters);
    connect(m_filterBar, &FilterBar::sortChanged, m_pipeline, &SearchPipeline::setSort);
    // The bar only reports the choice. The app state keeps it, and its signal below brings it back
    // to the bar, both lists and, through showState, a skeleton on show.
    connect(m_filterBar, &FilterBar::resultsLayoutChanged, &m_context.appState, &AppState::setResultsLayout);
    connect(&m_context.appState, &AppState::resultsLayoutChanged, this, [this] {
        const ResultsLayout layout = m_context.appState.resultsLayout();
        m_filterBar->setResultsLayout(layout);
        m_resultsView->setResultsLayout(layout);
        m_iosView->setResultsLayout(layout);
        showState();
    });
    // The subtitle and the storefront line name both platform and country, and the platform also
    // decides which empty page and which banner apply.
    connect(&m_context.appState, &AppState::platformChanged, this, &SearchPage::showState);
    connect(&m_context.appState, &AppState::countryChanged, this, &SearchPage::showState);
    connect(m_pipeline, &SearchPipeline::changed, this, &SearchPage::showState);
    showState();
}

QWidget* SearchPage::makeToolbar()
{
    auto* bar = new QWidget(this);
    // The title block creates the subtitle label and hands it back through m_subtitle, which is
    // usable only from here on.
    QBoxLayout* titles = RecordListLayout::titleBlock(tr("Search"), m_subtitle);
    m_subtitle->setObjectName(QStringLiteral("searchSubtitle"));
    auto* row = RecordListLayout::headerBar(titles);
    bar->setLayout(row);

    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("searchingIndicator"));
    // A range of 0 to 0 turns the bar into a busy indicator, as a search has no measurable
    // progress.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(60);
    m_progress->setMaximumHeight(8);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("Searching"));
    m_progress->hide();
    row->addWidget(m_progress);

    m_save = new QToolButton(bar);
    m_save->setObjectName(QStringLiteral("saveSearchButton"));
    m_save->setText(tr("Save Search"));
    m_save->setIcon(iconForSymbol("bookmark"));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save->setToolTip(tr("Save this search and its filters (Ctrl+B)"));
    m_save->setAccessibleName(tr("Save Search"));
    m_save->setFocusPolicy(Qt::StrongFocus);
    connect(m_save, &QToolButton::clicked, this, &SearchPage::beginSave);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
    // Answers only while the keyboard is within this page, so the same keys stay free for the rest
    // of the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // The shortcut does not go through the button, so it asks for the enabled state itself;
        // showState clears that for a short query.
        if (m_save->isEnabled()) {
            beginSave();
        }
    });
    row->addWidget(m_save);
    row->addWidget(new PlatformPicker(m_context.appState, bar));
    row->addWidget(new CountryPicker(m_context.appState, bar));
    return bar;
}

// Builds the one header that both arrangements share. showArrangement hides its glass, headline
// and texts and shrinks the field above results, rather than swapping in another header, so the
// field keeps its text, cursor and focus while the user types across the limit.
QWidget* SearchPage::makeHeader()
{
    m_header = new QWidget(this);
    auto* column = new QVBoxLayout(m_header);
    column->setSpacing(14);
    m_bigGlass = new QLabel(m_header);
    m_bigGlass->setObjectName(QStringLiteral("bigGlass"));
    // Drawn for the page's device pixel ratio, so that the symbol stays sharp on a scaled display.
    m_bigGlass->setPixmap(tintedSymbol(QStringLiteral("magnifyingglass"), Theme::tertiary(palette()), 40,
                                       devicePixelRatioF(), Symbols::Weight::light));
    AccessibleParts::markDecorative(*m_bigGlass);
    m_headline = styledLabel(tr("Search the App Store"), Theme::TextStyle::title3, QFont::DemiBold, m_header);
    QFont headline = m_headline->font();
    // Scales the theme's size instead of fixing one: a title of 15 points becomes 18.
    headline.setPointSizeF(headline.pointSizeF() * 1.2);
    m_headline->setFont(headline);
    m_field = new SearchField(m_header);
    m_storefrontLine = styledLabel({}, Theme::TextStyle::callout, QFont::Normal, m_header);
    m_storefrontLine->setObjectName(QStringLiteral("storefrontLine"));
    m_storefrontLine->setWordWrap(true);
    m_storefrontLine->setAlignment(Qt::AlignCenter);
    tintLabel(m_storefrontLine, Theme::secondary(palette()));
    m_hint = styledLabel({}, Theme::TextStyle::caption, QFont::Normal, m_header);
    m_hint->setObjectName(QStringLiteral("searchHint"));
    tintLabel(m_hint, Theme::tertiary(palette()));
    column->addWidget(m_bigGlass, 0, Qt::AlignHCenter);
    column->addWidget(m_headline, 0, Qt::AlignHCenter);
    column->addWidget(m_field, 0, Qt::AlignHCenter);
    // The texts take the whole width so that a long line wraps centred instead of being cut.
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_storefrontLine);
    column->addWidget(m_hint);
    // The field's size hint is its maximum width, 520 or 460. The layout may narrow it from there,
    // but not below 200.
    m_field->setMinimumWidth(200);
    return m_header;
}

ContentUnavailableView* SearchPage::stateView(const QString& name)
{
    auto* view = new ContentUnavailableView(m_stack);
    // showResultArea finds the view again by this name, so the two places have to agree.
    view->setObjectName(name);
    m_stack->addWidget(view);
    return view;
}

// Makes each page of the stack once, and showResultArea later switches between them. Pages are
// reached by object name or by member, not by index, so their order in the stack carries no
// meaning. The skeleton and no-matches pages are empty holders at this point; their contents are
// made when first needed.
void SearchPage::buildResultArea()
{
    m_stack = new QStackedWidget(this);
    auto* error = stateView(QStringLiteral("errorView"));
    error->setSymbol(QStringLiteral("wifi.exclamationmark"));
    error->setTitle(tr("Search Failed"));
    auto* tryAgain = new QPushButton(tr("Try Again"), error);
    tryAgain->setObjectName(QStringLiteral("searchTryAgain"));
    connect(tryAgain, &QPushButton::clicked, m_pipeline, &SearchPipeline::searchAgain);
    error->addAction(tryAgain);

    QVBoxLayout* skeletonColumn = nullptr;
    m_skeletonHolder = stackPage(m_stack, QStringLiteral("loadingView"), skeletonColumn);

    QVBoxLayout* macColumn = nullptr;
    auto* macNotice = stackPage(m_stack, QStringLiteral("macNoticeView"), macColumn);
    QHBoxLayout* noticeRow = nullptr;
    macColumn->addWidget(bandRow(macNotice, noticeRow));
    noticeRow->addWidget(symbolLabel("iphone.gen3", 16, macNotice));
    m_noticeText = styledLabel({}, Theme::TextStyle::callout, QFont::Normal, macNotice);
    m_noticeText->setObjectName(QStringLiteral("noticeText"));
    m_noticeText->setWordWrap(true);
    tintLabel(m_noticeText, Theme::secondary(palette()));
    noticeRow->addWidget(m_noticeText, 1);
    // A list of its own for a Mac search that found no Mac apps but did find iPhone and iPad apps.
    // It stands under the notice, apart from the list in the results section.
    m_iosView = new AppResultsView(m_context.appState, AppResultsView::dependencies(m_context), macNotice);
    m_iosView->setObjectName(QStringLiteral("iosResultsView"));
    m_iosView->followOwnedApps(m_context.storeWorker);
    macColumn->addWidget(m_iosView, 1);

    auto* macNone = stateView(QStringLiteral("macNoResultsView"));
    macNone->setSymbol(QStringLiteral("macwindow"));
    macNone->setTitle(tr("No Results"));
    auto* noResults = stateView(QStringLiteral("noResultsView"));
    // The title and description are left out here because showResultArea writes them on each draw,
    // with the query in the title.
    noResults->setSymbol(QStringLiteral("magnifyingglass"));

    QVBoxLayout* resultsColumn = nullptr;
    auto* results = stackPage(m_stack, QStringLiteral("resultsSection"), resultsColumn);
    QHBoxLayout* bannerRow = nullptr;
    m_banner = bandRow(results, bannerRow);
    m_banner->setObjectName(QStringLiteral("iosAppsBanner"));
    bannerRow->addWidget(symbolLabel("iphone.gen3", 16, m_banner));
    m_bannerText = styledLabel({}, Theme::TextStyle::callout, QFont::Normal, m_banner);
    m_bannerText->setObjectName(QStringLiteral("bannerText"));
    tintLabel(m_bannerText, Theme::secondary(palette()));
    bannerRow->addWidget(m_bannerText);
    m_bannerShow = new QToolButton(m_banner);
    m_bannerShow->setObjectName(QStringLiteral("showIOSAppsButton"));
    m_bannerShow->setText(tr("Show"));
    m_bannerShow->setAutoRaise(true);
    m_bannerShow->setCursor(Qt::PointingHandCursor);
    m_bannerShow->setFocusPolicy(Qt::StrongFocus);
    QPalette link = m_bannerShow->palette();
    link.setColor(QPalette::ButtonText, palette().color(QPalette::Link));
    m_bannerShow->setPalette(link);
    connect(m_bannerShow, &QToolButton::clicked, m_pipeline, &SearchPipeline::showIOSApps);
    bannerRow->addWidget(m_bannerShow);
    bannerRow->addStretch(1);
    resultsColumn->addWidget(m_banner);
    m_iosFailure = new StoreFailureNote(results);
    m_iosFailure->setObjectName(QStringLiteral("iosCheckFailure"));
    m_iosFailure->setContentsMargins(16, 8, 16, 8);
    m_iosFailure->setRetryable(true);
    // Retrying takes the same path as the error page's button and as Return on a failed search.
    connect(m_iosFailure, &StoreFailureNote::retryRequested, m_pipeline, &SearchPipeline::searchAgain);
    resultsColumn->addWidget(m_iosFailure);
    m_resultsView = new AppResultsView(m_context.appState, AppResultsView::dependencies(m_context), results);
    m_resultsView->setObjectName(QStringLiteral("searchResultsView"));
    // The marks and "Not in My Apps" go by one read of My Apps, whose failure the list tells.
    auto* owned = m_resultsView->followOwnedApps(m_context.storeWorker);
    resultsColumn->addWidget(m_resultsView, 1);
    m_iosFailure->setKeyboardHeir(*m_resultsView, m_field);

    QVBoxLayout* noMatchesColumn = nullptr;
    m_noMatchesHolder = stackPage(m_stack, QStringLiteral("noMatchesHolder"), noMatchesColumn);

    for (AppResultsView* view : {m_resultsView, m_iosView}) {
        view->setResultsLayout(m_context.appState.resultsLayout());
        // The storefront is asked of the clicked list at the moment of the click, not taken from
        // the country now selected, which may have changed since those apps were fetched.
        connect(view, &AppResultsView::appActivated, this, [this, view](const ITunesApp& app) {
            setPendingListedApp(m_context.appState, app, view->storefront());
        });
    }
    // "Hide owned" drops the owned apps from the moment they are read, whatever the list shows.
    connect(owned, &LiveQueryBase::changed, m_pipeline,
            [this, owned] { m_pipeline->setOwnedIds(owned->rows().value_or(std::unordered_set<std::int64_t>{})); });
}

// The return value tells the caller whether this page took the command.
bool SearchPage::focusSearchField()
{
    // Only while Search is the selected destination; My Apps answers the same command itself.
    if (m_context.appState.sidebarSelection() != SidebarItem::search) {
        return false;
    }
    m_field->lineEdit()->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void SearchPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A minimised window comes back through here with its pipeline still running, since hideEvent
    // leaves it alone then; starting is only for a page that was stopped or is shown for the first
    // time.
    if (!m_pipeline->isStarted()) {
        m_pipeline->start();
    }
    // Typing goes to the field at once, unless the keyboard is on a control beside the page that it
    // moved to itself: arrowing through the sidebar goes on there.
    QWidget* focus = QApplication::focusWidget();
    // The field takes the keyboard when no widget has it, when a window itself has it, when it is
    // already inside this page, or when its holder shows no focus mark.
    if (focus == nullptr || focus->isWindow() || isAncestorOf(focus) || !KeyboardFocusMark::isShownOn(*focus)) {
        // Waits for the next turn of the event loop, after the show has been handled. With the
        // page as context, the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] { m_field->lineEdit()->setFocus(Qt::OtherFocusReason); });
    }
}

void SearchPage::hideEvent(QHideEvent* event)
{
    Page::hideEvent(event);
    // A minimised window keeps its search; leaving the page cancels it.
    if (!event->spontaneous()) {
        m_pipeline->stop();
    }
}

QString SearchPage::subtitle() const
{
    // One call fills both places, so a percent sign and digit inside the first text cannot be
    // taken for the second placeholder.
    return tr("%1 · %2").arg(
        PlatformPicker::optionText(m_context.appState.platform()),
        QString::fromStdString(CountryPicker::currentStorefront(m_context.appState.country()).name));
}

QString SearchPage::storefrontLine() const
{
    return tr("Searching %1 apps on the %2 storefront")
        .arg(PlatformPicker::optionText(m_context.appState.platform()),
             QString::fromStdString(CountryPicker::currentStorefront(m_context.appState.country()).name));
}

QString SearchPage::hint() const
{
    // Counts the query as typed, without trimming: a single letter gives the first text, while an
    // empty query, or a letter followed by a space, which counts as two, gives the second.
    return graphemeCount(m_pipeline->query()) == 1 ? tr("Keep typing…")
                                                   : tr("You can also paste an App Store link or ID");
}

QString SearchPage::bannerSentence(int count)
{
    // The singular is a text of its own because noun and verb both change. Zero takes the plural,
    // but showResultArea hides the banner in that case.
    return count == 1 ? tr("1 iPhone or iPad app that runs on Apple Silicon Macs also match.")
                      : tr("%1 iPhone or iPad apps that run on Apple Silicon Macs also match.").arg(count);
}

void SearchPage::beginSave()
{
    // The button is disabled for a short query, but this method does not rely on that.
    if (m_pipeline->isShortQuery()) {
        return;
    }
    auto* prompt = new SaveSearchPrompt(QString::fromStdString(searchTerm(m_pipeline->query())), this);
    // The prompt deletes itself on closing, so nothing here keeps it. Its own accepted handler may
    // still use the pointer, because the dialog is alive while it emits that signal.
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    connect(prompt, &QDialog::accepted, this, [this, prompt] {
        // Query, platform, country, sort and filters are read on acceptance, not when the prompt
        // opens, so the search is saved as it stands at that moment. Only the suggested name dates
        // from the opening.
        const SavedSearchRequest current{m_pipeline->query(), m_context.appState.platform(),
                                         m_context.appState.country(), m_pipeline->sort(), m_pipeline->filters()};
        // Without a record nothing is written and the prompt's acceptance has no further effect
        // here.
        if (auto record = SaveSearchPrompt::record(prompt->nameField()->text(), current)) {
            SaveSearchPrompt::save(m_context.storeWorker, std::move(*record));
        }
    });
    SheetPresenter::open(*prompt);
    // Receivers get a prompt that is already open and that deletes itself on closing, so they must
    // not hold the bare pointer beyond that.
    emit savePromptShown(prompt);
}

// Looks at the current page first. The no-matches view sits inside a holder and not directly in
// the stack, so it is searched for among the holder's children; the result is null while none has
// been made there.
ContentUnavailableView* SearchPage::currentStateView() const
{
    if (auto* view = qobject_cast<ContentUnavailableView*>(m_stack->currentWidget())) {
        return view;
    }
    return m_noMatchesHolder->findChild<ContentUnavailableView*>();
}

// The first condition that fits wins, so an error hides any results. For example, 12 results of
// which the filters leave none give noMatches, while no results before any search has finished
// give results, with an empty list.
SearchPage::Area SearchPage::currentArea() const
{
    const auto& results = m_pipeline->results();
    if (m_pipeline->errorMessage()) {
        return Area::error;
    }
    // A new search over earlier results does not count as loading: those stay on show, and the
    // toolbar's progress bar appears instead.
    if (results.empty() && m_pipeline->isSearching()) {
        return Area::loading;
    }
    if (results.empty() && m_pipeline->hasSearched()) {
        // On the Mac an empty answer is not the last word: showResultArea goes on to look at the
        // iPhone and iPad results.
        return m_context.appState.platform() == Platform::mac ? Area::macNoResults : Area::noResults;
    }
    if (results.empty() || !m_pipeline->displayedResults().empty()) {
        return Area::results;
    }
    return Area::noMatches;
}

// The one redraw behind every signal. It reads the pipeline and the app state afresh and does not
// track what changed, so it can be called repeatedly, but only once the constructor has built all
// the widgets.
void SearchPage::showState()
{
    // A saved search sets the query from outside: the field shows it, so that typing goes on from it.
    const QString query = QString::fromStdString(m_pipeline->query());
    // Setting an equal text would still move the cursor to the end while the user types in the
    // middle. When the text does differ, textChanged hands the same query back to the pipeline.
    if (m_field->lineEdit()->text() != query) {
        m_field->lineEdit()->setText(query);
    }
    const bool isShort = m_pipeline->isShortQuery();
    m_subtitle->setText(subtitle());
    m_storefrontLine->setText(storefrontLine());
    m_hint->setText(hint());
    m_save->setEnabled(!isShort);
    // Covers only a search that runs over results still on show; without results the loading page
    // has its skeleton.
    m_progress->setVisible(m_pipeline->isSearching() && !m_pipeline->results().empty());
    m_filterBar->setFilters(m_pipeline->filters());
    m_filterBar->setSort(m_pipeline->sort());
    m_filterBar->setAvailableGenres(m_pipeline->availableGenres());
    m_filterBar->setEnriching(m_pipeline->isEnriching());
    const auto displayed = m_pipeline->displayedResults();
    const auto& results = m_pipeline->results();
    // Displayed, found and unjudged, in that order. The unjudged count is taken over all found
    // results, not just the displayed ones.
    m_filterBar->setCounts(
        static_cast<std::int64_t>(displayed.size()), static_cast<std::int64_t>(results.size()),
        static_cast<std::int64_t>(m_pipeline->filters().unjudgedCount(results, m_filterBar->effectivePlatform())));
    // The arrangement changes only when the query crosses the limit between short and searchable,
    // not on each keystroke. The new value is stored first because showArrangement reads it.
    if (m_shownShort != isShort) {
        m_shownShort = isShort;
        showArrangement();
    }
    // A short query hides the whole stack, so its pages need no redraw until the query is long
    // enough.
    if (!isShort) {
        showResultArea();
    }
}

// Turns the shared header into the start screen or the compact bar. m_shownShort must hold a
// value, as it is dereferenced here; showState sees to that.
void SearchPage::showArrangement()
{
    const bool isShort = *m_shownShort;
    m_bigGlass->setVisible(isShort);
    m_headline->setVisible(isShort);
    m_storefrontLine->setVisible(isShort);
    m_hint->setVisible(isShort);
    m_field->setLarge(isShort);
    m_header->layout()->setContentsMargins(16, isShort ? 32 : 10, 16, isShort ? 32 : 10);
    m_headerDivider->setVisible(!isShort);
    m_stack->setVisible(!isShort);
    // The start screen keeps the header in the middle; above results it sits at the top.
    m_areaLayout->setStretch(0, isShort ? 1 : 0);
    // With both outer stretches at 1 and the stack hidden, the header floats in the middle. With
    // both at 0, the stack's own stretch of 1 takes all the spare height and pushes the header up.
    m_areaLayout->setStretch(4, isShort ? 1 : 0);
}

void SearchPage::showSkeleton(int count)
{
    const ResultsLayout layout = m_context.appState.resultsLayout();
    // Joins layout and count, so redraws during one search keep the skeleton they have, and a
    // change of either builds a new one.
    const std::string key = std::string(rawValue(layout)) + std::to_string(count);
    if (key != m_skeletonKey) {
        m_skeletonKey = key;
        // Deleting a widget also takes it out of its layout, so the holder is empty before the new
        // skeleton goes in.
        qDeleteAll(m_skeletonHolder->findChildren<ResultsSkeleton*>(Qt::FindDirectChildrenOnly));
        m_skeletonHolder->layout()->addWidget(
            new ResultsSkeleton(layout, count, AppResultsView::gridColumns(), m_skeletonHolder));
    }
    m_stack->setCurrentWidget(m_skeletonHolder);
}

void SearchPage::showNoMatches()
{
    // The view gets filters, platform, total and enriching state only when it is made, so each
    // draw replaces it with a fresh one.
    qDeleteAll(m_noMatchesHolder->findChildren<NoMatchesView*>(Qt::FindDirectChildrenOnly));
    auto* view = new NoMatchesView(
        m_pipeline->filters(), m_filterBar->effectivePlatform(), static_cast<int>(m_pipeline->results().size()),
        m_pipeline->isEnriching(), [this] { m_pipeline->setFilters({}); }, m_noMatchesHolder);
    m_noMatchesHolder->layout()->addWidget(view);
    m_stack->setCurrentWidget(m_noMatchesHolder);
}

// Records the area, which the Return key consults, then fills the matching page and makes it
// current. Most pages are looked up by the names given in buildResultArea; renaming one there
// without changing it here makes the lookup return null, which is then dereferenced or leaves the
// old page on show.
void SearchPage::showResultArea()
{
    m_area = currentArea();
    const QString query = QString::fromStdString(m_pipeline->query());
    switch (m_area) {
    case Area::error: {
        auto* view = m_stack->findChild<ContentUnavailableView*>(QStringLiteral("errorView"));
        // currentArea gives this state only when there is a message, so the value can be read
        // without a check.
        view->setDescription(QString::fromStdString(*m_pipeline->errorMessage()));
        m_stack->setCurrentWidget(view);
        break;
    }
    case Area::loading:
        showSkeleton(8);
        break;
    case Area::macNoResults:
        // Three outcomes in order: iPhone and iPad apps were found, they are still being checked,
        // or there is nothing to list. The test goes by the unfiltered results, so the notice
        // stays even when the filters leave its list empty.
        if (!m_pipeline->iosResults().empty()) {
            m_noticeText->setText(
                tr("No Mac apps match “%1”. These iPhone and iPad apps run on Apple Silicon Macs.").arg(query));
            m_iosView->setApps(m_pipeline->filteredIOSResults(), m_pipeline->resultsStorefront());
            m_stack->setCurrentWidget(m_stack->findChild<QWidget*>(QStringLiteral("macNoticeView")));
        } else if (m_pipeline->isSearchingIOS()) {
            // The count differs from the 8 of the loading state, so the key changes and a shorter
            // skeleton replaces the first one.
            showSkeleton(4);
        } else {
            auto* view = m_stack->findChild<ContentUnavailableView*>(QStringLiteral("macNoResultsView"));
            // A failed check must not read as an empty answer: this text says that the iPhone and
            // iPad apps are unknown and quotes the reason.
            if (const auto& failure = m_pipeline->iosCheckError()) {
                view->setDescription(tr("No Mac apps match “%1”. iPhone and iPad apps that run on Apple Silicon "
                                        "Macs couldn't be checked: %2")
                                         .arg(query, QString::fromStdString(*failure)));
            } else {
                view->setDescription(tr("Nothing on the App Store matches “%1” for Mac, iPhone or iPad.").arg(query));
            }
            m_stack->setCurrentWidget(view);
        }
        break;
    case Area::noResults: {
        auto* view = m_stack->findChild<ContentUnavailableView*>(QStringLiteral("noResultsView"));
        view->setTitle(tr("No Results for “%1”").arg(query));
        view->setDescription(tr("Check the spelling or try a new search."));
        m_stack->setCurrentWidget(view);
        break;
    }
    case Area::results: {
        // On the Mac the banner stands while iPhone and iPad apps are being checked, or once some
        // are found but not yet listed. With 5 Mac apps and 3 others it offers those 3; if the
        // check ends with none, it goes away.
        const bool bannerShown = m_context.appState.platform() == Platform::mac && m_pipeline->hasSearched() &&
                                 !m_pipeline->showsIOSApps() &&
                                 (m_pipeline->isSearchingIOS() || !m_pipeline->iosResults().empty());
        m_banner->setVisible(bannerShown);
        // Needs a finished check with no apps and an error. The banner needs a running check or
        // some apps, so the note and the banner cannot appear together.
        const bool iosUnknown = m_context.appState.platform() == Platform::mac && !m_pipeline->isSearchingIOS() &&
                                m_pipeline->iosResults().empty() && m_pipeline->iosCheckError();
        if (iosUnknown) {
            m_iosFailure->showFailure(tr("iPhone and iPad apps that run on Apple Silicon Macs couldn't be checked: %1")
                                          .arg(QString::fromStdString(*m_pipeline->iosCheckError())));
        } else {
            m_iosFailure->clearFailure();
        }
        // There is nothing to reveal until the check ends, so the button is hidden meanwhile. The
        // other branch has to show it again, since the same banner is reused for later searches.
        if (m_pipeline->isSearchingIOS()) {
            m_bannerText->setText(tr("Checking iPhone and iPad apps…"));
            m_bannerShow->hide();
        } else {
            m_bannerText->setText(bannerSentence(static_cast<int>(m_pipeline->iosResults().size())));
            m_bannerShow->show();
        }
        // The storefront comes from the pipeline along with the results; the list hands it on when
        // an app is activated.
        m_resultsView->setApps(m_pipeline->displayedResults(), m_pipeline->resultsStorefront());
        m_stack->setCurrentWidget(m_stack->findChild<QWidget*>(QStringLiteral("resultsSection")));
        break;
    }
    case Area::noMatches:
        // Apps were found but none is left to display, so this page stands in for an empty list.
        showNoMatches();
        break;
    }
}

} // namespace korvane
