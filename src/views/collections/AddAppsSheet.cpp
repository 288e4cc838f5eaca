/*
 * Builds the sheet that searches the store and adds apps to, or takes them off, one destination: a
 * collection, the watchlist or My Apps. Two streams keep it current. The search's changed() runs
 * showSearch(), which fills the model and picks the page; a change of the destination runs
 * showCounts(), which renews the counts and has the rows' marks read again. toggle() sends its
 * change to the library or the store worker and leaves the marks alone, as they follow once the
 * destination reports the change. The search waits for the first show.
 */
#include "views/collections/AddAppsSheet.h"

#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/LiveQuery.h"
#include "app/MyAppsActions.h"
#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/ContentUnavailableView.h"
#include "components/CountryPicker.h"
#include "components/DefaultButton.h"
#include "components/Divider.h"
#include "components/KeyboardPlace.h"
#include "components/ListTabStop.h"
#include "components/PlatformPicker.h"
#include "components/ReviewsSkeleton.h"
#include "components/RowKeys.h"
#include "components/SecondaryTextLevel.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "models/OwnedApp.h"
#include "models/RecordRules.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "views/collections/AddAppsModel.h"
#include "views/collections/AddAppsRowDelegate.h"
#include "views/search/SearchField.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

using StoredKeys = std::vector<std::pair<std::int64_t, std::string>>;

// Reduces the stored records to pairs of app id and storefront, which is all that marks and counts
// need. An app kept for two countries gives two pairs.
template <class Model>
StoredKeys keysOf(ModelContext& context)
{
    StoredKeys keys;
    for (const Model& record : context.fetch<Model>()) {
        keys.emplace_back(record.trackId, record.country);
    }
    return keys;
}

AddAppsSearch::Dependencies applicationSearch(const PageContext& context)
{
    // The data store is dereferenced here, so the clients must already hold one. The pause keeps
    // its default timer.
    return {context.clients.itunes, *context.clients.dataStore, context.pool};
}

} // namespace

QString AddDestination::title() const
{
    switch (kind) {
    case Kind::collection:
        // Title and symbol cope with a missing collection, but counting, marking and toggling
        // dereference it, so a destination of this kind has to carry one.
        return AddAppsSheet::tr("Add to \u201C%1\u201D")
            .arg(ShownText::lineFrom(collection ? collection->name : std::string()));
    case Kind::watchlist:
        return AddAppsSheet::tr("Add to Watchlist");
    case Kind::myApps:
        break;
    }
    return AddAppsSheet::tr("Add to My Apps");
}

std::string AddDestination::symbolName() const
{
    switch (kind) {
    case Kind::collection:
        return collection ? collection->symbolName : std::string("folder");
    case Kind::watchlist:
        return "star.fill";
    case Kind::myApps:
        break;
    }
    return "square.stack.3d.up.fill";
}

// Searches with the application's own client, store and pool; the constructor below takes them
// from the caller, who can also replace the pause.
AddAppsSheet::AddAppsSheet(const PageContext& context, AddDestination destination, std::function<void()> dismiss,
                           QWidget* parent)
    : AddAppsSheet(context, std::move(destination), std::move(dismiss), applicationSearch(context), parent)
{}

AddAppsSheet::AddAppsSheet(const PageContext& context, AddDestination destination, std::function<void()> dismiss,
                           AddAppsSearch::Dependencies search, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_destination(std::move(destination))
    , m_dismiss(std::move(dismiss))
    , m_search(new AddAppsSearch(context.appState, std::move(search), this))
{
    setObjectName(QStringLiteral("addAppsSheet"));
    KeyboardPlace::makeScreen(*this);
    setWindowTitle(m_destination.title());
    setFixedSize(kSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(*layout);
    layout->addWidget(makeDivider(this));
    buildResults(*layout);
    layout->addWidget(makeDivider(this));
    buildFooter(*layout);

    // The widgets have to exist before these connections, since showCounts() and showSearch()
    // write to them. Both are also called once at the end, so the sheet is filled before a first
    // signal arrives.
    followDestination();
    connect(m_search, &AddAppsSearch::changed, this, &AddAppsSheet::showSearch);
    connect(&m_context.appState, &AppState::countryChanged, this, [this] {
        m_storefront->setText(
            CountryPicker::optionText(CountryPicker::currentStorefront(m_context.appState.country())));
        // The watchlist counts just the current storefront's apps, so its count changes together
        // with the label.
        showCounts();
    });
    // The search restarts on this signal too, but may not emit changed() until its pause is over,
    // and does nothing before start(). This connection moves the picker and the field's
    // placeholder at once.
    connect(&m_context.appState, &AppState::platformChanged, this, &AddAppsSheet::showSearch);
    showSearch();
    showCounts();
}

void AddAppsSheet::buildHeader(QBoxLayout& layout)
{
    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(10);

    auto* symbol = new QLabel;
    symbol->setPixmap(tintedSymbol(QString::fromStdString(m_destination.symbolName()),
                                   palette().color(QPalette::Highlight), 22, devicePixelRatioF()));
    auto* title = new QLabel(m_destination.title());
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    m_subtitle = new QLabel;
    // A read failure quotes the store's words.
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setObjectName(QStringLiteral("sheetSubtitle"));
    m_subtitle->setFont(Theme::font(Theme::TextStyle::caption));
    SecondaryTextLevel::apply(*m_subtitle);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(symbol);
    titleRow->addLayout(titles);
    titleRow->addStretch(1);
    header->addLayout(titleRow);

    m_field = new SearchField;
    m_field->setLarge(false);
    // Lifts the width limit, so the field can fill the sheet.
    m_field->setMaximumWidth(QWIDGETSIZE_MAX);
    m_field->lineEdit()->setAccessibleName(tr("Search the App Store"));
    m_progress = new QProgressBar;
    // Equal ends of the range make Qt show a busy bar, as the search has no measurable progress.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(40);
    m_progress->setMaximumHeight(10);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("Searching"));
    m_progress->hide();
    // The cast is unchecked: the field's layout must be a box layout. The bar becomes its last
    // item and so sits inside the field.
    static_cast<QBoxLayout*>(m_field->layout())->addWidget(m_progress);
    // setQuery() emits changed() at once and showSearch() runs within this call; it never writes
    // the field's text, so typing can't loop back here.
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_search->setQuery(text.toStdString()); });
    // Return on the text of a failed search asks the store again rather than pressing Done.
    m_field->lineEdit()->installEventFilter(this);
    header->addWidget(m_field);

    m_picker = new PlatformPicker(m_search->platform());
    connect(m_picker, &PlatformPicker::platformChosen, m_search, &AddAppsSearch::setPlatform);
    m_storefront =
        new QLabel(CountryPicker::optionText(CountryPicker::currentStorefront(m_context.appState.country())));
    m_storefront->setObjectName(QStringLiteral("storefrontLabel"));
    m_storefront->setFont(Theme::font(Theme::TextStyle::caption2));
    SecondaryTextLevel::apply(*m_storefront);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(10);
    pickerRow->addWidget(m_picker);
    pickerRow->addWidget(m_storefront);
    pickerRow->addStretch(1);
    header->addLayout(pickerRow);
    layout.addLayout(header);
}

void AddAppsSheet::buildResults(QBoxLayout& layout)
{
    m_results = new QStackedWidget;
    m_state = new ContentUnavailableView;
    m_tryAgain = new QPushButton(tr("Try Again"));
    m_tryAgain->setObjectName(QStringLiteral("searchTryAgain"));
    // In a dialog an auto-default button can become the default one when it gets the focus; with
    // this off, that role stays with Done.
    m_tryAgain->setAutoDefault(false);
    m_tryAgain->hide();
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_search->searchAgain(); });
    m_state->addAction(m_tryAgain);
    m_results->addWidget(m_state);

    auto* skeleton = new QScrollArea;
    skeleton->setFrameShape(QFrame::NoFrame);
    skeleton->setWidgetResizable(true);
    // Placeholders while the search runs: nothing there for the keyboard.
    skeleton->setFocusPolicy(Qt::NoFocus);
    auto* cards = new QWidget;
    auto* cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(16, 16, 16, 16);
    cardsLayout->addWidget(new ReviewsSkeleton(4));
    cardsLayout->addStretch(1);
    skeleton->setWidget(cards);
    m_placeholders = skeleton;
    m_results->addWidget(m_placeholders);

    // The sheet's own isAdded() supplies the marks, so the mark on a row, the direction of
    // toggle() and the meaning of Return rest on the same test.
    m_model = new AddAppsModel([this](const ITunesApp& app) { return isAdded(app); }, m_context.images, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("addAppsResults"));
    m_list->setAccessibleName(tr("Search results"));
    // Space on a row adds the app or takes it off again.
    KeyboardPlace::neverHandTo(*m_list);
    m_list->setModel(m_model);
    // An empty list, while a typed query waits for its search, shows nothing for the keyboard to stop on.
    takeTabOnlyWithRows(*m_list);
    auto* delegate = new AddAppsRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows can't be selected but still become current, and the current row is what Space and
    // Return act on.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Holds because the delegate's size hint is the same for every row; rows of varying height
    // would need this off.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // No editor opens, yet the delegate's editorEvent() still receives clicks and keys, which is
    // how the button and Space work.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSpacing(0);
    m_list->viewport()->setAutoFillBackground(false);
    // The flag is set after toggle(), so that a change of the current row during the call can't
    // leave it cleared.
    connect(delegate, &AddAppsRowDelegate::toggleRequested, this, [this](const QModelIndex& index) {
        toggle(m_model->record(index.row()));
        m_rowJustToggled = true;
    });
    // A click on a row makes it current before its button acts; an arrow key moves on from it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { m_rowJustToggled = false; });
    new RowKeys(*m_list, [this](const QModelIndex& index) { returnOnRow(index); });
    // This wrapper gives the list its margin and becomes its parent, which is why showSearch()
    // picks the page through the list's parentWidget().
    auto* inset = new QWidget;
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(12, 12, 12, 12);
    insetLayout->addWidget(m_list);
    m_results->addWidget(inset);
    layout.addWidget(m_results, 1);
}

void AddAppsSheet::buildFooter(QBoxLayout& layout)
{
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    m_footer = new QLabel;
    m_footer->setObjectName(QStringLiteral("sheetFooter"));
    m_footer->setFont(Theme::font(Theme::TextStyle::caption));
    SecondaryTextLevel::apply(*m_footer);
    m_done = new QPushButton(tr("Done"));
    makeDefaultButton(*m_done);
    // The sheet doesn't close itself; the caller's callback does, and without one Done has no
    // effect.
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_dismiss) {
            m_dismiss();
        }
    });
    footer->addWidget(m_footer);
    footer->addStretch(1);
    footer->addWidget(m_done);
    layout.addLayout(footer);
}

// The watchlist and My Apps each get a live query of their keys, owned by the sheet. A collection
// needs none: the library reports its changes, m_keys stays unset, and addedReads() turns to the
// library's reads instead.
void AddAppsSheet::followDestination()
{
    switch (m_destination.kind) {
    case AddDestination::Kind::collection:
        connect(&m_context.collections, &CollectionsLibrary::changed, this, &AddAppsSheet::showCounts);
        return;
    case AddDestination::Kind::watchlist:
        m_keys = new LiveQuery<Keys>(m_context.storeWorker, modelNames<WatchedApp>(), &keysOf<WatchedApp>, this);
        break;
    case AddDestination::Kind::myApps:
        m_keys = new LiveQuery<Keys>(m_context.storeWorker, modelNames<OwnedApp>(), &keysOf<OwnedApp>, this);
        break;
    }
    connect(m_keys, &LiveQueryBase::changed, this, &AddAppsSheet::showCounts);
}

void AddAppsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs for the first show alone, so a sheet hidden and shown again keeps its query, results
    // and focus as they were.
    if (!m_started) {
        m_started = true;
        m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
        m_search->start();
    }
}

const LiveQueryBase& AddAppsSheet::addedReads() const
{
    return m_keys ? *m_keys : m_context.collections.reads();
}

QString AddAppsSheet::subtitle() const
{
    // The marks keep what was read last; the count would say none were added.
    if (addedReads().failed()) {
        return tr("Couldn't read which apps are added: %1").arg(libraryReadReason(addedReads().lastError()));
    }
    const int count = addedCount();
    // A count of 1 gives "1 app already added"; 0 and 3 take the plural form.
    return (count == 1 ? tr("%1 app already added") : tr("%1 apps already added")).arg(count);
}

QString AddAppsSheet::footer() const
{
    if (addedReads().failed()) {
        // Left empty so that a failed read isn't followed by a count that looks certain; the
        // subtitle gives the reason.
        return {};
    }
    return tr("%1 added").arg(addedCount());
}

// What counts differs by destination. A collection counts its entries from all storefronts, the
// watchlist those of the application's current storefront, and My Apps all its keys. With the keys
// (1, us), (2, us) and (1, de) and the storefront us, the watchlist gives 2 and My Apps 3.
int AddAppsSheet::addedCount() const
{
    switch (m_destination.kind) {
    case AddDestination::Kind::collection: {
        const FiledCollection* filed = m_context.collections.find(m_destination.collection->id);
        // A collection the library doesn't find, such as one that has been deleted, counts as
        // empty.
        return filed ? static_cast<int>(filed->entries.size()) : 0;
    }
    case AddDestination::Kind::watchlist: {
        const std::string& country = m_context.appState.country();
        const Keys& keys = knownKeys();
        return static_cast<int>(
            std::count_if(keys.begin(), keys.end(), [&country](const auto& key) { return key.second == country; }));
    }
    case AddDestination::Kind::myApps:
        break;
    }
    return static_cast<int>(knownKeys().size());
}

// While the keys are not known (the subtitle tells why) no row is marked added, and the button adds,
// which never doubles an entry.
const AddAppsSheet::Keys& AddAppsSheet::knownKeys() const
{
    // Static, because a reference to it is returned and has to outlive the call. m_keys is set for
    // the watchlist and My Apps alone, so callers must deal with a collection before coming here.
    static const Keys none;
    const auto& keys = m_keys->rows();
    return keys ? *keys : none;
}

bool AddAppsSheet::isAdded(const ITunesApp& app) const
{
    // The storefront that answered the results, not the application's current one, as toggle()
    // files apps under the same one. The two can differ for a while after the storefront changes.
    const std::string& country = m_search->resultsStorefront().country;
    if (m_destination.kind == AddDestination::Kind::collection) {
        // The library may have no answer yet, and the row then reads as not added.
        return m_context.collections.contains(m_destination.collection->id, app.trackId, country).value_or(false);
    }
    const Keys& keys = knownKeys();
    // Both halves must match: an app watched in de alone stays unmarked among results from us.
    return std::find(keys.begin(), keys.end(), std::pair(app.trackId, country)) != keys.end();
}

void AddAppsSheet::toggle(const ITunesApp& app)
{
    // The app is filed in the storefront that answered it, whatever the window shows now, for the
    // platform it is sold for, as every row menu files it.
    const Platform platform = RecordRules::platformOf(app, m_search->resultsStorefront().platform);
    // A copy, since the writes below carry it to the store worker and a new search may replace the
    // results' storefront before they run.
    const std::string country = m_search->resultsStorefront().country;
    switch (m_destination.kind) {
    case AddDestination::Kind::collection: {
        const RecordId collection = m_destination.collection->id;
        if (isAdded(app)) {
            m_context.collections.remove(collection, app.trackId, country);
        } else {
            m_context.collections.add(collection, app, platform, country);
        }
        return;
    }
    case AddDestination::Kind::watchlist: {
        // What the row's button showed decides: "Add" adds, "Added" takes the app off.
        const bool watch = !isAdded(app);
        // The direction is settled here and travels with the write instead of being looked up when
        // it runs. Pressing "Add" twice before the keys are read again sends watch as true both
        // times, so the second press doesn't undo the first.
        m_context.storeWorker.write(WatchedKeys::changeDescription(app, watch),
                                    [app, platform, country, watch](ModelContext& store) {
                                        WatchedKeys::change(store, app, platform, country, watch);
                                    });
        return;
    }
    case AddDestination::Kind::myApps: {
        // Works as for the watchlist: true files the app, false takes it off.
        const bool own = !isAdded(app);
        m_context.storeWorker.write(OwnedKeys::changeDescription(app, own),
                                    [app, platform, country, own](ModelContext& store) {
                                        OwnedKeys::change(store, app, platform, country, own);
                                    });
        return;
    }
    }
}

// Return never takes back what the user just did and never removes: after the row's button or Space,
// and on a row already added, it is Done; on a row the keyboard came to it adds the app, as its button
// would.
void AddAppsSheet::returnOnRow(const QModelIndex& index)
{
    const ITunesApp& app = m_model->record(index.row());
    // The flag bridges the time until the destination reports back. A row added a moment ago may
    // still read as not added, and one just taken off does read so; without the flag, Return would
    // add either of them.
    if (m_rowJustToggled || isAdded(app)) {
        m_done->click();
        return;
    }
    toggle(app);
    // From here the next Return on this row presses Done, so two presses add the app and close the
    // sheet; moving to another row clears the flag.
    m_rowJustToggled = true;
}

bool AddAppsSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // searchAgain() does nothing for a short query, so that case is left out here; otherwise
        // Return would be swallowed without effect.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_search->errorMessage() && !m_search->isShortQuery()) {
            m_search->searchAgain();
            // Ends the key press here, before the line edit and Done can act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString AddAppsSheet::resultsStateTitle() const
{
    // The state view keeps its last title while another page is up, so the title counts only when
    // its page is the current one.
    return m_results->currentWidget() == m_state ? m_state->title() : QString();
}

bool AddAppsSheet::isShowingPlaceholders() const
{
    return m_results->currentWidget() == m_placeholders;
}

void AddAppsSheet::showSearch()
{
    const AddAppsSearch& search = *m_search;
    m_field->lineEdit()->setPlaceholderText(tr("Search %1 apps…").arg(PlatformPicker::optionText(search.platform())));
    m_picker->setPlatform(search.platform());
    m_progress->setVisible(search.isSearching());
    // The clear button makes way for the progress bar during a search, and an empty field has
    // nothing to clear.
    m_field->clearButton()->setVisible(!search.isSearching() && !search.query().empty());
    m_model->setRecords(search.results());

    // Hidden first, so that the failure branch alone brings it back.
    m_tryAgain->hide();
    // The order of the cases matters. A short query comes before everything, an error before
    // results, and the placeholders appear only when no earlier results can stay up. Typing "a"
    // shows the hint; "ab" shows the empty list during the pause, since nothing has been searched
    // yet, then the placeholders, then the apps or "No Results".
    if (search.isShortQuery()) {
        m_state->setSymbol(QStringLiteral("magnifyingglass"));
        m_state->setTitle(tr("Find apps to add"));
        m_state->setDescription(tr("Type at least two characters to search the App Store."));
        m_results->setCurrentWidget(m_state);
    } else if (search.errorMessage()) {
        m_state->setSymbol(QStringLiteral("wifi.exclamationmark"));
        m_state->setTitle(tr("Search Failed"));
        m_state->setDescription(QString::fromStdString(*search.errorMessage()));
        m_tryAgain->show();
        m_results->setCurrentWidget(m_state);
    } else if (search.results().empty() && search.isSearching()) {
        m_results->setCurrentWidget(m_placeholders);
    } else if (search.results().empty() && search.hasSearched()) {
        m_state->setSymbol(QStringLiteral("magnifyingglass"));
        // Quotes the query as typed, including spaces that the search itself trims.
        m_state->setTitle(tr("No Results for \u201C%1\u201D").arg(QString::fromStdString(search.query())));
        m_state->setDescription(tr("Check the spelling or try a new search."));
        m_results->setCurrentWidget(m_state);
    } else {
        // Reached with apps to show, which may still be an earlier query's while a new search
        // runs, or with none while the pause lasts.
        m_results->setCurrentWidget(m_list->parentWidget());
    }
}

// Labels and marks are renewed together, so the counts and the rows' buttons don't drift apart.
// After a failed read the subtitle turns into the error while the rows keep the marks last read.
void AddAppsSheet::showCounts()
{
    m_subtitle->setText(subtitle());
    m_footer->setText(footer());
    // The model works out marks when they are read, so without this call a row would keep its old
    // button until something else repainted it.
    m_model->refreshAdded();
}

} // namespace korvane
