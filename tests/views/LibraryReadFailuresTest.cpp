// The pages, menus and counts over the local library when a read of it fails: the failure with
// SQLite's reason where the records go, never the place's empty state, and Try Again that reads again.
#include "app/SidebarItem.h"
#include "app/StoreWorker.h"
#include "components/AddToCollectionMenu.h"
#include "components/AppListModel.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/LibraryReadFailureView.h"
#include "components/StoreFailureNote.h"
#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CachedApp.h"
#include "models/CollectionEntry.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/BrokenLibrary.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/SearchRig.h"
#include "views/charts/ChartsPage.h"
#include "views/collections/AddAppsSheet.h"
#include "views/collections/CollectionDetailView.h"
#include "views/collections/CollectionEntriesModel.h"
#include "views/collections/CollectionsPage.h"
#include "views/deals/DealsPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/history/HistoryMenu.h"
#include "views/menus/TrayMenu.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/settings/AboutView.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"
#include "views/watchlist/WatchButton.h"
#include "views/watchlist/WatchlistModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;

namespace {

/// Every text the page shows: labels, buttons and the rows of its lists.
QStringList shownTexts(const QWidget& page)
{
    // Visibility is asked relative to the page, so the answer doesn't depend on the page itself
    // being on screen, while children on a hidden part of it are left out.
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&page)) {
            texts << label->text();
        }
    }
    // A button with only an icon adds an empty string, which does no harm: no text the tests look
    // for here is empty.
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&page)) {
            texts << button->text();
        }
    }
    // A failure must not leave stale or empty-looking rows behind, so the rows of the lists count
    // as shown text too. Only column 0 of the top-level rows is read.
    for (const QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) {
        // A view may stand in the page before a model is set on it; model() is null then and must
        // not be asked for rows.
        if (view->isVisibleTo(&page) && view->model() != nullptr) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                texts << view->model()->index(row, 0).data(Qt::DisplayRole).toString();
            }
        }
    }
    return texts;
}

/// The items of a menu as drawn, and the whole of those cut short to fit.
QStringList menuTexts(const QMenu& menu)
{
    // The drawn texts alone would miss a long failure, since an entry cut short no longer contains
    // SQLite's full reason. The tool tips added below carry the whole text.
    QStringList texts = actionTexts(menu);
    for (const QAction* action : menu.actions()) {
        texts << action->toolTip();
    }
    return texts;
}

// True as soon as one ContentUnavailableView would be seen on the page. Hidden ones are allowed,
// because a page may keep its empty state built but out of sight.
bool showsEmptyState(const QWidget& page)
{
    const auto views = page.findChildren<ContentUnavailableView*>();
    return std::any_of(views.begin(), views.end(),
                       [&page](const ContentUnavailableView* view) { return view->isVisibleTo(&page); });
}

/// Every place over the library that follows a live query of it.
enum class LibraryPlace
{
    // These first six are whole pages that openPlace makes through openPage alone. They are also
    // the ones theFailureNoteStandsUnderThePageTitle measures.
    watchlist,
    collections,
    myApps,
    history,
    savedSearches,
    alerts,
    // The two menus read again when aboutToShow is emitted, so they have no page and no button to
    // press.
    trayMenu,
    historyMenu,
    // The next two are read from a view's own lines. Their cases store no expected record, so
    // their tests end once the failure has been told.
    aboutCounts,
    addAppsSubtitle,
    // The marks and controls that stand on a read of the library beside what a page lists.
    sidebarWatchlistBadge,
    sidebarAlertsDot,
    // The sidebar's mark once the page of the same records read them again through its own Try Again.
    sidebarBadgeAfterThePagesTryAgain,
    sidebarDotAfterThePagesTryAgain,
    // From here on the failing read is a second one: the page can still list its apps, and only
    // what it says about ownership, collections or watching is missing.
    searchOwnedMarks,
    // A filter that can't tell which apps are owned keeps them listed, so these two cases also
    // name an app that must vanish once the read works.
    chartsHidingOwned,
    dealsHidingOwned,
    collectionOwnedMarks,
    watchlistOwnedMarks,
    addToCollectionMenu,
    appPageWatchButton,
    appPageInMyApps,
    resultMenuWatchEntry,
};

// One row of the table behind both tests. placeCases() fills it by position, so the order of the
// fields is part of its use; a new field belongs at the end with a default, as goneOnceRead has.
struct PlaceCase
{
    // Goes into the name of the test row through a "%s" format, which is why it is a plain C
    // string.
    const char* name;
    // Picks the branch of openPlace that builds the place.
    LibraryPlace place;
    /// The table its query reads.
    const char* table;
    /// What opens the failure's text; SQLite's words follow it.
    QString told;
    /// The stored record it shows once the library reads, or "" where it offers no Try Again.
    QString stored;
    /// What the place shows when it holds nothing, which a failure must never show.
    QStringList emptyTexts;
    /// What is shown only while the library cannot be read, and goes once it reads (an owned app
    /// that "Not in My Apps" could not leave out).
    QStringList goneOnceRead = {};
};

// The tests carry only an index into this table, so a new LibraryPlace needs both a row here and a
// case in openPlace. Texts are matched as substrings: "enabled Watch" as an empty text also
// catches "enabled Watching", but not "disabled Watch".
const std::vector<PlaceCase>& placeCases()
{
    // Built once and kept for the whole run, so an index taken by a _data function means the same
    // row when the test function looks it up later.
    static const std::vector<PlaceCase> cases = {
        {"watchlist",
         LibraryPlace::watchlist,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"Watched One"_s,
         {u"No Apps Watched"_s, u"Add Apps\u2026"_s, u"0 apps"_s}},
        {"collections",
         LibraryPlace::collections,
         "ZAPPCOLLECTION",
         u"Couldn't read the collections: "_s,
         u"Collected One"_s,
         {u"No Collections"_s}},
        // The page's update check may rename the owned apps from the store's answer once it reads
        // them: their count is what stays.
        {"my apps",
         LibraryPlace::myApps,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"2 apps"_s,
         {u"No Apps Yet"_s, u"No Matches"_s, u"0 apps"_s}},
        {"history",
         LibraryPlace::history,
         "ZCACHEDAPP",
         u"Couldn't read the history: "_s,
         u"Viewed One"_s,
         {u"No History Yet"_s, u"0 apps"_s}},
        {"saved searches",
         LibraryPlace::savedSearches,
         "ZSAVEDSEARCH",
         u"Couldn't read the saved searches: "_s,
         u"Saved One"_s,
         {u"0 saved"_s, u"Run a search, set the filters"_s}},
        {"alerts",
         LibraryPlace::alerts,
         "ZALERTRECORD",
         u"Couldn't read the alerts: "_s,
         u"Alerted One"_s,
         {u"No Alerts Yet"_s, u"No Matching Alerts"_s}},
        {"tray menu",
         LibraryPlace::trayMenu,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"Watched One"_s,
         {u"No apps watched"_s, u"No price drops"_s}},
        {"history menu",
         LibraryPlace::historyMenu,
         "ZCACHEDAPP",
         u"Couldn't read the history: "_s,
         u"Viewed One"_s,
         {u"No Recently Viewed Apps"_s}},
        {"about counts", LibraryPlace::aboutCounts, "ZOWNEDAPP", u"Couldn't read the library: "_s, QString(), {u"0"_s}},
        {"add apps subtitle",
         LibraryPlace::addAppsSubtitle,
         "ZWATCHEDAPP",
         u"Couldn't read which apps are added: "_s,
         QString(),
         {u"0 apps already added"_s, u"0 added"_s}},
        {"sidebar, the watchlist's badge",
         LibraryPlace::sidebarWatchlistBadge,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"badge 1"_s,
         {}},
        {"sidebar, the unread alerts' dot",
         LibraryPlace::sidebarAlertsDot,
         "ZALERTRECORD",
         u"Couldn't read the alerts: "_s,
         u"unread dot"_s,
         {}},
        {"sidebar, the watchlist's badge, after the watchlist's Try Again",
         LibraryPlace::sidebarBadgeAfterThePagesTryAgain,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"badge 1"_s,
         {}},
        {"sidebar, the unread alerts' dot, after the alerts' Try Again",
         LibraryPlace::sidebarDotAfterThePagesTryAgain,
         "ZALERTRECORD",
         u"Couldn't read the alerts: "_s,
         u"unread dot"_s,
         {}},
        {"search, owned marks",
         LibraryPlace::searchOwnedMarks,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"owned App 3"_s,
         {}},
        {"charts, Not in My Apps",
         LibraryPlace::chartsHidingOwned,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"listed App 9"_s,
         {},
         {u"listed App 3"_s}},
        {"deals, Not in My Apps",
         LibraryPlace::dealsHidingOwned,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"listed Deal Nine"_s,
         {},
         {u"listed Owned One"_s}},
        {"collection, owned marks",
         LibraryPlace::collectionOwnedMarks,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"owned Owned One"_s,
         {}},
        {"watchlist, owned marks",
         LibraryPlace::watchlistOwnedMarks,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"owned Watched One"_s,
         {}},
        {"Add to Collection menu",
         LibraryPlace::addToCollectionMenu,
         "ZAPPCOLLECTION",
         u"Couldn't read the collections: "_s,
         u"Collected One"_s,
         {}},
        {"app page, Watch button",
         LibraryPlace::appPageWatchButton,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"enabled Watching"_s,
         {u"enabled Watch"_s}},
        {"app page, In My Apps",
         LibraryPlace::appPageInMyApps,
         "ZOWNEDAPP",
         u"Couldn't read My Apps: "_s,
         u"In My Apps"_s,
         {}},
        {"a result's menu, watchlist entry",
         LibraryPlace::resultMenuWatchEntry,
         "ZWATCHEDAPP",
         u"Couldn't read the watchlist: "_s,
         u"enabled Remove from Watchlist"_s,
         {u"enabled Add to Watchlist"_s}},
    };
    return cases;
}

/// A place made as the application makes it: what it shows, and its Try Again.
struct OpenPlace
{
    /// Declared first so that what fills the menu goes before it.
    std::unique_ptr<QMenu> menu;
    // Held as a QObject because it may be a page, a sheet or the object that fills the menu. The
    // functions below keep raw pointers into it, so they may be called only while this struct
    // lives.
    std::unique_ptr<QObject> owner;
    /// The page, for its empty state; null for a menu or a sheet's lines.
    QWidget* page = nullptr;
    // Reads the place afresh at each call, which lets QTRY_VERIFY2 poll it until the awaited text
    // turns up.
    std::function<QStringList()> texts;
    // Left unset for the About counts and the Add Apps sheet. Calling an empty std::function
    // throws, so the test must return before it gets here for those.
    std::function<void()> tryAgain;
};

/// "Hide apps in My Apps" ticked in the page's filter form, as the user ticks it.
void hideOwnedApps(FilterBar& bar)
{
    // The form is asked for only after the popover has been opened, and the second toggle closes
    // it again so that it doesn't cover the page.
    bar.toggleFilterPopover();
    if (FilterForm* form = bar.filterForm()) {
        // click() flips the box rather than setting it, so this ticks it only when it starts
        // unticked. Call it once for each page.
        form->findChild<QCheckBox*>(u"hideOwned"_s)->click();
    }
    bar.toggleFilterPopover();
}

/// "owned <name>" for each row of `model` whose `role` marks it owned.
QStringList ownedMarks(const QAbstractItemModel& model, int role)
{
    // A row with no value for the role counts as not owned, since an invalid QVariant converts to
    // false. While My Apps can't be read, the list is therefore expected to lack the mark.
    QStringList marks;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (index.data(role).toBool()) {
            marks << u"owned "_s + index.data(Qt::DisplayRole).toString();
        }
    }
    return marks;
}

/// The items of a menu with whether they can be chosen, and their help.
QStringList menuStates(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            // Each action gives two entries: its state and text joined, then its tool tip alone.
            // An entry that can be chosen reads "enabled Remove from Watchlist", while a failure's
            // reason can be found in the tip.
            texts << (action->isEnabled() ? u"enabled "_s : u"disabled "_s) + action->text() << action->toolTip();
        }
    }
    return texts;
}

/// The store answers a search, a chart and its lookup with apps 3 (owned) and 9, for iPhone.
void answerApps(FakeStore& fake)
{
    // The search and the lookup share this builder, so an id has the same name whichever way it
    // arrives: id 3 is "App 3" in both.
    const auto record = [](std::int64_t id) {
        return searchAppJson(id, "App " + std::to_string(id));
    };
    // App 1 is in the search only. It is the watched app whose context menu resultMenuWatchEntry
    // opens, and it brings the result to the three rows that the waits in openPlace count.
    fake.answer("/search", searchReply({record(1), record(3), record(9)}));
    // The chart gives just the ids; the names the test looks for, "App 3" and "App 9", come from
    // the lookup answered below.
    fake.answer("/us/iphone/charts/36", FakeReply::html(chartPage("top-free", {3, 9})));
    fake.answerWith("/lookup", lookupAnswer(record));
}

/// A page the application makes for an app, in the US store.
OpenPlace openAppPage(PageContext& context, std::int64_t trackId, const char* name)
{
    // The texts function is left empty here. The caller fills it, because one case reads the Watch
    // button and the other reads badges.
    OpenPlace open;
    ITunesApp app = appRecord(trackId, name, 1.99);
    app.description = "An app.";
    auto page = std::make_unique<AppDetailPage>(app, "us", Platform::iphone, context);
    page->resize(1000, 900);
    page->show();
    // No page of its own for the empty-state check: sections of what the store did not answer may show theirs.
    open.owner = std::move(page);
    // Entering a page looks at the library again, as the window does for each page entered.
    open.tryAgain = [&context] {
        context.storeWorker.lookForOutsideWrites();
    };
    return open;
}

// Makes the page through the same table of destinations the window uses, shows it, and wires its
// texts and its Try Again. Cases whose failure stands in another note replace both functions
// afterwards.
OpenPlace openPage(PageContext& context, SidebarItem destination)
{
    OpenPlace open;
    std::unique_ptr<Page> page(Destinations::standard().row(destination).makePage(context));
    page->resize(900, 600);
    page->show();
    // The raw pointer is taken before the page moves into owner; after that move the local pointer
    // is null. The page itself stays where it is, so the captures below remain valid.
    open.page = page.get();
    open.texts = [shown = page.get()] {
        return shownTexts(*shown);
    };
    open.tryAgain = [shown = page.get()] {
        // Looked up when Try Again is pressed, not when the page opens. With no failure view on
        // the page nothing is clicked, and the test then fails on its wait for the stored record.
        if (auto* failure = shown->findChild<LibraryReadFailureView*>()) {
            QTest::mouseClick(&failure->note().retryButton(), Qt::LeftButton);
        }
    };
    open.owner = std::move(page);
    return open;
}

/// What the sidebar shows of the watchlist's or the alerts' row: its badge or dot, and its mark's tip.
QStringList sidebarMarks(SidebarList& sidebar, SidebarItem item)
{
    // An empty badge is spelled out as "badge 0" so that a missing mark can be read in a failed
    // test's message. Items other than the watchlist take the alerts branch.
    const QString mark = item == SidebarItem::watchlist
                             ? u"badge "_s + (sidebar.badgeText(item).isEmpty() ? u"0"_s : sidebar.badgeText(item))
                             : (sidebar.showsAlertsDot() ? u"unread dot"_s : u"no dot"_s);
    // The mark itself never holds the failure's words; they are found in the tool tip, which is
    // why both are returned.
    return QStringList{mark, sidebar.markToolTip(item)};
}

// Builds one place over a library already damaged by the caller. Opening order matters in several
// cases: platform and country are set before the page is made, so that its first requests match
// the paths answerApps prepared.
OpenPlace openPlace(LibraryPlace place, PageHarness& harness)
{
    PageContext& context = *harness.context;
    switch (place) {
    case LibraryPlace::watchlist:
        return openPage(context, SidebarItem::watchlist);
    case LibraryPlace::collections:
        return openPage(context, SidebarItem::collections);
    case LibraryPlace::myApps:
        return openPage(context, SidebarItem::myApps);
    case LibraryPlace::history:
        return openPage(context, SidebarItem::history);
    case LibraryPlace::savedSearches:
        return openPage(context, SidebarItem::savedSearches);
    case LibraryPlace::alerts:
        return openPage(context, SidebarItem::alerts);
    case LibraryPlace::trayMenu:
    case LibraryPlace::historyMenu: {
        OpenPlace open;
        open.menu = std::make_unique<QMenu>();
        // Refers to the menu on the heap, not to the unique_ptr, so the lambdas stay right when
        // the OpenPlace is returned and its pointer moves.
        QMenu& menu = *open.menu;
        if (place == LibraryPlace::trayMenu) {
            open.owner = std::make_unique<TrayMenu>(menu, context.storeWorker, context.monitor, context.notifier,
                                                    TrayMenu::Actions{[] {}, [] {},
                                                                      [] {
                                                                      }});
        } else {
            open.owner = std::make_unique<HistoryMenu>(menu, context.storeWorker, *harness.state);
        }
        open.texts = [&menu] {
            return menuTexts(menu);
        };
        // Opening the menu again reads again.
        open.tryAgain = [&menu] {
            // Emitting the signal runs what opening the menu would run, without putting a popup on
            // screen that would wait for input.
            emit menu.aboutToShow();
        };
        return open;
    }
    case LibraryPlace::aboutCounts: {
        OpenPlace open;
        auto about = std::make_unique<AboutView>(context);
        // There is no way to read again from this view, so tryAgain stays unset. It fits the row's
        // empty stored text, at which the test stops early.
        open.texts = [view = about.get()] {
            return QStringList{view->countText(3), view->failureText()};
        };
        open.owner = std::move(about);
        return open;
    }
    case LibraryPlace::sidebarWatchlistBadge:
    case LibraryPlace::sidebarAlertsDot: {
        OpenPlace open;
        auto root = std::make_unique<RootView>(context, Destinations::standard());
        const SidebarItem item =
            place == LibraryPlace::sidebarWatchlistBadge ? SidebarItem::watchlist : SidebarItem::alerts;
        open.texts = [view = root.get(), item] {
            return sidebarMarks(view->sidebar(), item);
        };
        // Choosing a page of the sidebar enters it.
        open.tryAgain = [view = root.get()] {
            // Search is neither of the two marked rows, so the mark has to refresh through
            // entering a page and not through the page of its own records being built.
            view->selectItem(SidebarItem::search);
        };
        open.owner = std::move(root);
        return open;
    }
    case LibraryPlace::sidebarBadgeAfterThePagesTryAgain:
    case LibraryPlace::sidebarDotAfterThePagesTryAgain: {
        OpenPlace open;
        auto root = std::make_unique<RootView>(context, Destinations::standard());
        const bool watchlist = place == LibraryPlace::sidebarBadgeAfterThePagesTryAgain;
        const SidebarItem item = watchlist ? SidebarItem::watchlist : SidebarItem::alerts;
        // The page is entered while the library cannot be read: only its Try Again reads again.
        root->selectItem(item);
        open.texts = [view = root.get(), item] {
            return sidebarMarks(view->sidebar(), item);
        };
        open.tryAgain = [view = root.get()] {
            LibraryReadFailureView* failure = nullptr;
            // The page reads in the background, so the failure view may come late or be found
            // before its button is visible. The lookup is repeated in each round, and the result
            // is judged by the check below rather than by the return value.
            static_cast<void>(QTest::qWaitFor([&] {
                failure = view->findChild<LibraryReadFailureView*>();
                return failure != nullptr && failure->note().retryButton().isVisibleTo(view);
            }));
            // On failure this macro returns from the lambda only, which is enough to keep the null
            // pointer from being used on the next line. The test has then already been marked as
            // failed.
            QVERIFY2(failure != nullptr, "the page shows no failure to try again");
            // The root view isn't shown in this case, so the button is pressed through click()
            // instead of a mouse event sent to a window.
            failure->note().retryButton().click();
        };
        open.owner = std::move(root);
        return open;
    }
    case LibraryPlace::searchOwnedMarks: {
        harness.state->setPlatform(Platform::iphone);
        OpenPlace open = openPage(context, SidebarItem::search);
        // Safe as a static cast because the search destination was asked for just above; the two
        // have to change together.
        auto* search = static_cast<SearchPage*>(open.page);
        // Typed into the field like a user's search. The reply is the same for this term as for
        // others, and its three records are what the next wait counts.
        QTest::keyClicks(search->searchField().lineEdit(), u"app"_s);
        // Whether or not they come, what is then shown tells.
        static_cast<void>(QTest::qWaitFor([search] { return search->resultsView().model().rowCount() == 3; }));
        open.texts = [search] {
            return shownTexts(*search) + ownedMarks(search->resultsView().model(), AppListModel::OwnedRole);
        };
        open.tryAgain = [search] {
            QTest::mouseClick(&search->resultsView().ownedFailureNote().retryButton(), Qt::LeftButton);
        };
        return open;
    }
    case LibraryPlace::chartsHidingOwned: {
        harness.state->setPlatform(Platform::iphone);
        OpenPlace open = openPage(context, SidebarItem::charts);
        auto* charts = static_cast<ChartsPage*>(open.page);
        // The filter is on before the wait, so rows that appear have passed it. With My Apps
        // unreadable both 3 and 9 must get through; once it reads, only 9 may.
        hideOwnedApps(charts->filterBar());
        static_cast<void>(QTest::qWaitFor([charts] { return charts->results().model().rowCount() > 0; }));
        open.texts = [charts] {
            QStringList texts = shownTexts(*charts);
            // The "listed " prefix tells a row of the result from the same name elsewhere on the
            // page, so goneOnceRead checks the list and not a stray label.
            for (int row = 0; row < charts->results().model().rowCount(); ++row) {
                texts << u"listed "_s + charts->results().model().index(row).data(Qt::DisplayRole).toString();
            }
            return texts;
        };
        open.tryAgain = [charts] {
            QTest::mouseClick(&charts->results().ownedFailureNote().retryButton(), Qt::LeftButton);
        };
        return open;
    }
    case LibraryPlace::dealsHidingOwned: {
        harness.state->setCountry("us");
        OpenPlace open = openPage(context, SidebarItem::deals);
        auto* deals = static_cast<DealsPage*>(open.page);
        // The deals come from a loader that works after the page is made. Waiting for them first
        // means the filter is applied to a list that has something to leave out.
        static_cast<void>(QTest::qWaitFor([deals] { return !deals->loader().deals().empty(); }));
        hideOwnedApps(deals->filterBar());
        open.texts = [deals] {
            QStringList texts = shownTexts(*deals);
            // Reads the filtered deals and not the loader's full list, since the loader would
            // still hold the owned app after the filter has dropped it.
            for (const Deal& deal : deals->filtered()) {
                texts << u"listed "_s + QString::fromStdString(deal.app.trackName);
            }
            return texts;
        };
        // Entering the page again reads My Apps again (the note's Try Again would scan the prices too).
        open.tryAgain = [&context] {
            context.storeWorker.lookForOutsideWrites();
        };
        return open;
    }
    case LibraryPlace::collectionOwnedMarks: {
        OpenPlace open = openPage(context, SidebarItem::collections);
        auto* collections = static_cast<CollectionsPage*>(open.page);
        open.texts = [collections] {
            return shownTexts(*collections) +
                   ownedMarks(collections->detail().model(), CollectionEntriesModel::OwnedRole);
        };
        open.tryAgain = [collections] {
            // More than one note may carry this name within the page, so only the one that can be
            // seen is pressed.
            for (auto* note : collections->findChildren<StoreFailureNote*>(u"ownedReadFailure"_s)) {
                if (note->isVisibleTo(collections)) {
                    QTest::mouseClick(&note->retryButton(), Qt::LeftButton);
                }
            }
        };
        return open;
    }
    case LibraryPlace::watchlistOwnedMarks: {
        OpenPlace open = openPage(context, SidebarItem::watchlist);
        QWidget* watchlist = open.page;
        open.texts = [watchlist] {
            QStringList texts = shownTexts(*watchlist);
            const auto& model = *watchlist->findChild<WatchlistModel*>();
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.index(row).data(WatchlistModel::IsOwnedRole).toBool()) {
                    // The name is taken from the record and not from the display text, so the mark
                    // reads "owned Watched One" however the row is drawn.
                    texts << u"owned "_s + QString::fromStdString(model.record(row).app.name);
                }
            }
            return texts;
        };
        open.tryAgain = [watchlist] {
            QTest::mouseClick(&watchlist->findChild<StoreFailureNote*>(u"ownedReadFailure"_s)->retryButton(),
                              Qt::LeftButton);
        };
        return open;
    }
    case LibraryPlace::addToCollectionMenu: {
        OpenPlace open;
        open.menu = std::make_unique<QMenu>();
        QMenu& menu = *open.menu;
        // Filled afresh each time it opens, as the toolbar's button fills it.
        open.texts = [&menu, &context, &harness] {
            // Cleared at each call because the test polls: without this, an old failure entry
            // would remain beside the newly read collections and the failure would never seem to
            // go.
            menu.clear();
            AddToCollectionMenu::fill(menu, appRecord(5, "Filed Five"), Platform::iphone, "us", context.collections,
                                      *harness.state);
            return menuTexts(menu);
        };
        open.tryAgain = [&context] {
            context.storeWorker.lookForOutsideWrites();
        };
        return open;
    }
    case LibraryPlace::appPageWatchButton: {
        OpenPlace open = openAppPage(context, 1, "Watched One");
        // The owner is held as a QObject, and openAppPage always puts an AppDetailPage in it, so
        // the cast back to a widget holds.
        open.texts = [page = static_cast<QWidget*>(open.owner.get())] {
            const WatchButton* watch = page->findChild<WatchButton*>();
            // State and text are joined because the text alone isn't enough: a button that can't
            // tell whether the app is watched must not be pressable as "Watch".
            return QStringList{(watch->isEnabled() ? u"enabled "_s : u"disabled "_s) + watch->text(), watch->toolTip()};
        };
        return open;
    }
    case LibraryPlace::appPageInMyApps: {
        OpenPlace open = openAppPage(context, 3, "Owned One");
        open.texts = [page = static_cast<QWidget*>(open.owner.get())] {
            QStringList texts = shownTexts(*page);
            // Badges are looked for by their tool tips in addition to the texts, since one may be
            // drawn without a label. Hidden ones are skipped, so a badge kept ready but not shown
            // doesn't count.
            for (const QWidget* badge : page->findChildren<QWidget*>()) {
                if (badge->isVisibleTo(page) && !badge->toolTip().isEmpty()) {
                    texts << badge->toolTip();
                }
            }
            return texts;
        };
        return open;
    }
    case LibraryPlace::resultMenuWatchEntry: {
        harness.state->setPlatform(Platform::iphone);
        harness.state->setCountry("us");
        OpenPlace open = openPage(context, SidebarItem::search);
        auto* search = static_cast<SearchPage*>(open.page);
        QTest::keyClicks(search->searchField().lineEdit(), u"app"_s);
        static_cast<void>(QTest::qWaitFor([search] { return search->resultsView().model().rowCount() == 3; }));
        open.menu = std::make_unique<QMenu>();
        // The menu of the watched app's row, as its right click builds it.
        open.texts = [search, &menu = *open.menu] {
            menu.clear();
            // The row is found by the app's id, not its position, so a change of sorting doesn't
            // move the test to another app. If the search never came, row 0 stands in and the text
            // checks decide.
            search->resultsView().fillContextMenu(menu, search->resultsView().model().rowOf(1).value_or(0));
            return menuStates(menu);
        };
        open.tryAgain = [&context] {
            context.storeWorker.lookForOutsideWrites();
        };
        return open;
    }
    case LibraryPlace::addAppsSubtitle: {
        OpenPlace open;
        auto sheet = std::make_unique<AddAppsSheet>(context, AddDestination::watchlist(), [] {});
        // Subtitle and footer both count the apps already added, so both are read: neither may
        // claim "0 apps already added" or "0 added" when the count is unknown.
        open.texts = [view = sheet.get()] {
            return QStringList{view->findChild<QLabel*>(u"sheetSubtitle"_s)->text(),
                               view->findChild<QLabel*>(u"sheetFooter"_s)->text()};
        };
        open.owner = std::move(sheet);
        return open;
    }
    }
    // Reached only by a value that is no enumerator. The switch has no default, which lets a
    // compiler warn when a new LibraryPlace lacks its case.
    return {};
}

// Matches part of a text, so an expected name is found inside a longer label. An empty search text
// would match the first entry, so callers must not pass one.
bool anyContains(const QStringList& texts, const QString& text)
{
    return std::any_of(texts.begin(), texts.end(), [&text](const QString& shown) { return shown.contains(text); });
}

} // namespace

// Lets the damage travel as a column of test data. Qt wants this macro outside of namespaces,
// hence its place after the anonymous one closes.
Q_DECLARE_METATYPE(LibraryDamage)

class LibraryReadFailuresTest : public QObject
{
    Q_OBJECT

    FakeStore m_fake;
    // An optional, because each row needs a library with its own damaged table. It is declared
    // before the harness so that the harness, which opens its file, is also destroyed first.
    std::optional<BrokenLibrary> m_library;
    std::unique_ptr<PageHarness> m_harness;

private slots:

    void initTestCase()
    {
        // The fake store's address is set once, before the first harness is made, so the pages'
        // requests go to the fake from the start.
        PageHarness::useStoreAt(m_fake.baseUrl());
        answerApps(m_fake);
    }

    void cleanup()
    {
        // The harness goes first because it works on the library's file. The place under test is a
        // local of the test function and is already gone by now.
        m_harness.reset();
        m_library.reset();
    }

    void aPlaceTellsALibraryItCannotReadAndReadsAgain_data()
    {
        // The row carries an index and not the PlaceCase itself, which would need to be a type
        // Qt's test data can hold.
        QTest::addColumn<int>("placeIndex");
        QTest::addColumn<LibraryDamage>("damage");
        for (std::size_t index = 0; index < placeCases().size(); ++index) {
            // Each place is crossed with each kind of damage, so a place has to tell SQLite's own
            // reason and can't pass with one fixed sentence.
            for (const LibraryDamage damage : kLibraryDamages) {
                QTest::addRow("%s, %s", placeCases()[index].name, libraryDamageName(damage))
                    << static_cast<int>(index) << damage;
            }
        }
    }

    // Runs in two halves on one open place: first the failure is shown and nothing pretends to be
    // empty, then the library is mended and the same place recovers without being rebuilt.
    void aPlaceTellsALibraryItCannotReadAndReadsAgain()
    {
        QFETCH(int, placeIndex);
        QFETCH(LibraryDamage, damage);
        const PlaceCase& row = placeCases()[static_cast<std::size_t>(placeIndex)];
        // SQLite's words end a sentence: one punctuation wherever a read failure is told.
        const QString told = row.told + QString::fromUtf8(libraryDamageWords(damage)) + u'.';
        // The records are stored and the table damaged before the harness opens the file, so the
        // place meets the failure on its very first read.
        m_library.emplace("library-reads", test::storeOneOfEach, row.table, damage);
        m_harness = std::make_unique<PageHarness>(m_library->file());

        OpenPlace open = openPlace(row.place, *m_harness);
        QTRY_VERIFY2(anyContains(open.texts(), told),
                     qPrintable(u"\u201C%1\u201D is not shown: %2"_s.arg(told, open.texts().join(u" | "_s))));
        // Checked only after the failure has shown up. Earlier the place may still be loading, and
        // the absence of these texts would prove nothing.
        for (const QString& text : row.emptyTexts) {
            QVERIFY2(!anyContains(open.texts(), text), qPrintable(u"shows \u201C%1\u201D"_s.arg(text)));
        }
        if (open.page != nullptr) {
            QVERIFY2(!showsEmptyState(*open.page), "the page shows its empty state");
        }
        // The owned app has to be listed now. Without this, its absence after the mend could just
        // mean that it was never there.
        for (const QString& text : row.goneOnceRead) {
            QVERIFY2(anyContains(open.texts(), text), qPrintable(u"\u201C%1\u201D is not shown"_s.arg(text)));
        }

        // Two reasons to stop here: the place offers no way to read again, in which case tryAgain
        // is empty and must not be called, or this kind of damage can't be undone.
        if (row.stored.isEmpty() || !m_library->mends()) {
            return;
        }
        // Once the disk reads, the place's own way to read again (Try Again, a page entered) shows what
        // is stored, without a save of the library to set it off.
        m_library->mend();
        open.tryAgain();
        QTRY_VERIFY2(anyContains(open.texts(), row.stored), qPrintable(open.texts().join(u" | "_s)));
        // Compares the opening words alone, so a failure that is still told with a different
        // reason is caught as well.
        QTRY_VERIFY2(!anyContains(open.texts(), row.told), qPrintable(open.texts().join(u" | "_s)));
        for (const QString& text : row.goneOnceRead) {
            QTRY_VERIFY2(!anyContains(open.texts(), text), qPrintable(u"\u201C%1\u201D is still shown"_s.arg(text)));
        }
    }

    // The note that stands in a page's list lines up with the page's title, as the list would.
    void theFailureNoteStandsUnderThePageTitle_data()
    {
        QTest::addColumn<int>("placeIndex");
        for (std::size_t index = 0; index < placeCases().size(); ++index) {
            const PlaceCase& row = placeCases()[index];
            switch (row.place) {
            case LibraryPlace::watchlist:
            case LibraryPlace::collections:
            case LibraryPlace::myApps:
            case LibraryPlace::history:
            case LibraryPlace::savedSearches:
            case LibraryPlace::alerts:
                // Only pages made by openPage alone are taken, since the test dereferences
                // open.page and expects a LibraryReadFailureView in it.
                QTest::addRow("%s", row.name) << static_cast<int>(index);
                break;
            default:
                break;
            }
        }
    }

    void theFailureNoteStandsUnderThePageTitle()
    {
        QFETCH(int, placeIndex);
        const PlaceCase& row = placeCases()[static_cast<std::size_t>(placeIndex)];
        m_library.emplace("library-reads", storeOneOfEach, row.table, LibraryDamage::damagedPage);
        m_harness = std::make_unique<PageHarness>(m_library->file());
        OpenPlace open = openPlace(row.place, *m_harness);
        const QWidget& page = *open.page;
        const auto* failure = page.findChild<LibraryReadFailureView*>();
        // The view has to exist as soon as the page does, hidden or not; only its appearance is
        // waited for below.
        QVERIFY(failure != nullptr);
        QTRY_VERIFY(failure->isVisibleTo(&page) && !failure->note().text().isEmpty());
        const auto* title = page.findChild<QWidget*>(u"pageTitle"_s);
        QVERIFY(title != nullptr);
        // The note's left margin is added so that the start of its text is compared, not the edge
        // of its box. A box at x 20 with a margin of 4 gives 24, and the title's left edge must
        // then be 24 in the page's coordinates.
        const int noteLeft = failure->note().mapTo(&page, QPoint(failure->note().contentsMargins().left(), 0)).x();
        QCOMPARE(noteLeft, title->mapTo(&page, QPoint(0, 0)).x());
    }
};

KORVANE_QTEST_MAIN(LibraryReadFailuresTest)
#include "LibraryReadFailuresTest.moc"
