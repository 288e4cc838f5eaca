/*
 * Runs the history, developer, deals, detail, alerts and compare pages and the tray menu on one
 * fake store that prices the same apps in euros for France and in dollars otherwise. A test sets
 * the window's country and platform, acts through menus or state as a user would, then checks that
 * the result follows the record. To look at a page between two storefronts, hold() makes the
 * replies for one country wait at a gate; the test switches country, checks, and opens the gate.
 * The Holding behind this is shared with the store's reply handlers, so its lock guards each
 * access.
 */
#include "app/AppState.h"
#include "app/AppWindows.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/WatchlistActions.h"
#include "app/WatchlistMonitor.h"
#include "components/AppResultsView.h"
#include "components/StoreFailureNote.h"
#include "models/CachedApp.h"
#include "models/Environment.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "services/DataStore.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/Gate.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/alerts/AlertListModel.h"
#include "views/alerts/AlertsPage.h"
#include "views/compare/ComparePage.h"
#include "views/deals/DealsModel.h"
#include "views/deals/DealsPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/developer/DeveloperPage.h"
#include "views/developer/MoreByDeveloperSection.h"
#include "views/history/HistoryPage.h"
#include "views/menus/OpenInWindowCommand.h"
#include "views/menus/TrayMenu.h"
#include "views/reports/PrintReportAction.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <mutex>

using namespace korvane;
using namespace Qt::StringLiterals;
using namespace std::string_literals;

namespace {

// appJson() and the artist record in answerStore() write this 9 out in their text, so change them
// together.
constexpr std::int64_t kDeveloper = 9;

/// The apps of the developer: one sold for iPhone, one for Mac, one for iPad alone.
enum class Sold
{
    iphone,
    mac,
    ipadOnly,
};

// The lookup handler in answerStore() turns these ids back into apps, so the two have to stay in
// step.
std::int64_t trackIdOf(Sold app)
{
    switch (app) {
    case Sold::iphone:
        return 7;
    case Sold::mac:
        return 8;
    case Sold::ipadOnly:
        return 6;
    }
    // Reached only by a value outside the enum. There is no default case, so a compiler can warn
    // when a new app is not handled.
    return 0;
}

// readListed() finds the iPhone app's lines by the word "Things", which the other two names don't
// contain.
std::string nameOf(Sold app)
{
    switch (app) {
    case Sold::iphone:
        return "Things";
    case Sold::mac:
        return "Mac Tool";
    case Sold::ipadOnly:
        return "Sketch Pad";
    }
    return {};
}

/// The platform the app is sold for, as stored.
std::string platformRawOf(Sold app)
{
    // Compared with the platformRaw of the saved WatchedApp row, so the spelling has to be the
    // stored one.
    switch (app) {
    case Sold::iphone:
        return "iphone";
    case Sold::mac:
        return "mac";
    case Sold::ipadOnly:
        return "ipad";
    }
    return {};
}

// The French store answers in euros, the US store in dollars; each record names its own storefront.
std::string appJson(Sold app, const std::string& country)
{
    // Every country other than fr is answered in dollars.
    const bool french = country == "fr";
    const std::string id = std::to_string(trackIdOf(app));
    const std::string kind = app == Sold::mac ? "mac-software" : "software";
    // An iPad-only app has the same kind as an iPhone app, "software", and differs only by its
    // list of devices. The text starts with a comma because it is spliced in behind the kind.
    const std::string families = app == Sold::ipadOnly ? R"(,"supportedDevices":["iPadPro-iPadPro"])" : "";
    // The price is a number with a point while formattedPrice is text in the storefront's own
    // style: 39.99 beside "39,99 €".
    return R"({"trackId":)" + id + R"(,"trackName":")" + nameOf(app) + R"(","kind":")" + kind + R"(")" + families +
           R"(,"artistId":9,"artistName":"Cultured Code","sellerName":"Cultured Code","price":)" +
           (french ? "39.99" : "49.99") + R"(,"currency":")" + (french ? "EUR" : "USD") + R"(","formattedPrice":")" +
           (french ? "39,99 \u20ac" : "$49.99") +
           R"(","description":"To-dos.","version":"3.0","trackViewUrl":"https://apps.example.com/)" + country +
           "/app/id" + id + R"(","artistViewUrl":"https://apps.example.com/)" + country + R"(/developer/id9"})";
}

// resultCount comes from the list itself, so the two can't disagree. The comma test looks at the
// text joined so far, which works because no result is empty.
std::string reply(const std::vector<std::string>& results)
{
    std::string joined;
    for (const std::string& result : results) {
        joined += (joined.empty() ? "" : ",") + result;
    }
    return R"({"resultCount":)" + std::to_string(results.size()) + R"(,"results":[)" + joined + "]}";
}

// Holds the same values as appJson() gives for "us". A page opened with this record therefore sees
// no change when the store answers for the United States; keep the two alike.
ITunesApp usRecord(Sold app)
{
    ITunesApp record;
    record.trackId = trackIdOf(app);
    record.trackName = nameOf(app);
    record.kind = app == Sold::mac ? "mac-software" : "software";
    if (app == Sold::ipadOnly) {
        record.supportedDevices = std::vector<std::string>{"iPadPro-iPadPro"};
    }
    record.artistId = kDeveloper;
    record.artistName = "Cultured Code";
    record.sellerName = "Cultured Code";
    record.price = 49.99;
    record.currency = "USD";
    record.formattedPrice = "$49.99";
    record.description = "To-dos.";
    record.version = "3.0";
    record.trackViewUrl = "https://apps.example.com/us/app/id" + std::to_string(record.trackId);
    record.artistViewUrl = "https://apps.example.com/us/developer/id9";
    return record;
}

/// Where a listed app is added to the watchlist from.
enum class Place
{
    history,
    developer,
    deals,
};

/// What a page holding another storefront's record or list might still offer.
enum class Offer
{
    developerList,
    moreByTiles,
    print,
    viewInAppStore,
    storeLinks,
    /// The header's price and links without a line that says whose they are.
    unnamedHeader,
};

/// Where one app's lines of two storefronts are listed together.
enum class Listing
{
    tray,
    alerts,
    compare,
};

/// The replies of the storefront switched to wait for the gate.
struct Holding
{
    // Guards the other three fields: tests write them while the store's handlers may be reading
    // them.
    std::mutex lock;
    // Null while nothing is held. It is shared so that a handler can go on waiting at its own copy
    // after the field has been reset.
    std::shared_ptr<test::Gate> gate;
    // Only requests for this country wait at the gate; the others are answered at once.
    std::string country;
    /// The one app the developer lookups list; both when none is named.
    std::optional<Sold> listed;
};

} // namespace

// Makes the enums usable as test data, which QTest keeps in QVariant values. The macro has to
// stand outside every namespace.
Q_DECLARE_METATYPE(Sold)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Offer)
Q_DECLARE_METATYPE(Listing)

/// A record is acted on for the platform it is sold for and in the storefront it was answered in: the
/// window's platform or storefront, switched since, never takes its place. The store answers France in
/// euros and the United States in dollars, and sells one app for iPhone and one for Mac.
class AnsweredRecordTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    // Made once in initTestCase() and kept for all tests, while the harness is new for each of
    // them.
    std::unique_ptr<test::FakeStore> m_fake;
    // The same object for the whole run: the reply handlers keep copies of this pointer, so init()
    // clears its fields and doesn't replace it.
    std::shared_ptr<Holding> m_holding = std::make_shared<Holding>();
    std::unique_ptr<test::PageHarness> m_harness;

    // Sets the store's replies for a test. A lookup with an "entity" asks for the developer's
    // apps, one without it for a single app by id.
    void answerStore()
    {
        // The handlers capture this copy rather than the test object, so the state they read lives
        // as long as they do.
        auto holding = m_holding;
        const auto wait = [holding](const test::RecordedRequest& request) {
            std::shared_ptr<test::Gate> gate;
            {
                // The lock is held only to copy the gate. Waiting with it held would block hold()
                // and cleanup(), which take the same lock, and then the gate could not be opened.
                const std::lock_guard guard(holding->lock);
                if (holding->gate && test::queryValue(request, "country") == holding->country) {
                    gate = holding->gate;
                }
            }
            if (gate) {
                gate->wait();
            }
        };
        m_fake->answerWith("/lookup", [wait, holding](const test::RecordedRequest& request) {
            // Waits before anything is read, so a held reply is made up from the state at the time
            // the gate opens.
            wait(request);
            const std::string country = test::queryValue(request, "country");
            if (!test::queryValue(request, "entity").empty()) {
                const std::lock_guard guard(holding->lock);
                // The developer's own record comes first in the list, followed by the apps.
                const std::string artist = R"({"wrapperType":"artist","artistId":9,"artistName":"Cultured Code"})";
                if (holding->listed) {
                    return test::FakeReply::json(reply({artist, appJson(*holding->listed, country)}));
                }
                // Without a named app the iPad-only one is left out, so the developer page lists
                // two rows and the "More by" section one.
                return test::FakeReply::json(
                    reply({artist, appJson(Sold::iphone, country), appJson(Sold::mac, country)}));
            }
            const std::string id = test::queryValue(request, "id");
            // 8 and 6 are picked out; any other id, 7 among them, gets the iPhone app.
            const Sold app = id == "8" ? Sold::mac : id == "6" ? Sold::ipadOnly : Sold::iphone;
            return test::FakeReply::json(reply({appJson(app, country)}));
        });
        for (const char* country : {"us", "fr"}) {
            for (const Sold app : {Sold::iphone, Sold::mac, Sold::ipadOnly}) {
                test::answerNothingMoreOf(*m_fake, trackIdOf(app), country);
            }
        }
        // A manifest without storefronts: there are no published prices to add to those the tests
        // record themselves.
        test::PriceDataHost::serveManifest(*m_fake, R"({"schema":1,"storefronts":[]})");
        m_fake->answer("/api/apps/v1/catalog/us/apps", test::FakeReply::json(R"({"data":[]})"));
    }

    // Call this before switching the window to that country, or the first request may get through
    // before the gate is set.
    void hold(const std::string& country, std::shared_ptr<test::Gate> gate)
    {
        const std::lock_guard guard(m_holding->lock);
        m_holding->gate = std::move(gate);
        m_holding->country = country;
    }

    /// The platform the app was watched for; empty while nothing, or more than one row, is watched.
    std::string watchedPlatform()
    {
        // The watchlist may still be written to on the worker, so its work is finished first. A
        // new context then reads the rows as saved.
        m_harness->services->storeWorker().waitForDone();
        const auto rows = m_harness->store->newContext()->fetch<WatchedApp>();
        return rows.size() == 1 ? rows.front().platformRaw : std::string();
    }

    /// Chooses "Add to Watchlist" in the menu of the list's row, as soon as it is enabled (once the
    /// watchlist is read).
    static bool watchFromRowMenu(QListView& list, int row)
    {
        bool chosen = false;
        test::inspectContextMenu(list, list.model()->index(row, 0), [&chosen](QMenu& menu) {
            // Looked up anew in each menu opened. When the entry is missing or still disabled,
            // nothing is chosen and the caller can try again.
            QAction* watch = test::actionNamed(menu, u"Add to Watchlist"_s);
            if (watch != nullptr && watch->isEnabled()) {
                watch->trigger();
                chosen = true;
            }
        });
        return chosen;
    }

    static void watchOnce(QListView& list, int row)
    {
        bool chosen = false;
        // The macro evaluates its condition many times. "chosen ||" keeps a choice that has
        // succeeded from being made again, and the assignment remembers it between tries.
        QTRY_VERIFY(chosen || (chosen = watchFromRowMenu(list, row)));
    }

    // The app is saved as viewed just now before the page is built, so the history opens with that
    // one entry.
    void watchInHistory(Sold app)
    {
        CachedApp cached(usRecord(app), "us", Date::now());
        cached.lastViewedAt = Date::now();
        m_harness->store->mainContext().insert(cached);
        m_harness->store->mainContext().save();
        HistoryPage page(*m_harness->context);
        page.resize(700, 520);
        page.show();
        auto* list = page.findChild<QListView*>(u"historyList"_s);
        QVERIFY(list != nullptr);
        // A day's heading, then the app.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // The menu is opened only once here, unlike on the developer page, so the watchlist has to
        // be loaded first or the entry would still be disabled.
        QTRY_VERIFY(page.findChild<WatchedKeys*>()->isLoaded());
        // The row's menu pops up without an event loop of its own: it is found open, as a user sees it.
        const QPoint position = list->visualRect(list->model()->index(1, 0)).center();
        // Sent to the viewport, since the position from visualRect() is in the viewport's
        // coordinates; the global one tells where the menu opens.
        QContextMenuEvent click(QContextMenuEvent::Mouse, position, list->viewport()->mapToGlobal(position));
        QApplication::sendEvent(list->viewport(), &click);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QAction* watch = test::actionNamed(*menu, u"Add to Watchlist"_s);
        QVERIFY2(watch != nullptr && watch->isEnabled(), qPrintable(test::actionTexts(*menu).join(u'|')));
        watch->trigger();
        // Closed by hand, so that no popup is left open when the page goes out of scope.
        menu->close();
    }

    void watchOnDeveloperPage(Sold app)
    {
        {
            // Set before the page is built, because the page asks for the developer's apps: with a
            // single app listed, row 0 is the one to watch.
            const std::lock_guard guard(m_holding->lock);
            m_holding->listed = app;
        }
        DeveloperPage page(DeveloperRef{kDeveloper, "Cultured Code"}, *m_harness->context);
        page.resize(900, 600);
        page.show();
        QListView& list = *page.results().listView();
        QTRY_VERIFY(list.model()->rowCount() == 1 && !page.loader().isLoading());
        watchOnce(list, 0);
    }

    void watchInDeals(Sold app)
    {
        ITunesApp record = usRecord(app);
        DataStore& store = *m_harness->services->clients().dataStore;
        // Recorded first at 49.99 and then at 19.99. The order matters: the fall from one to the
        // other is what makes the deal.
        store.recordApps({record}, "us");
        record.price = 19.99;
        store.recordApps({record}, "us");
        DealsPage page(*m_harness->context);
        page.resize(1100, 700);
        page.show();
        QTRY_COMPARE(page.loader().deals().size(), std::size_t{1});
        int row = 0;
        QTRY_VERIFY(page.model().rowCount() > 0);
        // Skips the headings above the deal. The rows are awaited first and exactly one deal is
        // loaded, so the loop comes to a row that is no heading.
        while (page.model().index(row, 0).data(DealsModel::IsHeaderRole).toBool()) {
            ++row;
        }
        std::unique_ptr<QMenu> menu;
        // Builds the row's menu afresh on each call, so that it reflects the watchlist as read by
        // then. The menu before it is deleted, so a returned action is valid only until the next
        // call.
        const auto watchEntry = [&]() -> QAction* {
            menu.reset(page.makeRowMenu(page.model().record(row).deal, &page));
            QAction* watch = test::actionNamed(*menu, u"Add to Watchlist"_s);
            return watch != nullptr && watch->isEnabled() ? watch : nullptr;
        };
        QTRY_VERIFY(watchEntry() != nullptr);
        // Asks for the entry again, because the macro above may have evaluated it more than once
        // and keeps no action.
        watchEntry()->trigger();
    }

    /// Watches the iPhone app in each storefront at a price above the one the store now answers, and
    /// checks the prices: each storefront drops in its own currency.
    void watchAndCheck(const std::vector<std::string>& countries)
    {
        // Each row starts at 59.99 and the store answers 49.99 in dollars or 39.99 in euros, so
        // every storefront given has one drop.
        ModelContext& store = m_harness->store->mainContext();
        for (const std::string& country : countries) {
            ITunesApp record = usRecord(Sold::iphone);
            // usRecord() is in dollars, so the French row gets its own currency and text; a fall
            // can then be told within one currency.
            if (country == "fr") {
                record.currency = "EUR";
                record.formattedPrice = "59,99 \u20ac";
            }
            record.price = 59.99;
            WatchedApp watched(record, Platform::iphone, country);
            store.insert(watched);
        }
        // Saved before the refresh, so that the monitor finds the rows.
        store.save();
        m_harness->context->monitor.refresh();
        // The harness is new for each test and has no earlier refresh, so a value here means that
        // this one is done.
        QTRY_VERIFY(m_harness->context->monitor.lastRefresh().has_value());
    }

    /// The lines that name the app where `listing` lists it, once it lists one per storefront.
    void readListed(Listing listing, std::size_t storefronts, QStringList& lines)
    {
        // The other entries of the tray menu don't name the app and are left out.
        const auto named = [](const QStringList& texts) {
            return texts.filter(u"Things"_s);
        };
        switch (listing) {
        case Listing::tray: {
            QMenu menu;
            TrayMenu tray(menu, m_harness->context->storeWorker, m_harness->context->monitor,
                          m_harness->context->notifier,
                          {[] {}, [] {},
                           [] {
                           }});
            // Assigns inside the condition, so that the lines of the last try are the ones handed
            // back.
            QTRY_VERIFY(static_cast<std::size_t>((lines = named(test::actionTexts(menu))).size()) == storefronts);
            return;
        }
        case Listing::alerts: {
            AlertsPage page(*m_harness->context);
            page.resize(700, 520);
            page.show();
            // A day's heading, then the alerts.
            QTRY_COMPARE(static_cast<std::size_t>(page.model().rowCount()), storefronts + 1);
            // Starts behind the heading in row 0: with two storefronts, rows 1 and 2 are read.
            for (int row = 1; row <= static_cast<int>(storefronts); ++row) {
                lines << page.model().index(row, 0).data(Qt::DisplayRole).toString();
            }
            return;
        }
        case Listing::compare: {
            for (const std::string& country : {"us"s, "fr"s}) {
                // The app's catalog request fails in both storefronts, which is what makes the
                // page write its note about in-app purchases.
                m_fake->answer("/api/apps/v1/catalog/" + country + "/apps/7", test::FakeReply::withStatus(404));
            }
            std::vector<CompareEntry> entries;
            for (const std::string& country : {"us"s, "fr"s}) {
                entries.push_back({usRecord(Sold::iphone), Platform::iphone, country});
                // Stops at the number asked for, so a count of 1 compares the United States alone.
                if (entries.size() == storefronts) {
                    break;
                }
            }
            m_harness->state->setCompareSelection(entries);
            ComparePage page(*m_harness->context);
            page.resize(1100, 800);
            page.show();
            QTRY_VERIFY(page.purchaseFailures().size() == storefronts && !page.isLoadingPurchases());
            // All apps that failed share one line of the note, so two storefronts still give a
            // single line here.
            lines = page.failureNote().text().split(u'\n').filter(u"in-app purchases"_s);
            return;
        }
        }
    }

private slots:

    void initTestCase()
    {
        // One store for the whole run: the published prices' address is read once per process.
        m_fake = std::make_unique<test::FakeStore>();
        // Done once for the run, before the first harness is built.
        test::PageHarness::useStoreAndPricesAt(m_fake->baseUrl());
    }

    void init()
    {
        m_folders.begin();
        {
            // Clears what the last test held or listed, so that every test starts with no gate and
            // with both of the developer's apps.
            const std::lock_guard guard(m_holding->lock);
            m_holding->gate.reset();
            m_holding->country.clear();
            m_holding->listed.reset();
        }
        answerStore();
        m_harness = test::PageHarness::fresh("answered-record");
        // The starting point for all tests: the window shows the United States on iPhone until a
        // test switches it.
        m_harness->state->setCountry("us");
        m_harness->state->setPlatform(Platform::iphone);
    }

    void cleanup()
    {
        {
            // A test that fails early returns before it opens its gate. Opening it here lets the
            // waiting replies end before the harness is taken down.
            const std::lock_guard guard(m_holding->lock);
            if (m_holding->gate) {
                m_holding->gate->open();
            }
        }
        m_harness.reset();
        // Asked only after the harness is gone, since until then its own files may be in use. A
        // text that is not empty fails the test and is shown as the reason.
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void cleanupTestCase() { m_fake.reset(); }

    void aListedAppIsWatchedForThePlatformItIsSoldFor_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Sold>("app");

        QTest::newRow("history, an iPhone app, the window on Mac") << Place::history << Sold::iphone;
        QTest::newRow("history, a Mac app, the window on iPhone") << Place::history << Sold::mac;
        QTest::newRow("developer page, an iPhone app, the window on Mac") << Place::developer << Sold::iphone;
        QTest::newRow("developer page, a Mac app, the window on iPhone") << Place::developer << Sold::mac;
        QTest::newRow("deals, an iPhone app, the window on Mac") << Place::deals << Sold::iphone;
        QTest::newRow("deals, a Mac app, the window on iPhone") << Place::deals << Sold::mac;
        // The hardest case to tell apart: the app's kind is that of an iPhone app and the window
        // is on iPhone, so only the list of devices leads to "ipad".
        QTest::newRow("developer page, an iPad-only app, the window on iPhone") << Place::developer << Sold::ipadOnly;
    }

    // The window shows the other platform than the app's: the app is still watched for its own.
    void aListedAppIsWatchedForThePlatformItIsSoldFor()
    {
        QFETCH(Place, place);
        QFETCH(Sold, app);
        // Always another platform than the app's own: the iPhone app meets a window on Mac, the
        // other two a window on iPhone.
        m_harness->state->setPlatform(app == Sold::iphone ? Platform::mac : Platform::iphone);
        switch (place) {
        case Place::history:
            watchInHistory(app);
            break;
        case Place::developer:
            watchOnDeveloperPage(app);
            break;
        case Place::deals:
            watchInDeals(app);
            break;
        }
        // A failed check inside a helper leaves only that helper, so the test has to stop by
        // itself.
        if (QTest::currentTestFailed()) {
            return;
        }
        // Empty until exactly one row is saved; the platform is compared only after that.
        QTRY_VERIFY(!watchedPlatform().empty());
        QCOMPARE(QString::fromStdString(watchedPlatform()), QString::fromStdString(platformRawOf(app)));
    }

    void nothingOfTheOtherStorefrontIsOfferedWhileTheNewOneIsAsked_data()
    {
        QTest::addColumn<Offer>("offer");

        QTest::newRow("developer page's list") << Offer::developerList;
        QTest::newRow("app page's More by tiles") << Offer::moreByTiles;
        QTest::newRow("app page's Print in the menus") << Offer::print;
        QTest::newRow("app page's View in App Store") << Offer::viewInAppStore;
        QTest::newRow("app page's store links") << Offer::storeLinks;
        QTest::newRow("app page's header, not saying whose price it shows") << Offer::unnamedHeader;
    }

    // Switched from the United States to France while France's answers are held: the page shows or
    // offers nothing of the US record or list, and once France answers it offers France's.
    void nothingOfTheOtherStorefrontIsOfferedWhileTheNewOneIsAsked()
    {
        QFETCH(Offer, offer);
        // This page needs its own steps, as it is another page type; the remaining offers are all
        // parts of the app's page.
        if (offer == Offer::developerList) {
            DeveloperPage page(DeveloperRef{kDeveloper, "Cultured Code"}, *m_harness->context);
            page.resize(900, 600);
            page.show();
            QListView& list = *page.results().listView();
            QTRY_VERIFY(list.model()->rowCount() == 2 && !page.loader().isLoading());
            auto gate = std::make_shared<test::Gate>();
            // The gate is set before the switch, so that France's very first reply is caught.
            hold("fr", gate);
            m_harness->state->setCountry("fr");
            // Waits until the page has taken up the switch. Checked sooner, the list would still
            // rightly be the US one.
            QTRY_VERIFY(page.loader().isLoading());
            // Hiding the list and emptying it are both accepted; the old rows just may not be on
            // view.
            QVERIFY2(!list.isVisible() || list.model()->rowCount() == 0, "the US list is offered under France");
            gate->open();
            QTRY_VERIFY(list.isVisible() && !page.loader().isLoading());
            QCOMPARE(page.results().storefront().country, "fr"s);
            return;
        }

        // No storefront or platform of its own, so the page follows the window and takes part in
        // the switch.
        AppDetailPage page(usRecord(Sold::iphone), std::nullopt, std::nullopt, *m_harness->context);
        page.resize(900, 2400);
        page.show();
        // More by is built once the developer's apps are answered.
        MoreByDeveloperSection* tiles = nullptr;
        QTRY_VERIFY((tiles = page.findChild<MoreByDeveloperSection*>()) != nullptr);
        // One tile: the developer's two apps without the one whose page this is.
        QTRY_VERIFY(tiles->model().rowCount() == 1 && page.state().isRecordOfPage());
        // Asks the same question three times: true before the switch, false while France is held,
        // true again once it has answered.
        const auto offered = [&]() -> bool {
            switch (offer) {
            case Offer::developerList:
                break;
            case Offer::moreByTiles:
                return tiles->model().rowCount() > 0;
            case Offer::print:
                // The action is looked up by window, so this tells whether the menus could print
                // this page now.
                return PrintReportActions::shared().actionFor(page.window()).has_value();
            case Offer::viewInAppStore: {
                auto* button = page.findChild<QPushButton*>(u"viewInAppStore"_s);
                return button != nullptr && button->isEnabled();
            }
            case Offer::storeLinks:
                for (const QToolButton* link : page.findChildren<QToolButton*>()) {
                    // isVisibleTo() asks whether the link would show along with the page, whatever
                    // the state of the window.
                    if (link->text().contains(u"App Store"_s) && link->isVisibleTo(&page)) {
                        return true;
                    }
                }
                return false;
            case Offer::unnamedHeader: {
                auto* note = page.findChild<QLabel*>(u"storefrontLookupPending"_s);
                // Turned round: a header counts as unnamed when the note is missing, hidden or
                // doesn't say "United States". While France is held the note has to be there and
                // name the US.
                return note == nullptr || !note->isVisibleTo(&page) || !note->text().contains(u"United States"_s);
            }
            }
            return false;
        };
        // Without this check, the one below could pass for an offer that was never there.
        QTRY_VERIFY2(offered(), "nothing offered before the switch");

        auto gate = std::make_shared<test::Gate>();
        hold("fr", gate);
        m_harness->state->setCountry("fr");
        QTRY_VERIFY(!page.state().isRecordOfPage());
        // France's answer is held, so the page stays as the user sees it once the switch has been laid out.
        QTRY_VERIFY2(!offered(), "the US record is offered under France");
        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(page.state().isRecordOfPage(), 5000);
        // The euro shows that it is France's answer which the page now holds, and not the US
        // record taken back.
        QCOMPARE(page.state().app().currency, std::optional<std::string>("EUR"));
        QTRY_VERIFY2(offered(), "France's record is not offered once answered");
    }

    // An empty column stands for a page without a storefront or platform of its own, which then
    // takes the window's us and iphone.
    void openInNewWindowOpensTheAppAsItsPageShowsIt_data()
    {
        QTest::addColumn<QString>("pageCountry");
        QTest::addColumn<QString>("pagePlatform");
        QTest::addColumn<QString>("openedCountry");
        QTest::addColumn<QString>("openedPlatform");

        QTest::newRow("a page of the window's storefront and platform")
            << QString() << QString() << u"us"_s << u"iphone"_s;
        QTest::newRow("a page of its own storefront") << u"fr"_s << QString() << u"fr"_s << u"iphone"_s;
        QTest::newRow("a page of its own platform") << QString() << u"ipad"_s << u"us"_s << u"ipad"_s;
    }

    // The window shows the United States on iPhone; File › Open in New Window opens the app in the
    // storefront and for the platform of the page that shows it.
    void openInNewWindowOpensTheAppAsItsPageShowsIt()
    {
        QFETCH(QString, pageCountry);
        QFETCH(QString, pagePlatform);
        QFETCH(QString, openedCountry);
        QFETCH(QString, openedPlatform);
        std::optional<AppRef> opened;
        // The opener is set for the whole process and writes to a local variable. The guard below
        // is declared after that variable, so it removes the opener before the variable goes.
        AppWindows::setOpener([&opened](const AppRef& ref, AppWindows::Placement) { opened = ref; });
        const auto forget = qScopeGuard([] { AppWindows::setOpener({}); });
        QWidget menuHost;
        OpenInWindowCommand command(menuHost, *m_harness->state);
        // Empty text becomes nullopt rather than an empty country, so the page follows the window.
        const std::optional<std::string> country =
            pageCountry.isEmpty() ? std::nullopt : std::optional(pageCountry.toStdString());
        const std::optional<Platform> platform =
            pagePlatform.isEmpty() ? std::nullopt : std::optional(platformFromStoredRaw(pagePlatform.toStdString()));
        AppDetailPage page(usRecord(Sold::iphone), country, platform, *m_harness->context);
        page.resize(900, 1200);
        page.show();
        // The command is built before the page and not told of it; it becomes enabled once the
        // page is shown.
        QTRY_VERIFY(command.newWindow()->isEnabled());
        command.newWindow()->trigger();
        QVERIFY(opened.has_value());
        QCOMPARE(QString::fromStdString(opened->country), openedCountry);
        QCOMPARE(QString::fromStdString(std::string(rawValue(opened->platform))), openedPlatform);
    }

    // The lines are beginnings of the expected texts. The tray's end at the dash, so the price
    // that follows isn't part of the comparison.
    void oneAppInTwoStorefrontsIsToldApart_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<QStringList>("countries");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("tray, two storefronts")
            << Listing::tray << QStringList{u"us"_s, u"fr"_s}
            << QStringList{u"Things (United States) \u2014 "_s, u"Things (France) \u2014 "_s};
        QTest::newRow("alerts, two storefronts")
            << Listing::alerts << QStringList{u"us"_s, u"fr"_s}
            << QStringList{u"Things (France) dropped in price"_s, u"Things (United States) dropped in price"_s};
        // A single storefront must not be named, not even France while the window shows the United
        // States.
        QTest::newRow("alerts, one storefront")
            << Listing::alerts << QStringList{u"fr"_s} << QStringList{u"Things dropped in price"_s};
        // The note uses the short codes US and FR where the tray and the alerts write the
        // country's name.
        QTest::newRow("compare's failed purchases, two storefronts")
            << Listing::compare << QStringList{u"us"_s, u"fr"_s}
            << QStringList{u"Couldn't load the in-app purchases of Things (US), Things (FR)."_s};
        QTest::newRow("compare's failed purchases, one storefront")
            << Listing::compare << QStringList{u"us"_s}
            << QStringList{u"Couldn't load the in-app purchases of Things."_s};
    }

    // The same app in the United States and France, in dollars and euros, reads apart: each line names
    // its storefront. Alone it is named as it is.
    void oneAppInTwoStorefrontsIsToldApart()
    {
        QFETCH(Listing, listing);
        QFETCH(QStringList, countries);
        QFETCH(QStringList, lines);
        // The compare page gets its apps directly from the state and needs no watchlist or price
        // check.
        if (listing != Listing::compare) {
            std::vector<std::string> codes;
            for (const QString& country : countries) {
                codes.push_back(country.toStdString());
            }
            watchAndCheck(codes);
        }
        QStringList listed;
        readListed(listing, static_cast<std::size_t>(countries.size()), listed);
        if (QTest::currentTestFailed()) {
            return;
        }
        // With equal numbers and each expected beginning found in some line, the order is left
        // open. "Things dropped in price" also rejects a line that starts with "Things (France)".
        QCOMPARE(listed.size(), lines.size());
        for (const QString& line : lines) {
            QVERIFY2(std::any_of(listed.begin(), listed.end(),
                                 [&line](const QString& shown) { return shown.startsWith(line); }),
                     qPrintable(listed.join(u" | "_s)));
        }
    }
};

KORVANE_QTEST_MAIN(AnsweredRecordTest)
#include "AnsweredRecordTest.moc"
