/*
 * Shows the stored watchlist as a list of cards and lets the user open, configure, move and remove
 * its entries. Data flows one way: a live query reads the store, showWatched hands the rows to the
 * model and picks the page of the stack, and updateToolbar derives the subtitle and the buttons
 * from the model and the price monitor. User actions do not touch the model; they write through
 * the store's worker, and the cards change when the query reports new rows. A second query
 * supplies the My Apps keys for the owned marks.
 */
#include "views/watchlist/WatchlistPage.h"

#include "app/AppState.h"
#include "app/AppWindows.h"
#include "app/MyAppsActions.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "app/WatchlistMonitor.h"
#include "components/AddToCollectionMenu.h"
#include "components/ContentUnavailableView.h"
#include "components/IconTable.h"
#include "components/LibraryReadFailureView.h"
#include "components/PriceCheckFailureNote.h"
#include "components/RecordListLayout.h"
#include "components/RowKeys.h"
#include "components/SectionedListView.h"
#include "components/SheetPresenter.h"
#include "components/StoreFailureNote.h"
#include "components/StoreLoadingView.h"
#include "components/Theme.h"
#include "components/ToolTipText.h"
#include "models/NewestFirst.h"
#include "models/OwnedApp.h"
#include "platform/ModelContext.h"
#include "platform/RecordGone.h"
#include "platform/UrlPolicy.h"
#include "views/collections/AddAppsSheet.h"
#include "views/shell/PageNavigation.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/MoveStorefrontSheet.h"
#include "views/watchlist/WatchCardDelegate.h"
#include "views/watchlist/WatchlistModel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace korvane {

// Builds the widgets first, then the queries, then the connections, because the slots reach into
// nearly all of them. The closing showWatched gives the page a valid state before any query has
// reported.
WatchlistPage::WatchlistPage(const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_model(new WatchlistModel(context.images, this))
{
    setObjectName(QStringLiteral("watchlistPage"));
    setWindowTitle(title());

    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_subtitle);

    m_addApp = new QPushButton(iconForSymbol("plus"), tr("Add App"));
    m_addApp->setObjectName(QStringLiteral("addApp"));
    m_addApp->setToolTip(tr("Search the App Store and add apps to your watchlist"));
    connect(m_addApp, &QPushButton::clicked, this, &WatchlistPage::showAddApps);
    m_check = new QPushButton(iconForSymbol("arrow.clockwise"), tr("Check Prices Now"));
    m_check->setObjectName(QStringLiteral("checkPricesNow"));
    connect(m_check, &QPushButton::clicked, this, &WatchlistPage::checkPricesNow);
    m_progress = new QProgressBar;
    // A range from 0 to 0 makes the bar a busy indicator, as a price check reports no share done
    // here.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(60);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("Checking prices"));

    auto* bar = RecordListLayout::headerBar(titles);
    bar->addWidget(m_addApp);
    bar->addWidget(m_check);
    bar->addWidget(m_progress);

    m_empty = new ContentUnavailableView;
    m_empty->setSymbol(QStringLiteral("bell.slash"));
    m_empty->setTitle(tr("No Apps Watched"));
    m_empty->setDescription(tr("Search for apps to watch, or press Ctrl+D on any app in Top Charts or Search."));
    auto* addApps = new QPushButton(tr("Add Apps…"));
    connect(addApps, &QPushButton::clicked, this, &WatchlistPage::showAddApps);
    m_empty->addAction(addApps);
    // The presenter gets a function that makes the sheet, not a sheet. The Add App button, the
    // button on the empty page and outside callers all go through showAddApps to this one
    // presenter.
    m_addApps = new SheetPresenter(
        [this](std::function<void()> dismiss) {
            return new AddAppsSheet(m_context, AddDestination::watchlist(), std::move(dismiss));
        },
        *this);

    m_list = new SectionedListView(WatchlistModel::IsHeaderRole);
    m_list->setObjectName(QStringLiteral("watchlistList"));
    m_list->setModel(m_model);
    auto* cards = new WatchCardDelegate(m_list);
    m_list->setItemDelegate(cards);
    // An item view receives its mouse events on the viewport, so the filter sits there and not on
    // the list. It reads m_list, which is why it is installed only once that is set.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, &WatchlistPage::openRow);
    new RowKeys(*m_list, [this](const QModelIndex& index) { openRow(index); });
    // The position is in viewport coordinates, as indexAt expects, so it must also be mapped to
    // the screen through the viewport and not through the list.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        showRowMenu(m_list->indexAt(position), m_list->viewport()->mapToGlobal(position));
    });

    m_content = new QStackedWidget;
    m_loading = new StoreLoadingView;
    // The stack shows the page added first until another is chosen. showWatched chooses by widget
    // pointer, so pages can be added without renumbering.
    m_content->addWidget(m_loading);
    m_content->addWidget(m_empty);
    QWidget* inset = RecordListLayout::insetList(*m_list, tr("Watched apps"));
    RecordListLayout::keepRowsWhole(*m_list, [this, cards] { return cards->leastRowWidth(m_model); });
    m_content->addWidget(inset);

    // My Apps unread marks no card owned, and says so above them.
    auto* listed = new QWidget;
    auto* listedColumn = new QVBoxLayout(listed);
    listedColumn->setContentsMargins(0, 0, 0, 0);
    listedColumn->setSpacing(0);
    m_ownedFailure = new StoreFailureNote(listed);
    m_ownedFailure->setObjectName(QStringLiteral("ownedReadFailure"));
    m_ownedFailure->setContentsMargins(16, 0, 16, 8);
    listedColumn->addWidget(m_ownedFailure);
    listedColumn->addWidget(m_content, 1);
    // The failure of the last price check stands under the time of the last one that got answers.
    RecordListLayout::pageColumn(*this, bar, PriceCheckFailureNote::above(listed, m_context.monitor));

    // The query captures nothing of the page and works only on the store it is given; keep widgets
    // and members out of it.
    m_watched = new LiveQuery<std::vector<WatchedApp>>(
        m_context.storeWorker, modelNames<WatchedApp>(),
        [](ModelContext& store) {
            // Saved in the order added: one saved before another was added before it.
            std::vector<WatchedApp> shown;
            for (auto& read : newestFirst(
                     store.fetch<WatchedApp>({}), Date::now(), [](const WatchedApp&row) { return row.addedAt; },
                     [](const WatchedApp&a, const WatchedApp&b) { return a.id.value < b.id.value; })) {
                shown.push_back(std::move(read.item));
            }
            return shown;
        },
        this);
    m_readFailure = new LibraryReadFailureView(*m_watched, tr("Couldn't read the watchlist: %1"));
    m_content->addWidget(m_readFailure);
    m_owned = new OwnedKeys(m_context.storeWorker, this);
    LibraryReadFailureView::follow(*m_ownedFailure, m_owned->reads(),
                                   tr("Couldn't read My Apps: %1 Owned apps can't be marked."));
    connect(m_watched, &LiveQueryBase::changed, this, &WatchlistPage::showWatched);
    // The rows read after a failed write say what the store holds; the open sheet follows them.
    connect(&m_context.storeWorker, &StoreWorker::writeFailed, this, [this] { m_alertSheetStale = true; });
    connect(m_watched, &LiveQueryBase::changed, this, &WatchlistPage::showStoredInAlertSheet);
    connect(m_owned, &RecordKeys::changed, this, [this] {
        // The badge marks an app owned in any storefront; none while My Apps is not known.
        std::set<std::int64_t> ids;
        // Keys pair a track id with a country, and only the id counts here: an app owned in both
        // "us" and "gb" gives two keys but one id.
        for (const auto& key : m_owned->keys().value_or(RecordKeys::Keys{})) {
            ids.insert(key.first);
        }
        m_model->setOwnedTrackIds(ids);
    });
    auto& monitor = m_context.monitor;
    // The first signal switches the button and the busy bar as a check starts and ends; the second
    // brings the subtitle's time up to date.
    connect(&monitor, &WatchlistMonitor::isRefreshingChanged, this, &WatchlistPage::updateToolbar);
    connect(&monitor, &WatchlistMonitor::lastRefreshChanged, this, &WatchlistPage::updateToolbar);
    showWatched();
}

void WatchlistPage::showAddApps()
{
    m_addApps->present();
}

void WatchlistPage::checkPricesNow()
{
    // The monitor's own flag makes a second start while a check runs return at once.
    m_context.monitor.refresh();
}

QString WatchlistPage::subtitle() const
{
    // One reading of the clock serves both calls. lastChecks caps the stamps at this time and
    // summary measures from it, so a check cannot lie ahead of the time it is compared with.
    const Date now = Date::now();
    return WatchlistSections::summary(m_model->watched().size(), m_model->droppedCount(),
                                      WatchlistSections::lastChecks(m_model->watched(), now), now);
}

bool WatchlistPage::isShowingEmptyState() const
{
    return m_content->currentWidget() == m_empty;
}

// Runs at the end of construction and on each change of the query. The model is filled first,
// because both the choice of page and updateToolbar read the apps back from it; rows that are not
// there count as an empty list.
void WatchlistPage::showWatched()
{
    m_model->setWatched(m_watched->rows().value_or(std::vector<WatchedApp>{}));
    // The order of the tests matters. A failed or unfinished read also leaves the model empty, so
    // emptiness is tested last; otherwise the page would claim that no apps are watched. The last
    // case names the list's parent because the stack holds the inset around the list, which works
    // only while the list is a direct child of that inset.
    m_content->setCurrentWidget(m_watched->failed()          ? m_readFailure
                                : !m_watched->isLoaded()     ? m_loading
                                : m_model->watched().empty() ? static_cast<QWidget*>(m_empty)
                                                             : m_list->parentWidget());
    updateToolbar();
}

void WatchlistPage::updateToolbar()
{
    const bool refreshing = m_context.monitor.isRefreshing();
    // The button needs both an idle monitor and at least one app to check.
    m_check->setEnabled(!refreshing && !m_model->watched().empty());
    m_progress->setVisible(refreshing);
    // No count before the first read nor after a failed one: "0 apps" would say the stored ones are gone.
    m_subtitle->setText(m_watched->isLoaded() && !m_watched->failed() ? subtitle() : QString());
}

// Serves mouse clicks and the row keys alike. Either can land on a section header, which has no
// app to open.
void WatchlistPage::openRow(const QModelIndex& index)
{
    if (!index.isValid() || index.data(WatchlistModel::IsHeaderRole).toBool()) {
        return;
    }
    // This refers to a record inside the model, so it is used only to build the AppRef, which is
    // complete before any navigation starts.
    const WatchedApp& app = m_model->record(index.row()).app;
    openFromPage(*this, m_context.appState, AppRef{app.trackId, app.country, app.platform(), app.name});
}

void WatchlistPage::showRowMenu(const QModelIndex& index, const QPoint& globalPosition)
{
    if (!index.isValid() || index.data(WatchlistModel::IsHeaderRole).toBool()) {
        return;
    }
    // popup returns at once, so the menu outlives this call and has to delete itself on closing.
    // The record it was built from may be replaced meanwhile, which is why makeRowMenu's actions
    // hold copies.
    QMenu* menu = makeRowMenu(m_model->record(index.row()).app, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

// Labels, enabled states and the copied app are fixed when the menu is built, so make a new menu
// for each showing. The menu belongs to the given parent, but its actions run in the context of
// this page.
QMenu* WatchlistPage::makeRowMenu(const WatchedApp& app, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The sheet edits a copy of the app and hands back a change, which amend applies to the stored
    // entry. m_alertSheet is a QPointer, so it clears itself when the closed sheet is deleted, and
    // showStoredInAlertSheet can test it at any time.
    menu->addAction(tr("Configure Alerts…"), this, [this, app] {
        auto* sheet = new AlertSettingsSheet(
            app, [this, app](AlertSettingsSheet::Change change) { amend(app, std::move(change)); }, m_context.images,
            this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_alertSheet = sheet;
        SheetPresenter::open(*sheet);
    });
    menu->addAction(tr("Move to Storefront…"), this, [this, app] {
        auto* sheet = new MoveStorefrontSheet(app, m_context, this);
        sheet->setDeleteWhenClosed();
        SheetPresenter::open(*sheet);
    });
    menu->addSeparator();
    const AppRef ref{app.trackId, app.country, app.platform(), app.name};
    for (const auto& [title, placement] : {std::pair{tr("Open in New Window"), AppWindows::Placement::newWindow},
                                           std::pair{tr("Open in New Tab"), AppWindows::Placement::newTab}}) {
        QAction* open = menu->addAction(title, this, [ref, placement] { AppWindows::open(ref, placement); });
        open->setEnabled(AppWindows::canOpen());
    }
    menu->addSeparator();
    AppState& state = m_context.appState;
    // Compare, collections and My Apps all take the app in this form, together with the platform
    // and the storefront of the watched entry.
    const ITunesApp record = app.asITunesApp();
    const bool comparing = state.isComparing(record, app.country);
    menu->addAction(comparing ? tr("Remove from Compare") : tr("Add to Compare"), this,
                    [&state, record, app] { state.toggleCompare(record, app.platform(), app.country); });
    AddToCollectionMenu::addSubmenu(*menu, record, app.platform(), app.country, m_context.collections, state);
    // No value means that My Apps is not known yet. The label then falls back to "Add to My Apps",
    // and the entry is disabled below.
    const std::optional<bool> known = m_owned->contains(app.trackId, app.country);
    const bool owned = known.value_or(false);
    QAction* ownedEntry =
        menu->addAction(owned ? tr("Remove from My Apps") : tr("Add to My Apps"), this,
                        [this, record, app, owned] { m_owned->setOwned(record, app.platform(), app.country, !owned); });
    // Until My Apps is read, the entry would guess; a read that failed says why.
    ownedEntry->setEnabled(known.has_value());
    if (const QString failure = m_owned->reads().failureText(tr("Couldn't read My Apps: %1")); !failure.isEmpty()) {
        ownedEntry->setToolTip(toolTipText(failure));
        // QMenu shows no tooltips of its actions unless told to.
        menu->setToolTipsVisible(true);
    }
    menu->addSeparator();
    const std::optional<std::string> link = app.trackViewUrl;
    // Strict parsing rejects a malformed link, where the default mode would try to repair it.
    const QUrl url = link ? QUrl(QString::fromStdString(*link), QUrl::StrictMode) : QUrl();
    // A link from the store opens only when it is https.
    if (url.isValid() && link && UrlPolicy::isHttps(*link)) {
        // An unsuitable link leaves this entry out, while copying stays possible for any link.
        // With an http link, the menu lacks "View in App Store" but still offers the copy.
        menu->addAction(iconForSymbol("arrow.up.forward.app"), tr("View in App Store"), this,
                        [url] { QDesktopServices::openUrl(url); });
    }
    QAction* copy = menu->addAction(tr("Copy App Store Link"), this, [link] {
        if (link) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(*link));
        }
    });
    copy->setEnabled(link.has_value());
    menu->addSeparator();
    menu->addAction(tr("Remove from Watchlist"), this, [this, app] { removeEntry(app); });
    return menu;
}

// Ends without a full stop, because amend passes it on as an error reason; showStoredInAlertSheet
// adds the stop where it stands as a sentence.
QString WatchlistPage::goneText(const WatchedApp& app)
{
    return tr("\u201C%1\u201D is no longer on your watchlist").arg(ShownText::lineFrom(app.name));
}

// Hands the worker only values: the entry's id, the change and the finished message. The change is
// applied to the entry as stored at that moment, so other fields that were updated since the sheet
// opened are not overwritten by the sheet's older copy.
void WatchlistPage::amend(const WatchedApp& app, std::function<void(WatchedApp&)> change)
{
    // The entry the sheet opened on may have been taken off, or replaced by a new one: told, not dropped.
    m_context.storeWorker.write(
        tr("Change the alerts of \u201C%1\u201D").arg(ShownText::lineFrom(app.name)),
        [entry = app.id, change = std::move(change), gone = goneText(app).toStdString()](ModelContext& store) {
            // A false result means that no entry with this id was left to change; the exception
            // turns that into a failed write.
            if (!store.amend<WatchedApp>(entry, change)) {
                throw RecordGone(gone);
            }
        });
}

void WatchlistPage::removeEntry(const WatchedApp& app)
{
    // The app in its storefront, as the row showed it: an entry that replaced the row's goes too.
    m_context.storeWorker.write(tr("Remove \u201C%1\u201D from the watchlist").arg(ShownText::lineFrom(app.name)),
                                [trackId = app.trackId, country = app.country](ModelContext& store) {
                                    WatchlistActions::remove(store, trackId, country);
                                });
}

// Runs after each change of the query but acts only with a sheet open and rows at hand. Missing
// rows mean an unread or failed watchlist, which is no proof that the entry is gone, so the sheet
// is left as it is.
void WatchlistPage::showStoredInAlertSheet()
{
    const auto& rows = m_watched->rows();
    if (!m_alertSheet || !rows) {
        return;
    }
    // The match is by entry id, not by app: an app removed and added again has a new entry, and
    // the sheet reports the old one gone.
    const auto stored = std::find_if(rows->begin(), rows->end(),
                                     [this](const WatchedApp& row) { return row.id == m_alertSheet->app().id; });
    if (stored == rows->end()) {
        m_alertSheet->showGone(goneText(m_alertSheet->app()) + QLatin1Char('.'));
        return;
    }
    // Only a failed write sets the flag, so ordinary reads leave the sheet's settings alone.
    // exchange clears it in the same step, and the stored values are shown once per failure.
    if (std::exchange(m_alertSheetStale, false)) {
        m_alertSheet->showStored(*stored);
    }
}

// The menu button of a card is painted by the delegate and is no widget, so a click on it is found
// by comparing the release position with the button's rectangle.
bool WatchlistPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton &&
            WatchCardDelegate::menuButtonRect(m_list->visualRect(index)).contains(mouse->position().toPoint())) {
            showRowMenu(index, m_list->viewport()->mapToGlobal(mouse->position().toPoint()));
            // Swallowing the release keeps the list from emitting clicked, which would open the
            // app behind the menu. Other releases go on to the list.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

} // namespace korvane
