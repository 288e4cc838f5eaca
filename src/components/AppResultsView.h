#pragma once

#include "app/KeyedTask.h"
#include "app/LiveQuery.h"
#include "components/AppContextMenu.h"
#include "components/AppListModel.h"
#include "components/HoverAnimation.h"
#include "components/ItemMarkArea.h"
#include "components/PurchaseDetailsContext.h"
#include "components/ResultsSkeleton.h"
#include "components/ShowcaseRowStates.h"
#include "models/RecordStorefront.h"
#include "models/ResultsLayout.h"

#include <QListView>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

namespace korvane {

class AppCardDelegate;
class AppDefaults;
class AppItemDelegate;
class AppListRowDelegate;
class AppShowcaseDelegate;
class AppState;
class PurchaseDetailsPopover;
class StoreWorker;
struct PageContext;
class ScreenshotPrefetcher;
class StoreFailureNote;

/// The one view that lists apps on every page: a grid of cards, a compact list of rows or a showcase
/// of wide rows with screenshot previews, drawn by one delegate per layout over one model. Each item
/// opens the app (appActivated), carries the app context menu and its owned mark; in a chart it shows
/// its rank and movement. The purchase dot on an item's price tag opens the purchase details popover
/// instead, and each painted mark shows its help text under the pointer. In the showcase layout the screenshots of the
/// leading apps are loaded ahead of the scrolling. An empty list shows an empty area: the host decides what else to
/// show.
class AppResultsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kInitialPrefetchTarget = 12;

    struct Dependencies
    {
        /// Required: the loader of the icons and screenshots.
        ImageLoader* loader = nullptr;
        /// Without one, nothing is prefetched.
        ScreenshotPrefetcher* prefetcher = nullptr;
        /// Reads Mac screenshots from product pages for the showcase rows.
        ShowcaseRowStates::ReadPage readPage;
        /// Where the "NEW" capsule's settings are read and followed; the defaults are used without one.
        AppDefaults* defaults = nullptr;
        AppMenuActions menuActions;
        /// Where the purchase details popover reads an app's purchases; without it a click on the
        /// purchase dot opens the app like the rest of the item.
        PurchaseDetailsContext purchaseDetails;
    };

    /// The state and everything in `dependencies` must outlive the view.
    AppResultsView(AppState& appState, Dependencies dependencies, QWidget* parent = nullptr);
    ~AppResultsView() override;

    /// What a page hands the view: the prefetcher, the product-page reader and the settings.
    static Dependencies dependencies(const PageContext& context);

    /// The columns of the grid layout, for placeholders that line up with it.
    static AdaptiveColumns gridColumns();

    /// The track ids of every owned app, read on the store's worker now and after every save of an
    /// owned app.
    static LiveQuery<std::unordered_set<std::int64_t>>* ownedIdsQuery(StoreWorker& worker, QObject* parent);

    /// Keeps the owned marks current from My Apps: read on the store's worker now and after every
    /// save of an owned app; while My Apps cannot be read a note above the items says so. The context
    /// menu's watchlist and My Apps entries then read and write the store too, where the dependencies
    /// gave none. Returns the read, for a page that leaves owned apps out with it.
    LiveQuery<std::unordered_set<std::int64_t>>* followOwnedApps(StoreWorker& worker);

    /// What tells that My Apps could not be read, above the items.
    StoreFailureNote& ownedFailureNote() const { return *m_ownedFailure; }

    /// "Couldn't read My Apps: …", with %1 for the reason: for the notes of the lists whose owned
    /// apps are marked or left out.
    static QString ownedReadFailureText();

    /// The apps of one answer and the storefront and platform it was asked for: the context menu and
    /// the page that opens an item act there.
    void setApps(std::vector<ITunesApp> apps, RecordStorefront storefront);

    /// Where the listed apps were answered.
    const RecordStorefront& storefront() const { return m_storefront; }

    void setResultsLayout(ResultsLayout layout);
    void setShowsRank(bool shows);
    void setMovement(std::unordered_map<std::int64_t, RankChange> movement);
    /// The track ids of every owned app, whatever its storefront or platform.
    void setOwnedIds(std::unordered_set<std::int64_t> ids);

    ResultsLayout resultsLayout() const { return m_layout; }

    AppListModel& model() { return m_model; }

    QListView* listView() const { return m_list; }

    AppItemDelegate* currentDelegate() const;

    int prefetchTarget() const { return m_prefetchTarget; }

    /// The count, the first and the last track id joined by "-" ("0-0-0" when empty).
    static QString listKey(const std::vector<ITunesApp>& apps);
    /// listKey "|" layout "|" prefetch target: the key of the prefetch run.
    QString taskKey() const;
    /// The prefetch target after the showcase item at `position` came into view.
    static int nextPrefetchTarget(int current, int position);

    /// How many prefetch runs have started (for tests and the benchmark).
    int prefetchRuns() const { return m_prefetchRuns; }

    /// The showcase item at `row` came into view.
    void itemCameIntoView(int row);

    /// Builds the context menu of the app at a row.
    void fillContextMenu(QMenu& menu, int row);

    /// Where the item at a row paints its marks, in the list's viewport coordinates.
    std::vector<ItemMarkArea> markAreas(int row) const;

    /// The purchase details popover a purchase dot opened, while it is open.
    PurchaseDetailsPopover* purchasePopover() const;

    /// Never narrower than one item at its least width: a card of the grid or the showcase, or a row
    /// of the list with its rating and price tag whole.
    QSize minimumSizeHint() const override;

signals:
    void appActivated(const korvane::ITunesApp& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout();
    int layoutWidth() const;
    int leastWidth() const;
    void updateItemGeometry();
    void restartPrefetch();
    void showContextMenu(const QPoint& position);
    void activate(const QModelIndex& index);
    void followPointer(QEvent* event);
    QStyleOptionViewItem itemOption(const QModelIndex& index) const;
    /// Opens the purchase details popover when a press lands on an item's purchase dot.
    bool pressPurchaseDot(QMouseEvent* event);
    /// The apps with the purchase flags of the purchases popovers read for the current storefront.
    std::vector<ITunesApp> withReadPurchases(std::vector<ITunesApp> apps) const;

    AppState& m_appState;
    Dependencies m_dependencies;
    ImageLoader& m_loader;
    AppListModel m_model;
    RecordStorefront m_storefront;
    ShowcaseRowStates m_showcaseStates;
    QListView* m_list;
    StoreFailureNote* m_ownedFailure;
    /// The owned ids are known: the marks say which are owned.
    bool m_ownedKnown = false;
    AppCardDelegate* m_cardDelegate;
    AppListRowDelegate* m_rowDelegate;
    AppShowcaseDelegate* m_showcaseDelegate;
    ResultsLayout m_layout = ResultsLayout::grid;
    QString m_listKey = QStringLiteral("0-0-0");
    int m_prefetchTarget = kInitialPrefetchTarget;
    int m_prefetchRuns = 0;
    KeyedTask m_prefetch;
    HoverAnimation m_hover;
    QPointer<PurchaseDetailsPopover> m_purchasePopover;
    /// The purchases popovers read, by track id and storefront: the rows' purchase dots take their
    /// verdict from them, so that a dot never says other than its popover.
    std::map<std::pair<std::int64_t, std::string>, std::vector<InAppPurchase>> m_readPurchases;
    /// The press went to the purchase dot: its release must not open the app.
    bool m_dotPressed = false;
};

} // namespace korvane
