/*
 * Shows apps as grid, list or showcase through one QListView and one model, swapping the delegate
 * with the layout. setApps fills the model and derives a key: a new key resets the showcase states
 * and the screenshot prefetch, an equal one only refreshes rows. applyLayout sets flow, margins
 * and icon size, and updateItemGeometry refits the item width when the viewport resizes. Viewport
 * events pass through eventFilter, which feeds the hover animation and keeps presses on the
 * purchase dot from the list. Purchases the popover reads are kept by app and country and applied
 * again to later records.
 */
#include "components/AppResultsView.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "app/LiveQuery.h"
#include "app/PageContext.h"
#include "app/ScreenshotPrefetcher.h"
#include "app/SharedClients.h"
#include "components/AppCardDelegate.h"
#include "components/AppContextMenu.h"
#include "components/AppListRowDelegate.h"
#include "components/AppShowcaseDelegate.h"
#include "components/LibraryReadFailureView.h"
#include "components/ListTabStop.h"
#include "components/PurchaseDetailsPopover.h"
#include "components/RowChanges.h"
#include "components/RowKeys.h"
#include "components/StoreFailureNote.h"
#include "models/MonetizationModel.h"
#include "models/OwnedApp.h"
#include "platform/SettingsKeys.h"

#include <QContextMenuEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringBuilder>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <utility>

namespace korvane {

namespace {

// Sets the record's purchase flags to what the verdict of its purchase list says, the popover's
// verdict: the flags then give that verdict too. An empty list, which a failed read gives as well,
// leaves the record as it is.
void takeVerdictOfPurchases(ITunesApp& app, const std::vector<InAppPurchase>& purchases)
{
    if (purchases.empty()) {
        return;
    }
    // A missing price counts as free for the verdict.
    const bool isFree = !app.price || *app.price == 0;
    const MonetizationModel verdict = monetizationModel(purchases, isFree, app.trackName);
    app.hasInAppPurchases = true;
    // A verdict of subscriptionOrOneTime sets both flags, subscriptionOnly sets this one and
    // clears the next, and a verdict not named here clears both, whatever the record said before.
    app.hasSubscription =
        verdict == MonetizationModel::subscriptionOrOneTime || verdict == MonetizationModel::subscriptionOnly;
    app.hasUnlockPurchase =
        verdict == MonetizationModel::subscriptionOrOneTime || verdict == MonetizationModel::oneTimeOnly;
}

} // namespace

namespace {

// The list with its viewport margins reachable: they are the padding around the items.
class PaddedListView : public QListView
{
public:
    using QListView::initViewItemOption;
    using QListView::QListView;
    using QListView::setViewportMargins;
    using QListView::viewportMargins;
};

struct LayoutMetrics
{
    // 0 means a single column as wide as the room.
    int minColumn;
    int maxColumn; ///< 0: no upper bound
    // Keep it even: applyLayout halves it in whole numbers and leaves half on each side of an
    // item.
    int gap;
    int padX;
    int padY;
};

LayoutMetrics metrics(ResultsLayout layout)
{
    switch (layout) {
    case ResultsLayout::grid:
        return {210, 280, 14, 16, 16};
    case ResultsLayout::list:
        return {0, 0, 2, 16, 8};
    case ResultsLayout::showcase:
        return {380, 0, 16, 16, 16};
    }
    // Reached only by a value outside the enum; the zeros then lay out one full-width column
    // without gaps.
    return {0, 0, 0, 0, 0};
}

// The list lays half the gap around every item and starts a new row where the next item would reach
// the end of its room: as many columns as fit at the least width, each as wide as the room allows,
// up to the most.
int columnWidth(const LayoutMetrics& layout, int layoutWidth)
{
    // One point is held back because an item that reaches the very end of the room would already
    // wrap.
    const int room = layoutWidth - 1;
    if (layout.minColumn == 0) {
        return std::max(1, room - layout.gap);
    }
    // In the grid a layout width of 1000 gives 999 / (210 + 14) = 4 columns of 999 / 4 - 14 = 235
    // points. A width of 400 gives one column of 385, which the upper bound cuts to 280.
    const int columns = std::max(1, room / (layout.minColumn + layout.gap));
    int width = room / columns - layout.gap;
    if (layout.maxColumn > 0) {
        width = std::min(width, layout.maxColumn);
    }
    // Below the least width the item keeps that width and overflows the room: at 200 points the
    // grid still answers 210.
    return std::max(layout.minColumn, width);
}

} // namespace

// The loader must be set, as it is dereferenced while the members are built. The defaults and the
// prefetcher may be null; both are checked before use.
AppResultsView::AppResultsView(AppState& appState, Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_dependencies(std::move(dependencies))
    , m_loader(*m_dependencies.loader)
    , m_model(m_loader)
    , m_showcaseStates(appState, m_dependencies.readPage, m_loader)
    , m_list(new PaddedListView(this))
    , m_ownedFailure(new StoreFailureNote(this))
    , m_cardDelegate(new AppCardDelegate(this))
    , m_rowDelegate(new AppListRowDelegate(this))
    , m_showcaseDelegate(new AppShowcaseDelegate(m_showcaseStates, m_loader, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ownedFailure->setObjectName(QStringLiteral("ownedReadFailure"));
    m_ownedFailure->setContentsMargins(16, 8, 16, 0);
    layout->addWidget(m_ownedFailure);
    layout->addWidget(m_list, 1);
    // The items copy their icons and faces from the pixmap cache: room for a few hundred of them.
    QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 64 * 1024));

    m_list->setModel(&m_model);
    takeTabOnlyWithRows(*m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list then takes one item's size for all of them, so a delegate must give the rows of a
    // layout the same size.
    m_list->setUniformItemSizes(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    // Hover events reach the viewport while no button is down; followPointer gets them through the
    // event filter.
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sits on the viewport because an item view receives its mouse events there, not on
    // the list itself.
    m_list->viewport()->installEventFilter(this);
    m_list->setAccessibleName(tr("Apps"));
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);

    // A click opens the app as a link does; Enter opens the current one, and the menu keys its menu.
    connect(m_list, &QListView::clicked, this, &AppResultsView::activate);
    new RowKeys(*m_list, [this](const QModelIndex& index) { activate(index); });
    connect(m_list, &QListView::customContextMenuRequested, this, &AppResultsView::showContextMenu);
    connect(m_showcaseDelegate, &AppItemDelegate::itemPainted, this, &AppResultsView::itemCameIntoView);
    // Progress is looked up by track id, not row, so it stays with its app when rows move.
    const auto hoverProgress = [this](std::int64_t trackId) {
        return m_hover.progress(trackId);
    };
    m_cardDelegate->setHoverProgress(hoverProgress);
    m_showcaseDelegate->setHoverProgress(hoverProgress);
    connect(&m_hover, &HoverAnimation::changed, this, [this](qint64 trackId) {
        // The animation can outlast the app's row; a track id no longer in the model repaints
        // nothing.
        if (const auto row = m_model.rowOf(trackId)) {
            m_list->update(m_model.index(*row));
        }
    });
    connect(&m_showcaseStates, &ShowcaseRowStates::rowChanged, this, [this](qint64 trackId) {
        if (const auto row = m_model.rowOf(trackId)) {
            m_list->update(m_model.index(*row));
        }
    });
    connect(&m_appState, &AppState::platformChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_appState, &AppState::countryChanged, m_list->viewport(), qOverload<>(&QWidget::update));

    if (m_dependencies.defaults) {
        AppDefaults* defaults = m_dependencies.defaults;
        const auto readSettings = [this, defaults] {
            const auto settings = NewAppBadge::Settings::read(defaults->defaults());
            // The casts give the braced list a single element type; without them the three
            // delegate classes have none in common.
            for (AppItemDelegate* delegate :
                 {static_cast<AppItemDelegate*>(m_cardDelegate), static_cast<AppItemDelegate*>(m_rowDelegate),
                  static_cast<AppItemDelegate*>(m_showcaseDelegate)}) {
                delegate->setNewBadgeSettings(settings);
            }
            m_list->viewport()->update();
        };
        // Read once up front, since the connection below reports only later changes.
        readSettings();
        connect(defaults, &AppDefaults::changed, this, [readSettings](const QString& key) {
            // Other settings change too, and they need neither a new reading nor a repaint here.
            if (key == QLatin1String(SettingsKeys::showNewBadge.key) ||
                key == QLatin1String(SettingsKeys::newAppMonths.key)) {
                readSettings();
            }
        });
    }
    // Queued: the rows' widths are measured again once every part has heard of the change.
    onRowChanges(
        m_model, this, [this] { updateGeometry(); }, Qt::QueuedConnection);
    // Comes last because it needs the list's model and the delegates in place.
    applyLayout();
}

AppResultsView::~AppResultsView() = default;

// Keeps pointers and a reference to the context's services, so these must outlive the view that is
// built from the result.
AppResultsView::Dependencies AppResultsView::dependencies(const PageContext& context)
{
    Dependencies result;
    result.loader = &context.images;
    result.prefetcher = &context.prefetcher;
    StoreScraper& scraper = context.clients.scraper;
    // The page is read in full, but only its screenshots are passed on.
    result.readPage = [&scraper](std::int64_t trackId, const std::string& country, const CancelToken& cancel) {
        return scraper.productPage(trackId, country, cancel).screenshots;
    };
    result.defaults = &context.appState.defaults();
    result.menuActions.collections = &context.collections;
    result.purchaseDetails = PurchaseDetailsContext::from(context);
    return result;
}

// Built from the grid's own metrics, so a change there reaches the users of these columns as well.
AdaptiveColumns AppResultsView::gridColumns()
{
    const LayoutMetrics grid = metrics(ResultsLayout::grid);
    return AdaptiveColumns{static_cast<double>(grid.minColumn), static_cast<double>(grid.gap)};
}

LiveQuery<std::unordered_set<std::int64_t>>* AppResultsView::ownedIdsQuery(StoreWorker& worker, QObject* parent)
{
    using OwnedIds = std::unordered_set<std::int64_t>;
    // The query is tied to the OwnedApp model, and its function boils the records down to a set of
    // track ids, in which repeated ids fall together.
    return new LiveQuery<OwnedIds>(
        worker, modelNames<OwnedApp>(),
        [](ModelContext& context) {
            OwnedIds ids;
            for (const OwnedApp& owned : context.fetch<OwnedApp>()) {
                ids.insert(owned.trackId);
            }
            return ids;
        },
        parent);
}

QString AppResultsView::ownedReadFailureText()
{
    // The %1 is left open here; the text goes with it to LibraryReadFailureView.
    return tr("Couldn't read My Apps: %1 Owned apps can't be marked or left out.");
}

LiveQuery<std::unordered_set<std::int64_t>>* AppResultsView::followOwnedApps(StoreWorker& worker)
{
    auto* query = ownedIdsQuery(worker, this);
    // Unread owned apps mark none, and the note says why.
    connect(query, &LiveQueryBase::changed, this, [this, query] {
        // Keeps "not read" apart from "read and empty": both give an empty set below, but only the
        // first makes the context menu's fallback answer unknown.
        m_ownedKnown = query->rows().has_value();
        setOwnedIds(query->rows().value_or(std::unordered_set<std::int64_t>{}));
    });
    LibraryReadFailureView::follow(*m_ownedFailure, *query, ownedReadFailureText());
    // The context menu's watchlist and My Apps entries, unless the page gave its own.
    AppMenuActions& actions = m_dependencies.menuActions;
    // The reference matters: the entries filled in below are written into the view's dependencies,
    // where fillContextMenu finds them.
    const AppMenuActions store = AppContextMenu::storeActions(worker, *this, actions.collections);
    // The setter decides for its whole group. State, setter and reason are replaced together, so a
    // menu entry never shows one source's state and writes to another.
    if (!actions.setWatched) {
        actions.isWatched = store.isWatched;
        actions.setWatched = store.setWatched;
        actions.whyWatchedUnknown = store.whyWatchedUnknown;
    }
    if (!actions.setOwned) {
        actions.isOwned = store.isOwned;
        actions.setOwned = store.setOwned;
        actions.whyOwnedUnknown = store.whyOwnedUnknown;
    }
    return query;
}

AppItemDelegate* AppResultsView::currentDelegate() const
{
    switch (m_layout) {
    case ResultsLayout::grid:
        return m_cardDelegate;
    case ResultsLayout::list:
        return m_rowDelegate;
    case ResultsLayout::showcase:
        return m_showcaseDelegate;
    }
    return m_cardDelegate;
}

// Count, first id and last id: the ids 5, 9, 7 give "3-5-7" and an empty list gives "0-0-0". A
// change in the middle alone keeps the key, and setApps then keeps the showcase states and the
// prefetch target.
QString AppResultsView::listKey(const std::vector<ITunesApp>& apps)
{
    const std::int64_t first = apps.empty() ? 0 : apps.front().trackId;
    const std::int64_t last = apps.empty() ? 0 : apps.back().trackId;
    return QString::number(apps.size()) % QLatin1Char('-') % QString::number(first) % QLatin1Char('-') %
           QString::number(last);
}

// Names a prefetch by list, layout and target, so raising the target alone already makes a new
// key.
QString AppResultsView::taskKey() const
{
    return m_listKey % QLatin1Char('|') % QString::fromUtf8(rawValue(m_layout)) % QLatin1Char('|') %
           QString::number(m_prefetchTarget);
}

// Stays at least 10 items ahead of the position, in steps of 8. With a target of 16, position 6
// changes nothing, as 16 is not below 16; position 7 gives 17 / 8 * 8 + 8 = 24. The target never
// falls, so scrolling back starts nothing.
int AppResultsView::nextPrefetchTarget(int current, int position)
{
    if (current < position + 10) {
        return (position + 10) / 8 * 8 + 8;
    }
    return current;
}

void AppResultsView::setApps(std::vector<ITunesApp> apps, RecordStorefront storefront)
{
    // Set before the model is filled, because withReadPurchases looks purchases up by this
    // storefront's country.
    m_storefront = std::move(storefront);
    // Taken before the apps are moved away.
    const QString key = listKey(apps);
    m_model.setApps(withReadPurchases(std::move(apps)));
    if (key != m_listKey) {
        m_listKey = key;
        m_prefetchTarget = kInitialPrefetchTarget;
        m_showcaseStates.clear();
        // Runs after the model, key and target are updated, as it reads all three.
        restartPrefetch();
    }
}

void AppResultsView::setResultsLayout(ResultsLayout layout)
{
    if (layout == m_layout) {
        return;
    }
    m_layout = layout;
    applyLayout();
    // Also ends the running prefetch when the new layout is not the showcase.
    restartPrefetch();
}

void AppResultsView::setShowsRank(bool shows)
{
    m_model.setShowsRank(shows);
}

void AppResultsView::setMovement(std::unordered_map<std::int64_t, RankChange> movement)
{
    m_model.setMovement(std::move(movement));
}

void AppResultsView::setOwnedIds(std::unordered_set<std::int64_t> ids)
{
    m_model.setOwnedIds(std::move(ids));
}

void AppResultsView::applyLayout()
{
    const LayoutMetrics layout = metrics(m_layout);
    AppItemDelegate* delegate = currentDelegate();
    m_list->setItemDelegate(delegate);
    // The list layout is one unwrapped column; the other two fill rows from left to right and
    // wrap.
    const bool wraps = m_layout != ResultsLayout::list;
    m_list->setFlow(wraps ? QListView::LeftToRight : QListView::TopToBottom);
    m_list->setWrapping(wraps);
    // The list puts the spacing around each item, so two neighbours' halves add up to the gap.
    m_list->setSpacing(layout.gap / 2);
    // The outer items already bring half a gap of their own, so the margin supplies the rest: in
    // the grid 16 - 14 / 2 = 9, and 9 + 7 is the full padding of 16.
    const int marginX = std::max(0, layout.padX - layout.gap / 2);
    const int marginY = std::max(0, layout.padY - layout.gap / 2);
    static_cast<PaddedListView*>(m_list)->setViewportMargins(marginX, marginY, marginX, marginY);
    // The delegates draw icons at different sizes; the model must know the new one before it is
    // asked for icons again.
    m_model.setArtworkSize(delegate->artworkSize(), devicePixelRatioF());
    // Each delegate holds its own item width, and the one just chosen may have been sized for an
    // older viewport.
    updateItemGeometry();
    updateGeometry();
}

// The width that lays one item out at its least width inside the list's margins, beside the room of a
// vertical scroll bar (see layoutWidth).
int AppResultsView::leastWidth() const
{
    const LayoutMetrics layout = metrics(m_layout);
    // The list's metrics carry no least column, so its rows are measured instead.
    const int item = m_layout == ResultsLayout::list ? m_rowDelegate->leastRowWidth(&m_model) : layout.minColumn;
    const QMargins margins = static_cast<const PaddedListView*>(m_list)->viewportMargins();
    const int bar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list->verticalScrollBar());
    // The 1 gives back the point that columnWidth holds back. For the grid this is 210 + 14 + 1 +
    // 9 + 9 = 243 points plus the bar: less bar and margins, the room is 224, exactly one column.
    return item + layout.gap + 1 + bar + margins.left() + margins.right();
}

QSize AppResultsView::minimumSizeHint() const
{
    // The height of 0 leaves the inherited minimum height as it is.
    return QWidget::minimumSizeHint().expandedTo(QSize(leastWidth(), 0));
}

// A wrapping list lays its items out in its viewport's largest width less the room of a vertical
// scroll bar, whether one shows or not, so that the bar's coming does not move them.
int AppResultsView::layoutWidth() const
{
    const QStyle* style = m_list->style();
    const QScrollBar* bar = m_list->verticalScrollBar();
    int width = m_list->maximumViewportSize().width();
    // A bar that overlaps the contents takes no room, so nothing is subtracted for it. The
    // unwrapped list gives up the room only while the bar shows.
    if (m_list->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && (m_list->isWrapping() || bar->isVisible()) &&
        style->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar) == 0) {
        width -= style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
        // Styles that frame only the contents put the frame between viewport and bar, which costs
        // its width on both sides.
        if (style->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, m_list)) {
            QStyleOption option;
            option.initFrom(m_list);
            width -= 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_list);
        }
    }
    return width;
}

void AppResultsView::updateItemGeometry()
{
    const int width = columnWidth(metrics(m_layout), layoutWidth());
    AppItemDelegate* delegate = currentDelegate();
    // A new layout can show or hide the scroll bar and so resize the viewport, which leads back
    // here through eventFilter. An unchanged width ends that round and spares needless layouts.
    if (delegate->itemWidth() != width) {
        delegate->setItemWidth(width);
        m_list->doItemsLayout();
    }
}

bool AppResultsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        updateItemGeometry();
    }
    if (watched == m_list->viewport()) {
        // Runs before the switch, so the hover look also follows events that are swallowed below.
        followPointer(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A double click delivers its second press as its own event type. It is checked as
            // well, or a quick second press on the dot would reach the list.
            m_dotPressed = pressPurchaseDot(static_cast<QMouseEvent*>(event));
            if (m_dotPressed) {
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // The release belonging to a press on the dot is swallowed too, so the list sees
            // neither half of the click and does not open the app. The exchange clears the flag
            // for the next press.
            if (std::exchange(m_dotPressed, false)) {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The card and the showcase row ease into and out of their hover look; the list row changes at once.
void AppResultsView::followPointer(QEvent* event)
{
    m_hover.followPointer(*event, [this](const QPoint& position) -> std::optional<std::int64_t> {
        const QModelIndex index = m_list->indexAt(position);
        // Between items there is no index, and the animation is told that the pointer is on no
        // app.
        return index.isValid() ? std::optional<std::int64_t>(m_model.record(index.row()).trackId) : std::nullopt;
    });
}

QStyleOptionViewItem AppResultsView::itemOption(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    static_cast<PaddedListView*>(m_list)->initViewItemOption(&option);
    // Given in viewport coordinates, the same as the mouse positions that markAt compares with the
    // marks.
    option.rect = m_list->visualRect(index);
    return option;
}

std::vector<ItemMarkArea> AppResultsView::markAreas(int row) const
{
    const QModelIndex index = m_model.index(row);
    return currentDelegate()->markAreas(itemOption(index), index);
}

PurchaseDetailsPopover* AppResultsView::purchasePopover() const
{
    return m_purchasePopover;
}

// Answers whether the press belongs to the dot and must not reach the list. A double click on the
// dot answers true as well but opens nothing, since its first press already did.
bool AppResultsView::pressPurchaseDot(QMouseEvent* event)
{
    const QModelIndex index = m_list->indexAt(event->position().toPoint());
    // While the details context is incomplete no popover can be opened, and a press on the dot
    // counts as one on the row.
    if (event->button() != Qt::LeftButton || !index.isValid() || !m_dependencies.purchaseDetails.isComplete()) {
        return false;
    }
    const auto mark = currentDelegate()->markAt(itemOption(index), index, event->position());
    if (!mark || mark->mark != ItemMarkArea::Mark::purchaseDot) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const ITunesApp& app = m_model.record(index.row());
        if (m_purchasePopover) {
            m_purchasePopover->close();
        }
        // The row's record was answered in the list's storefront, whatever the window shows now.
        PurchaseDetailsContext details = m_dependencies.purchaseDetails;
        details.answeredIn = m_storefront;
        m_purchasePopover = new PurchaseDetailsPopover(app, monetizationModel(app), {}, std::move(details), m_list);
        // The track id is copied because the answer may arrive after the row's record has been
        // replaced.
        connect(m_purchasePopover, &PurchaseDetailsPopover::purchasesRead, this,
                [this, trackId = app.trackId](const std::vector<InAppPurchase>& purchases, const std::string& country) {
                    // Stored under the country the answer came from. If that is not the list's
                    // country, the records stay unchanged for now, and the entry serves when that
                    // storefront is shown again.
                    m_readPurchases[{trackId, country}] = purchases;
                    // Goes to the model directly, past this class's setApps, so the list key, the
                    // showcase states and the prefetch carry on untouched.
                    m_model.setApps(withReadPurchases(m_model.records()));
                });
        // It hangs below the whole price tag, which the dot sits on the corner of.
        const QRectF control = mark->control.isEmpty() ? mark->rect : mark->control.united(mark->rect);
        m_purchasePopover->popUp(m_list->viewport(), control.toAlignedRect());
    }
    return true;
}

// Applied on each setApps as well as after a reading: fresh records bring their own flags, which
// would otherwise undo the verdict the popover showed.
std::vector<ITunesApp> AppResultsView::withReadPurchases(std::vector<ITunesApp> apps) const
{
    const std::string& country = m_storefront.country;
    for (ITunesApp& app : apps) {
        if (const auto read = m_readPurchases.find({app.trackId, country}); read != m_readPurchases.end()) {
            takeVerdictOfPurchases(app, read->second);
        }
    }
    return apps;
}

void AppResultsView::itemCameIntoView(int row)
{
    if (m_layout != ResultsLayout::showcase) {
        return;
    }
    const int next = nextPrefetchTarget(m_prefetchTarget, row);
    // Painting reports rows again and again; only a raised target restarts the prefetch.
    if (next != m_prefetchTarget) {
        m_prefetchTarget = next;
        restartPrefetch();
    }
}

void AppResultsView::restartPrefetch()
{
    if (m_layout != ResultsLayout::showcase || !m_dependencies.prefetcher) {
        m_prefetch.cancel();
        return;
    }
    // The task holds its own copies of the records, storefront and target, so later changes to the
    // view do not reach into a running prefetch. Its result is not used: the callback is empty.
    const bool started = m_prefetch.run(
        taskKey(),
        [prefetcher = m_dependencies.prefetcher, apps = m_model.records(), platform = m_storefront.platform,
         country = m_storefront.country, target = m_prefetchTarget](const CancelToken& cancel) -> QCoro::Task<bool> {
            co_await prefetcher->prefetch(apps, platform, country, target, cancel);
            co_return true;
        },
        [](bool) {});
    // Counts only runs that really began, not calls of this method.
    if (started) {
        ++m_prefetchRuns;
    }
}

void AppResultsView::activate(const QModelIndex& index)
{
    if (index.isValid()) {
        emit appActivated(m_model.record(index.row()));
    }
}

void AppResultsView::fillContextMenu(QMenu& menu, int row)
{
    // A copy, so the fallback below serves this one menu and is not kept in the dependencies.
    AppMenuActions actions = m_dependencies.menuActions;
    if (!actions.isOwned) {
        actions.isOwned = [this](const ITunesApp& app, const std::string&) -> std::optional<bool> {
            if (!m_ownedKnown) {
                // Unknown is not the same as not owned: without a successful reading the menu is
                // given no answer.
                return std::nullopt;
            }
            return m_model.ownedIds().contains(app.trackId);
        };
    }
    // The list's storefront goes along, as the record was answered there and the window may since
    // show another.
    AppContextMenu::addItems(menu, m_model.record(row), m_appState, actions, m_storefront);
}

void AppResultsView::showContextMenu(const QPoint& position)
{
    AppContextMenu::execForRow(*m_list, position, [this](QMenu& menu, int row) { fillContextMenu(menu, row); });
}

} // namespace korvane
