/*
 * Drives a whole window over a fake store: it opens an app's page from the places that lead to it,
 * switches the window to another platform and to France, then acts and reads back what was stored
 * or requested. One FakeStore answers for both storefronts during the whole run, while each data
 * row gets its own harness and window. A row runs in a fixed order: prepare() or fileFromAddApps()
 * fills the library, the RootView is built on it, open() leads to the page, the window switches,
 * and act() checks the outcome. A failed check inside a helper returns from that helper alone, so
 * the test asks QTest::currentTestFailed() before it goes on.
 */
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/CompareEntry.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "components/AppResultsView.h"
#include "components/MonetizationBadge.h"
#include "components/PurchaseDetailsPopover.h"
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/CollectionEntry.h"
#include "models/Environment.h"
#include "models/Storefront.h"
#include "models/WatchedApp.h"
#include "models/WhatsNew.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "services/ChartPages.h"
#include "services/CollectionActions.h"
#include "services/DataStore.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/collections/AddAppsModel.h"
#include "views/collections/AddAppsSearch.h"
#include "views/collections/AddAppsSheet.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/developer/DeveloperPage.h"
#include "views/developer/MoreByDeveloperSection.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/QuickSearchOverlay.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <nlohmann/json.hpp>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Every app below is sold under this id, which is what puts them together on the developer's page
// and under More by.
constexpr std::int64_t kDeveloper = 9;

/// The developer's apps: one sold for iPhone alone, one for Mac, one for iPad alone, one for both
/// iPhone and iPad.
enum class Sold
{
    iphone,
    mac,
    ipad,
    both,
};

// What the fake store says of an app, and the platform the tests expect of it. The platform is not
// part of the store's answer: the program has to work it out from the kind and the devices.
struct SoldApp
{
    std::int64_t trackId;
    const char* name;
    const char* kind;
    /// The devices the store names; none for a Mac app.
    std::vector<std::string> devices;
    // For the app sold for both devices this is iPhone, yet the History test expects iPad, because
    // there the app was viewed on it.
    Platform platform;
};

// The records are static, so the references stay valid for the whole run.
const SoldApp& soldApp(Sold app)
{
    static const SoldApp iphone{7, "Things", "software", {"iPhone12-iPhone12"}, Platform::iphone};
    static const SoldApp mac{8, "Mac Tool", "mac-software", {}, Platform::mac};
    static const SoldApp ipad{6, "Sketch Pad", "software", {"iPadPro-iPadPro"}, Platform::ipad};
    static const SoldApp both{5, "Block Craft", "software", {"iPhone12-iPhone12", "iPadPro-iPadPro"}, Platform::iphone};
    switch (app) {
    case Sold::iphone:
        return iphone;
    case Sold::mac:
        return mac;
    case Sold::ipad:
        return ipad;
    case Sold::both:
        return both;
    }
    // Reached only by a value outside the enumerators.
    return iphone;
}

// Serves the store's answers and the checks alike. A stored "EUR" therefore shows that the record
// was answered for France, whatever country is written beside it.
std::string currencyOf(const std::string& country)
{
    return country == "fr" ? "EUR" : "USD";
}

// France answers in euros, the United States in dollars; each record names its own storefront. It has no
// description, so that every page looks its app up, and sells purchases, so that the page offers them.
std::string appJson(Sold sold, const std::string& country)
{
    const SoldApp& app = soldApp(sold);
    const bool french = country == "fr";
    nlohmann::json record = {
        {"trackId", app.trackId},
        {"trackName", app.name},
        {"kind", app.kind},
        {"artistId", kDeveloper},
        {"artistName", "Cultured Code"},
        {"sellerName", "Cultured Code"},
        {"price", french ? 39.99 : 49.99},
        {"currency", currencyOf(country)},
        {"formattedPrice", french ? "39,99 \u20ac" : "$49.99"},
        {"hasInAppPurchases", true},
        {"version", "3.0"},
        {"trackViewUrl", "https://apps.example.com/" + country + "/app/id" + std::to_string(app.trackId)},
    };
    // The Mac app's record leaves the key out altogether instead of giving an empty list.
    if (!app.devices.empty()) {
        record["supportedDevices"] = app.devices;
    }
    return record.dump();
}

// Wraps records that are already JSON text in the store's envelope, with a comma before each one
// but the first. Two records a and b give a resultCount of 2 and the list [a,b]; none gives 0 and
// an empty list, which is still a valid answer.
std::string reply(const std::vector<std::string>& results)
{
    std::string joined;
    for (const std::string& result : results) {
        joined += (joined.empty() ? "" : ",") + result;
    }
    return "{\"resultCount\":" + std::to_string(results.size()) + ",\"results\":[" + joined + "]}";
}

// Goes through the decoder for store answers, so that prepared entries hold what a lookup in the
// United States would have given.
ITunesApp usRecord(Sold sold)
{
    return decodeITunesApp(nlohmann::json::parse(appJson(sold, "us")));
}

/// Every way a user reaches an app's page.
enum class Place
{
    history,
    deals,
    developer,
    moreBy,
    search,
    topCharts,
    watchlist,
    collections,
    alerts,
    compare,
    palette,
    // Opened in the same way as collections. What differs is how the app came into "Work": through
    // the sheet instead of directly.
    addApps,
};

/// What the user does on the page once the window shows another platform and storefront.
enum class Act
{
    watch,
    collection,
    /// The page offers no Add to Compare: the app is added from its row's menu in the list the page was
    /// opened from, once Back leads there.
    compare,
    purchases,
};

// Also the order in which the fake search, lookup and charts list the apps they find.
const std::vector<Sold> kAllSold = {Sold::iphone, Sold::mac, Sold::ipad, Sold::both};

} // namespace

// The data table stores its values by meta type. These declarations let addColumn and QFETCH carry
// the three enums.
Q_DECLARE_METATYPE(Sold)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Act)

/// An app's page, wherever it is opened from, acts on its record for the platform the record is sold for
/// and in the storefront it was answered in: a switch of the window's platform and storefront after
/// the page opened never takes their place.
class AppPageRoutesTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    // Made in initTestCase() and kept until cleanupTestCase(), unlike the two below, which are new
    // for each row.
    std::unique_ptr<test::FakeStore> m_fake;
    std::unique_ptr<test::PageHarness> m_harness;
    // Built on the harness's context, so it has to be destroyed before the harness.
    std::unique_ptr<RootView> m_root;

    // The search and lookup handlers read the country from each request, so that one registration
    // serves both storefronts. The chart and catalog answers are tied to a path and are therefore
    // registered once per storefront.
    void answerStore()
    {
        m_fake->answerWith("/search", [](const test::RecordedRequest& request) {
            const std::string country = test::queryValue(request, "country");
            const QString term = QString::fromStdString(test::queryValue(request, "term")).toLower();
            std::vector<std::string> found;
            for (const Sold sold : kAllSold) {
                // Compares the first four letters of the term, in lower case, with the start of
                // each name: "Mac Tool" gives "mac ", which fits that app alone. The four names
                // differ within those letters, so a full name finds exactly one app. An empty term
                // would find all four.
                if (QString::fromUtf8(soldApp(sold).name).toLower().startsWith(term.left(4))) {
                    found.push_back(appJson(sold, country));
                }
            }
            return test::FakeReply::json(reply(found));
        });
        m_fake->answerWith("/lookup", [](const test::RecordedRequest& request) {
            const std::string country = test::queryValue(request, "country");
            // An entity in the request marks the question for a developer's apps. That answer
            // begins with the artist's own record, followed by all four apps, and the ids are not
            // looked at.
            if (!test::queryValue(request, "entity").empty()) {
                std::vector<std::string> listed = {nlohmann::json{
                    {"wrapperType", "artist"},
                    {"artistId", kDeveloper},
                    {"artistName", "Cultured Code"}}.dump()};
                for (const Sold sold : kAllSold) {
                    listed.push_back(appJson(sold, country));
                }
                return test::FakeReply::json(reply(listed));
            }
            // A chart asks for all its ids at once.
            const std::string ids = "," + test::queryValue(request, "id") + ",";
            std::vector<std::string> found;
            for (const Sold sold : kAllSold) {
                // Commas on both sides make the match one of whole ids: 7 is found in ",7,8," but
                // not in ",17,".
                if (ids.find("," + std::to_string(soldApp(sold).trackId) + ",") != std::string::npos) {
                    found.push_back(appJson(sold, country));
                }
            }
            return test::FakeReply::json(reply(found));
        });
        // Each chart lists all four apps whatever its platform, so an app is still in the list
        // once the window has switched.
        std::vector<std::int64_t> charted;
        for (const Sold sold : kAllSold) {
            charted.push_back(soldApp(sold).trackId);
        }
        for (const char* country : {"us", "fr"}) {
            for (const Platform platform : {Platform::iphone, Platform::ipad, Platform::mac}) {
                // One page for each storefront and platform, such as /us/ipad/charts/36.
                m_fake->answer("/" + std::string(country) + "/" + std::string(rawValue(platform)) + "/charts/36",
                               test::FakeReply::html(test::chartPage("top-free", charted)));
            }
        }
        for (const char* country : {"us", "fr"}) {
            for (const Sold sold : kAllSold) {
                test::answerNothingMoreOf(*m_fake, soldApp(sold).trackId, country);
            }
            m_fake->answer("/api/apps/v1/catalog/" + std::string(country) + "/apps",
                           test::FakeReply::json(nlohmann::json{{"data", nlohmann::json::array()}}.dump()));
        }
        test::PriceDataHost::serveManifest(
            *m_fake, nlohmann::json{{"schema", 1}, {"storefronts", nlohmann::json::array()}}.dump());
    }

    // Prepared rows go in through this context and need save() to reach the store, because
    // entries() and watched() read through a new context of their own.
    ModelContext& library() { return m_harness->store->mainContext(); }

    /// The collection once it is saved; none when it was not.
    std::optional<RecordId> makeCollection(const std::string& name, std::optional<FirstEntry> first = std::nullopt)
    {
        std::optional<RecordId> made;
        m_harness->context->collections.create(name, std::move(first),
                                               [&made](const AppCollection& collection) { made = collection.id; });
        // create() answers through the callback, so the event loop runs here until it has, for 5
        // seconds at most. After that the result is none, and callers fail on has_value().
        return QTest::qWaitFor([&made] { return made.has_value(); }, 5000) ? made : std::nullopt;
    }

    /// What the place holds of the app before the window opens, as earlier use would have left it.
    void prepare(Place place, Sold sold)
    {
        // Whatever the place holds is about the United States record and the app's own platform,
        // which are the values the page has to keep after the switch.
        const ITunesApp record = usRecord(sold);
        const Platform own = soldApp(sold).platform;
        switch (place) {
        case Place::history: {
            CachedApp cached(record, "us", Date::now());
            // The view time marks the cached app as viewed; the History test looks for the same
            // field when it checks that a view was saved.
            cached.lastViewedAt = Date::now();
            library().insert(cached);
            library().save();
            break;
        }
        case Place::deals: {
            // A drop in both storefronts, so that the list still shows the app once the window is in France.
            DataStore& store = *m_harness->services->clients().dataStore;
            for (const std::string country : {"us", "fr"}) {
                const ITunesApp answered = decodeITunesApp(nlohmann::json::parse(appJson(sold, country)));
                ITunesApp dearer = answered;
                // The dearer record has to go in first. In the United States the price then falls
                // from 59.99 to 49.99 and in France from 59.99 to 39.99; in the opposite order it
                // would be a rise.
                dearer.price = 59.99;
                store.recordApps({dearer}, country);
                store.recordApps({answered}, country);
            }
            break;
        }
        case Place::watchlist: {
            WatchedApp entry(record, own, "us");
            library().insert(entry);
            library().save();
            break;
        }
        case Place::collections:
            // The app goes in as the collection's first entry, in the same step. open() later
            // looks for the name "Work".
            QVERIFY(makeCollection("Work", FirstEntry{record, own, "us"}).has_value());
            break;
        case Place::alerts: {
            AlertRecord alert;
            alert.trackId = record.trackId;
            alert.country = "us";
            alert.platformRaw = std::string(rawValue(own));
            // The name is what open() searches the rows for.
            alert.appName = record.trackName;
            alert.kindRaw = "priceDrop";
            alert.oldPriceText = "$59.99";
            alert.newPriceText = "$49.99";
            alert.date = Date::now();
            library().insert(alert);
            library().save();
            break;
        }
        case Place::compare:
            // Compare is filled through the app's state, not the library, so there is nothing to
            // save.
            m_harness->state->setCompareSelection({CompareEntry{record, own, "us"}});
            break;
        // These places get the app from the fake store once they are opened, so nothing has to be
        // there first. For addApps, fileFromAddApps() does the filling.
        case Place::developer:
        case Place::moreBy:
        case Place::search:
        case Place::topCharts:
        case Place::palette:
        case Place::addApps:
            break;
        }
    }

    /// Chooses the row that names the app, from the keyboard, as a user opens it.
    static bool openRowNamed(QListView& list, const QString& name)
    {
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const QModelIndex index = list.model()->index(row, 0);
            // Lists differ in where they keep the name: it may be in the text shown or in the one
            // for accessibility. The first row that contains it is taken.
            if (index.data(Qt::DisplayRole).toString().contains(name) ||
                index.data(Qt::AccessibleTextRole).toString().contains(name)) {
                // Return acts on the current row, so the row is made current first.
                list.setCurrentIndex(index);
                QTest::keyClick(&list, Qt::Key_Return);
                return true;
            }
        }
        return false;
    }

    /// The list in the page that shows the app.
    static QListView* listNaming(QWidget& page, const QString& name)
    {
        for (QListView* list : page.findChildren<QListView*>()) {
            // Asks for visibility within the page, so that a list on a hidden part of it is passed
            // over even if it holds the name.
            if (!list->isVisibleTo(&page) || list->model() == nullptr) {
                continue;
            }
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data(Qt::DisplayRole).toString().contains(name) ||
                    index.data(Qt::AccessibleTextRole).toString().contains(name)) {
                    return list;
                }
            }
        }
        // Not an error by itself: callers ask again while the rows are loading.
        return nullptr;
    }

    /// Opens the app from the list of the page on top of the window's column.
    void openFromList(const QString& name)
    {
        QListView* list = nullptr;
        // Page and list are looked up afresh at each try, because either may be replaced while the
        // event loop runs. A pointer kept from an earlier try could belong to a page that is gone.
        QTRY_VERIFY_WITH_TIMEOUT((list = listNaming(*m_root->stack().currentPage(), name)) != nullptr, 5000);
        QVERIFY(openRowNamed(*list, name));
    }

    /// The app page on top of the window's column (inside the page that loads a reference first).
    AppDetailPage* shownAppPage() const
    {
        QWidget* top = m_root->stack().currentPage();
        if (auto* page = qobject_cast<AppDetailPage*>(top)) {
            return page;
        }
        // Null when there is no page, or none for an app yet, so that callers can simply try
        // again.
        return top != nullptr ? top->findChild<AppDetailPage*>() : nullptr;
    }

    // Leads from the sidebar to the app's page as a user would. It returns once the app is chosen,
    // not once its page has loaded: the caller waits for that.
    void open(Place place, Sold sold)
    {
        const QString name = QString::fromUtf8(soldApp(sold).name);
        switch (place) {
        case Place::history:
            m_root->selectItem(SidebarItem::history);
            openFromList(name);
            return;
        case Place::deals:
            m_root->selectItem(SidebarItem::deals);
            openFromList(name);
            return;
        case Place::developer:
            m_root->selectItem(SidebarItem::search);
            // The developer's page is pushed by reference on top of Search, and the app is then
            // opened from its list.
            m_root->stack().push(DeveloperRef{kDeveloper, "Cultured Code"});
            openFromList(name);
            return;
        case Place::moreBy: {
            // The page of another app of the developer, chosen in the palette, lists this one under More by.
            const Sold other = sold == Sold::iphone ? Sold::mac : Sold::iphone;
            m_root->selectItem(SidebarItem::search);
            m_root->stack().push(usRecord(other));
            MoreByDeveloperSection* tiles = nullptr;
            // The section has to exist before its list can be searched for the app.
            QTRY_VERIFY_WITH_TIMEOUT(
                (tiles = m_root->stack().currentPage()->findChild<MoreByDeveloperSection*>()) != nullptr, 5000);
            openFromList(name);
            return;
        }
        case Place::search: {
            m_root->selectItem(SidebarItem::search);
            auto* page = qobject_cast<SearchPage*>(m_root->stack().currentPage());
            QVERIFY(page != nullptr);
            page->searchField().lineEdit()->setText(name);
            // Either check alone could pass too early: a pipeline that is not searching may not
            // have begun, and rows may be there while a search still runs.
            QTRY_VERIFY_WITH_TIMEOUT(!page->pipeline().isSearching() && page->resultsView().model().rowCount() > 0,
                                     5000);
            openFromList(name);
            return;
        }
        case Place::topCharts:
            m_root->selectItem(SidebarItem::charts);
            openFromList(name);
            return;
        case Place::watchlist:
            m_root->selectItem(SidebarItem::watchlist);
            openFromList(name);
            return;
        case Place::collections:
        case Place::addApps:
            m_root->selectItem(SidebarItem::collections);
            // Two steps down: first the collection, then the app in it. The second call keeps
            // trying on whatever page is on top, which gives the collection's page time to load.
            openFromList(u"Work"_s);
            openFromList(name);
            return;
        case Place::alerts:
            m_root->selectItem(SidebarItem::alerts);
            openFromList(name);
            return;
        case Place::compare: {
            m_root->selectItem(SidebarItem::compare);
            QAbstractButton* title = nullptr;
            // The entry's title is a button, not a row in a list. prepare() put a single app into
            // Compare, so the first button with this name is the app's.
            QTRY_VERIFY_WITH_TIMEOUT(
                (title = m_root->stack().currentPage()->findChild<QAbstractButton*>(u"openCompareEntry"_s)) != nullptr,
                5000);
            title->click();
            return;
        }
        case Place::palette: {
            m_root->selectItem(SidebarItem::search);
            // The palette lies over the window and is not a page in the stack, so openFromList()
            // cannot reach it: its field is filled and answered directly.
            m_root->setShowQuickSearch(true);
            auto* palette = qobject_cast<QuickSearchPalette*>(&m_root->quickSearchOverlay().palette());
            QVERIFY(palette != nullptr);
            palette->field()->setText(name);
            QTRY_VERIFY_WITH_TIMEOUT(!palette->results().empty(), 5000);
            // Return chooses from the results, and the fake search answers a full name with one
            // app.
            QTest::keyClick(palette->field(), Qt::Key_Return);
            return;
        }
        }
    }

    /// Files the app from the Add Apps sheet of the collection "Work", the window on another platform
    /// than the app's: it is filed for the app's own.
    void fileFromAddApps(Sold sold, Platform windowPlatform)
    {
        const std::optional<RecordId> work = makeCollection("Work");
        QVERIFY(work.has_value());
        std::optional<AppCollection> collection;
        // Creating the collection gave back an id, but the sheet needs the whole collection. Until
        // the collections are read the list counts as empty, and the search for the id is tried
        // again.
        const auto readBack = [&] {
            for (const FiledCollection& filed :
                 m_harness->context->collections.collections().value_or(std::vector<FiledCollection>{})) {
                if (filed.id() == *work) {
                    collection = filed.collection;
                }
            }
            return collection.has_value();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readBack(), 5000);
        // Switched before the sheet is built, so that the sheet sees nothing but the wrong
        // platform from its first moment.
        m_harness->state->setPlatform(windowPlatform);
        AddAppsSheet sheet(*m_harness->context, AddDestination::forCollection(*collection), {});
        sheet.show();
        sheet.searchField().lineEdit()->setText(QString::fromUtf8(soldApp(sold).name));
        QTRY_VERIFY_WITH_TIMEOUT(sheet.model().rowCount() > 0 && !sheet.search().isSearching(), 5000);
        // The first row is the right one, as the fake search finds one app by its full name.
        sheet.toggle(sheet.model().record(0));
        // The entry is written off this thread; entries() waits for the store's worker before each
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!entries().empty(), 5000);
        QCOMPARE(QString::fromStdString(entries().front().platformRaw),
                 QString::fromUtf8(rawValue(soldApp(sold).platform)));
    }

    /// Back from the page to the list it was opened from, then Add to Compare in the app's row menu.
    void compareFromTheList(Sold sold)
    {
        const QString name = QString::fromUtf8(soldApp(sold).name);
        m_root->stack().pop();
        QListView* list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = listNaming(*m_root->stack().currentPage(), name)) != nullptr, 5000);
        int row = 0;
        // The loop needs no limit of its own: listNaming() has just found the name in this list,
        // by the same two roles. Changing the roles in one place means changing them in the other.
        while (!list->model()->index(row, 0).data(Qt::DisplayRole).toString().contains(name) &&
               !list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString().contains(name)) {
            ++row;
        }
        // Comes before the click, whose position is taken from the row's rectangle: a row scrolled
        // out of view has no point inside the viewport to click on.
        list->scrollTo(list->model()->index(row, 0));
        // A row's menu may run its own event loop: it is answered from a timer once it is open, as a user
        // chooses from it.
        bool chosen = false;
        // Starts as true so that the wait below goes on until the timer has seen the menu. The
        // wait ends when the action was chosen or when this turns false.
        bool offered = true;
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            // Null until the menu is open; such a tick does nothing and the next one looks again.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            // Stopped before the action runs, so that no further tick can come in while the menu
            // is being answered.
            chooser.stop();
            QAction* compare = test::actionNamed(*menu, u"Add to Compare"_s);
            offered = compare != nullptr && compare->isEnabled();
            if (offered) {
                compare->trigger();
                chosen = true;
            }
            // Closed in both cases: triggering an action from code leaves the menu open, and a
            // menu with its own event loop would hold up the click below.
            menu->close();
        });
        // Has to run before the event is sent, because sendEvent() may not return until the menu
        // is closed.
        chooser.start(20);
        const QPoint position = list->visualRect(list->model()->index(row, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, position, list->viewport()->mapToGlobal(position));
        QApplication::sendEvent(list->viewport(), &click);
        QTRY_VERIFY_WITH_TIMEOUT(chosen || !offered, 5000);
        QVERIFY2(offered, "the row's menu offers no Add to Compare");
    }

    std::vector<CollectionEntry> entries()
    {
        // Writes run on the store's worker. Waiting for it first and reading through a new context
        // shows what was really saved, not objects still held in memory.
        m_harness->services->storeWorker().waitForDone();
        return m_harness->store->newContext()->fetch<CollectionEntry>();
    }

    // Waits and reads in the same way as entries(), for the watchlist.
    std::vector<WatchedApp> watched()
    {
        m_harness->services->storeWorker().waitForDone();
        return m_harness->store->newContext()->fetch<WatchedApp>();
    }

    /// Acts on the page and checks what it stored or asked: the app's own platform, the record's storefront.
    void act(AppDetailPage& page, Act what, Sold sold, std::size_t storedBefore)
    {
        const std::string own(rawValue(soldApp(sold).platform));
        // Taken from the page, not assumed: a page that follows the window has its record from
        // France by now, one opened for a fixed storefront still has the American one. The checks
        // ask that all that was stored agrees with it.
        const std::string country = page.state().recordStorefront().country;
        QVERIFY2(country == "us" || country == "fr", country.c_str());
        switch (what) {
        case Act::watch: {
            auto* watch = page.findChild<QToolButton*>(u"watchButton"_s);
            QTRY_VERIFY(watch->isEnabled());
            watch->click();
            QTRY_VERIFY_WITH_TIMEOUT(watched().size() > storedBefore, 5000);
            // All rows can be checked, not just the new one: the watchlist, the one place that
            // prepares a watched app, is left out of this act.
            for (const WatchedApp& row : watched()) {
                QCOMPARE(QString::fromStdString(row.platformRaw), QString::fromStdString(own));
                QCOMPARE(row.country, country);
                // Compares the stored record with the country beside it: "us" with euros would
                // mean that the two come from different storefronts.
                QCOMPARE(row.currency, std::optional(currencyOf(country)));
            }
            return;
        }
        case Act::collection: {
            auto* collection = page.findChild<QToolButton*>(u"addToCollectionMenu"_s);
            QTRY_VERIFY(collection->isEnabled());
            // The menu lists the collections once they are read.
            bool chosen = false;
            const auto chooseLater = [&chosen](QMenu& menu) {
                // Missing while the collections are still being read; chosen then stays false and
                // the menu is opened again.
                if (QAction* later = test::actionNamed(menu, u"Later"_s)) {
                    later->trigger();
                    chosen = true;
                }
            };
            // Once chosen is true the menu is not opened again, so a repeated check cannot file
            // the app a second time.
            QTRY_VERIFY(chosen || (test::inspectButtonMenu(*collection, chooseLater) && chosen));
            QTRY_VERIFY_WITH_TIMEOUT(entries().size() > storedBefore, 5000);
            // Covers an entry that was there before as well. When the page was opened from a
            // collection that entry is for "us", so the page must still hold the record from the
            // United States.
            for (const CollectionEntry& row : entries()) {
                QCOMPARE(QString::fromStdString(row.platformRaw), QString::fromStdString(own));
                QCOMPARE(row.country, country);
            }
            return;
        }
        case Act::compare: {
            compareFromTheList(sold);
            // The helper's checks return from the helper alone; without this, a menu that was
            // never answered would be followed by a second, misleading failure.
            if (QTest::currentTestFailed()) {
                return;
            }
            const std::vector<CompareEntry> compared = m_harness->state->compareSelection();
            // Exactly one, since Compare starts out empty: the place that fills it beforehand is
            // left out of this act.
            QCOMPARE(compared.size(), std::size_t(1));
            const CompareEntry& entry = compared.front();
            QCOMPARE(entry.app.trackId, soldApp(sold).trackId);
            QCOMPARE(QString::fromUtf8(rawValue(entry.platform)), QString::fromStdString(own));
            // The list may have been answered again for France, so either storefront is right
            // here. The currency has to match the one that was taken.
            QVERIFY2(entry.country == "us" || entry.country == "fr", entry.country.c_str());
            QCOMPARE(entry.app.currency, std::optional(currencyOf(entry.country)));
            return;
        }
        case Act::purchases: {
            MonetizationBadge* badge = nullptr;
            QTRY_VERIFY((badge = page.findChild<MonetizationBadge*>(u"monetizationBadge"_s)) != nullptr &&
                        badge->isVisible());
            // Cleared just before the click, so that what the page asked the catalog while it
            // loaded is not taken for the popover's requests.
            m_fake->clearRequests();
            badge->click();
            PurchaseDetailsPopover* popover = nullptr;
            // The click creates the popover as a child of the badge. Both flags are needed: not
            // loading could also mean not started.
            QTRY_VERIFY_WITH_TIMEOUT((popover = badge->findChild<PurchaseDetailsPopover*>()) != nullptr &&
                                         popover->didLoad() && !popover->isLoading(),
                                     5000);
            QVERIFY2(!popover->loadError().has_value(), qPrintable(popover->loadError().value_or(QString())));
            // The catalog listed nothing: the popover names the storefront it asked.
            const QString storefront = QString::fromStdString(storefrontOrFirst(country).name);
            QVERIFY2(popover->nothingListedText().contains(storefront), qPrintable(popover->nothingListedText()));
            // For the app with id 7 this is "/apps/7"; catalog requests that end in anything else
            // are passed over below.
            const std::string appPath = "/apps/" + std::to_string(soldApp(sold).trackId);
            for (const test::RecordedRequest& request : m_fake->requests()) {
                if (request.path.starts_with("/api/apps/v1/catalog/") && request.path.ends_with(appPath)) {
                    QCOMPARE(QString::fromStdString(request.path),
                             QString::fromStdString("/api/apps/v1/catalog/" + country + appPath));
                    // The platform is sent as a query value, so it is checked apart from the
                    // storefront, which is part of the path.
                    QCOMPARE(QString::fromStdString(test::queryValue(request, "platform")),
                             QString::fromStdString(own));
                }
            }
            return;
        }
        }
    }

private slots:

    void initTestCase()
    {
        // One store for the whole run: the published prices' address is read once per process.
        m_fake = std::make_unique<test::FakeStore>();
        // Has to come before the first harness is made, which then finds the address already set.
        test::PageHarness::useStoreAndPricesAt(m_fake->baseUrl());
        answerStore();
    }

    void init()
    {
        // Paired with end() in cleanup(): the harness is made and destroyed between the two.
        m_folders.begin();
        m_harness = test::PageHarness::fresh("app-page-routes");
        // Onboarding and the news of this version are marked as seen, so that neither comes up
        // over the window the test works in.
        m_harness->defaults->setBoolean(SettingsKeys::hasOnboarded.key, true);
        m_harness->defaults->set(SettingsKeys::lastSeenWhatsNewVersion.key, std::string(WhatsNew::kVersion));
        m_harness->state->setCountry("us");
    }

    void cleanup()
    {
        // Window first, then harness, then folders: each works on the one that goes after it.
        m_root.reset();
        m_harness.reset();
        // Gives a text about what is still open, which also serves as the failure message; it must
        // be empty.
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void cleanupTestCase() { m_fake.reset(); }

    void aPageActsForItsRecordsPlatformAndStorefront_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Act>("what");
        QTest::addColumn<Sold>("app");

        const std::vector<std::pair<const char*, Place>> places = {
            {"history", Place::history},
            {"deals", Place::deals},
            {"developer page", Place::developer},
            {"more by", Place::moreBy},
            {"search", Place::search},
            {"top charts", Place::topCharts},
            {"watchlist", Place::watchlist},
            {"collections", Place::collections},
            {"alerts", Place::alerts},
            {"compare", Place::compare},
            {"palette", Place::palette},
            {"add apps", Place::addApps},
        };
        const std::vector<std::pair<const char*, Act>> acts = {{"Watch", Act::watch},
                                                               {"Add to Collection", Act::collection},
                                                               {"Add to Compare", Act::compare},
                                                               {"in-app purchases", Act::purchases}};
        // The app sold for both devices is not among them, as its platform depends on where it was
        // viewed. The History test below covers it.
        const std::vector<std::pair<const char*, Sold>> apps = {
            {"an iPhone app", Sold::iphone}, {"a Mac app", Sold::mac}, {"an iPad app", Sold::ipad}};
        // 12 places, 4 acts and 3 apps would make 144 rows. The exceptions take away 3 for the
        // watchlist, 15 for Add to Compare in five places and 4 for the Mac app under More by,
        // which leaves 122.
        for (const auto& [placeName, place] : places) {
            for (const auto& [actName, what] : acts) {
                // The watchlist's app is watched already: Watch there takes it off.
                if (place == Place::watchlist && what == Act::watch) {
                    continue;
                }
                // Compare holds the app already; the palette, a collection's apps and the alerts offer no row
                // menu with Add to Compare.
                if (what == Act::compare &&
                    (place == Place::compare || place == Place::palette || place == Place::collections ||
                     place == Place::addApps || place == Place::alerts)) {
                    continue;
                }
                for (const auto& [appName, app] : apps) {
                    // The developer sells no other Mac app: no page lists the Mac app under More by.
                    if (place == Place::moreBy && app == Sold::mac) {
                        continue;
                    }
                    // The parts make a readable name such as "history, Watch, an iPhone app", by
                    // which a single row can be run.
                    QTest::addRow("%s, %s, %s", placeName, actName, appName) << place << what << app;
                }
            }
        }
    }

    // The window shows the app's own platform in the United States when the page opens; then it switches
    // to another platform and to France, and the user acts from the page.
    void aPageActsForItsRecordsPlatformAndStorefront()
    {
        QFETCH(Place, place);
        QFETCH(Act, what);
        QFETCH(Sold, app);
        const Platform own = soldApp(app).platform;
        // Differs from the app's own in each case: Mac for the iPhone and iPad apps, iPhone for
        // the Mac app.
        const Platform other = own == Platform::mac ? Platform::iphone : Platform::mac;
        m_harness->state->setPlatform(own);
        if (place == Place::addApps) {
            fileFromAddApps(app, other);
            if (QTest::currentTestFailed()) {
                return;
            }
            // The sheet was used with the window on the other platform. Setting it back lets the
            // page open under the same conditions as for the other places.
            m_harness->state->setPlatform(own);
        } else {
            prepare(place, app);
        }
        if (what == Act::collection) {
            // A second collection, apart from "Work", so that the app is not in it yet when the
            // page offers it.
            QVERIFY(makeCollection("Later").has_value());
        }
        // Built once the library is filled, so that the lists find their rows when they first
        // load.
        m_root = std::make_unique<RootView>(*m_harness->context, Destinations::standard());
        m_root->resize(1200, 900);
        m_root->show();
        open(place, app);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Becomes null if the window replaces the page while events are handled, where a plain
        // pointer would be left dangling.
        QPointer<AppDetailPage> page;
        QTRY_VERIFY_WITH_TIMEOUT((page = shownAppPage()) != nullptr && page->state().isRecordOfPage() &&
                                     page->state().app().trackId == soldApp(app).trackId,
                                 5000);
        // Checked once before the switch, so that a wrong platform from the start is not blamed on
        // the switch.
        QCOMPARE(page->state().platform(), own);

        // Both switches come while the page is open. A page that took its platform from the window
        // would now hold the other one.
        m_harness->state->setPlatform(other);
        m_harness->state->setCountry("fr");
        // A page that follows the window's storefront looks the app up there first.
        QTRY_VERIFY_WITH_TIMEOUT(page && page->state().isRecordOfPage() && !page->state().isLoading(DetailTask::lookup),
                                 5000);
        QCOMPARE(page->state().platform(), own);
        // Counted after the switch and right before the act, so that entries from the preparation
        // do not pass for new ones. Add to Compare and the purchases make no use of the number.
        const std::size_t storedBefore = what == Act::watch ? watched().size() : entries().size();
        act(*page, what, app, storedBefore);
    }

    void anAppViewedOnIPadIsActedOnForIPadFromHistory_data()
    {
        QTest::addColumn<bool>("fromPage");

        QTest::newRow("the page opened from History, Watch") << true;
        QTest::newRow("History's row menu, Add to Watchlist") << false;
    }

    // An app sold for iPhone and iPad, viewed with the window on iPad; the window then on Mac. From
    // History the app is acted on for iPad, where it was viewed.
    void anAppViewedOnIPadIsActedOnForIPadFromHistory()
    {
        QFETCH(bool, fromPage);
        const QString name = QString::fromUtf8(soldApp(Sold::both).name);
        // The app is sold for iPhone too, and that is the platform its fixture names. With the
        // window on iPad, its page has to open for iPad.
        m_harness->state->setPlatform(Platform::ipad);
        m_root = std::make_unique<RootView>(*m_harness->context, Destinations::standard());
        m_root->resize(1200, 900);
        m_root->show();
        open(Place::search, Sold::both);
        QPointer<AppDetailPage> viewed;
        QTRY_VERIFY_WITH_TIMEOUT((viewed = shownAppPage()) != nullptr && viewed->state().isRecordOfPage(), 5000);
        QCOMPARE(viewed->state().platform(), Platform::ipad);
        // None means that no view is saved yet, so the check is repeated. The worker is waited for
        // first, as it does the writing.
        const auto viewedFor = [this]() -> std::optional<std::string> {
            m_harness->services->storeWorker().waitForDone();
            const auto rows = m_harness->store->newContext()->fetch<CachedApp>();
            for (const CachedApp& row : rows) {
                if (row.trackId == soldApp(Sold::both).trackId && row.lastViewedAt) {
                    return row.lastViewedPlatform;
                }
            }
            return std::nullopt;
        };
        // The window may not switch before this is saved: the rest of the test relies on a view
        // recorded for iPad.
        QTRY_COMPARE_WITH_TIMEOUT(viewedFor(), std::optional<std::string>("ipad"), 5000);

        // The app is not sold for Mac, so neither the window nor the first device the store names
        // would lead to iPad. What was saved with the view has to.
        m_harness->state->setPlatform(Platform::mac);
        m_root->selectItem(SidebarItem::history);
        if (fromPage) {
            openFromList(name);
            QPointer<AppDetailPage> page;
            QTRY_VERIFY_WITH_TIMEOUT((page = shownAppPage()) != nullptr && page->state().isRecordOfPage(), 5000);
            QCOMPARE(page->state().platform(), Platform::ipad);
            auto* watch = page->findChild<QToolButton*>(u"watchButton"_s);
            QTRY_VERIFY(watch->isEnabled());
            watch->click();
        } else {
            QListView* list = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((list = listNaming(*m_root->stack().currentPage(), name)) != nullptr, 5000);
            int row = 0;
            while (!list->model()->index(row, 0).data(Qt::DisplayRole).toString().contains(name)) {
                ++row;
            }
            // The row's menu pops up without an event loop of its own: it is found open, as a user sees it.
            const QPoint position = list->visualRect(list->model()->index(row, 0)).center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, position, list->viewport()->mapToGlobal(position));
            QApplication::sendEvent(list->viewport(), &click);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
            QAction* watch = nullptr;
            QTRY_VERIFY((watch = test::actionNamed(*menu, u"Add to Watchlist"_s)) != nullptr && watch->isEnabled());
            watch->trigger();
            // Triggering the action from code does not close the menu as a user's click would.
            menu->close();
        }
        // The library was empty of watched apps at the start, so the one row is what this act
        // added.
        QTRY_VERIFY_WITH_TIMEOUT(watched().size() == 1, 5000);
        QCOMPARE(QString::fromStdString(watched().front().platformRaw), u"ipad"_s);
        // The storefront was not switched in this test, so the row is for the one set in init().
        QCOMPARE(watched().front().country, std::string("us"));
    }
};

KORVANE_QTEST_MAIN(AppPageRoutesTest)
#include "AppPageRoutesTest.moc"
