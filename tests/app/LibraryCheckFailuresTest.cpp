/*
 * Breaks one table of a fresh library, starts a check, a load or a page, and demands that the
 * screen tells the failure instead of an answer. A test row pairs an entry of libraryCases() with
 * one LibraryDamage. openBroken() prepares the library and starts the application on it, then
 * runPlace() works the control and collects the shown text. The test method compares that text
 * with the expected words and goes on to recorded times, store requests or Try Again, depending on
 * the place. The fake store serves the whole run; library and harness belong to one row.
 */
#include "app/DealsService.h"
#include "app/DemoDataService.h"
#include "app/MyAppsService.h"
#include "app/PageContext.h"
#include "app/SharedClients.h"
#include "app/StoreWorker.h"
#include "app/WatchlistMonitor.h"
#include "components/StoreFailureNote.h"
#include "models/AlertRecord.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/BrokenLibrary.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/ShownLabels.h"
#include "views/deals/DealsPage.h"
#include "views/deals/DealsToolbar.h"
#include "views/detail/AppDetailPage.h"
#include "views/myapps/MyAppsPage.h"
#include "views/settings/GeneralSettingsTab.h"
#include "views/settings/PriceAlertsSettingsTab.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <optional>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;

namespace {

/// The checks and loaders that read the library outside a live query, each through the control
/// that starts it.
enum class LibraryPlace
{
    priceCheck,
    dealsScan,
    myAppsUpdates,
    sampleData,
    priceHistory,
    rankHistory,
};

// One row of the expectations. The text looked for on screen is `told` with the damage's own words
// appended, so `told` has to end exactly where those words begin, including its colon and space or
// its line break.
struct LibraryCase
{
    const char* name;
    LibraryPlace place;
    /// The table whose reads fail.
    const char* table;
    /// Opens what tells the failure; SQLite's words follow it.
    QString told;
    /// Texts of an answer that the failure must never read as.
    QStringList answers;
};

// Built once and handed out by reference. The test data carries a position in this vector, not the
// row itself, and openBroken() keeps a reference to a row, so the vector must not change while the
// tests run.
const std::vector<LibraryCase>& libraryCases()
{
    static const std::vector<LibraryCase> cases = {
        {"Settings › Price Alerts › Check Now",
         LibraryPlace::priceCheck,
         "ZWATCHEDAPP",
         u"Couldn't check prices: Korvane's library couldn't be read: "_s,
         {u"Last checked now"_s, u"checked now"_s}},
        {"Deals › Scan for Deals",
         LibraryPlace::dealsScan,
         "ZCACHEDAPP",
         u"Couldn't check for deals: Korvane's library couldn't be read: "_s,
         {u"No Deals Yet"_s, u"Checked "_s}},
        {"My Apps › Check for Updates",
         LibraryPlace::myAppsUpdates,
         "ZOWNEDAPP",
         u"Couldn't check for updates: Korvane's library couldn't be read: "_s,
         {u"checked "_s}},
        {"Settings › Load Sample Data, the alerts unreadable",
         LibraryPlace::sampleData,
         "ZALERTRECORD",
         u"The sample library could not be saved.\n"_s,
         {u"Added "_s, u" watched"_s}},
        {"app page, price history",
         LibraryPlace::priceHistory,
         "ZPRICEPOINT",
         u"Couldn't load the price history. Korvane's library couldn't be read: "_s,
         {u"No price recorded yet"_s, u"No price changes recorded"_s}},
        {"app page, chart rank history",
         LibraryPlace::rankHistory,
         "ZRANKPOINT",
         u"Couldn't load the chart rank history. Korvane's library couldn't be read: "_s,
         {u"First rank recorded"_s}},
    };
    return cases;
}

/// The Try Again of the shown note whose text opens with `told`.
QPushButton* tryAgainOf(const QWidget& page, const QString& told)
{
    // A note counts when it is visible within the page, opens with `told` and shows its button.
    // Hidden notes stay in the widget tree, so a search without the visibility checks could return
    // a button that the user cannot see. Gives null when no note fits, which the callers test.
    for (const StoreFailureNote* note : page.findChildren<StoreFailureNote*>()) {
        if (note->isVisibleTo(&page) && note->text().startsWith(told) && note->retryButton().isVisibleTo(&page)) {
            return &note->retryButton();
        }
    }
    return nullptr;
}

// Answers a lookup for one id. Ids 1 to 6 are the paid chart entries and cost 4.99, higher ids are
// free: id 3 gives "price":4.990000 and id 7 gives "price":0.000000, since std::to_string writes
// six decimals.
std::string lookupRecord(std::int64_t id)
{
    const double price = id <= 6 ? 4.99 : 0.0;
    return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" + std::to_string(id) +
           R"(","kind":"mac-software","price":)" + std::to_string(price) +
           R"(,"currency":"USD","version":"2.0","description":"Complete."})";
}

// Used both by fill(), which records the histories, and by runPlace(), which opens the page. The
// shared id 101 is what ties the page to the stored rows.
ITunesApp pageApp()
{
    ITunesApp app = appRecord(101, "Foo Writer", 1.99);
    app.kind = "mac-software";
    app.currency = "USD";
    app.description = "Foo Writer is a calm place to write.";
    return app;
}

} // namespace

// Lets a LibraryDamage travel through a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(LibraryDamage)

/// Every check and loader of the window that reads the library outside a live query, with a table of
/// the library unreadable: the place tells the failure with SQLite's words, records no time of a check,
/// asks the store nothing on the strength of the failed read, shows none of its answers and writes
/// nothing twice.
class LibraryCheckFailuresTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;
    // Outlives the rows: made in initTestCase() and kept until cleanupTestCase(), with its
    // requests cleared before each row.
    std::unique_ptr<FakeStore> m_fake;
    std::optional<BrokenLibrary> m_library;
    std::unique_ptr<PageHarness> m_app;

    // Valid between openBroken() and cleanup(); outside that span there is no harness to
    // dereference.
    PageContext& context() { return *m_app->context; }

    /// Writes the place's rows into a library.
    static void fill(LibraryPlace place, Store& store)
    {
        // Runs on the library before the application opens it. The country "us" used in these rows
        // is the one that openBroken() sets in the application's state.
        ModelContext library(store);
        switch (place) {
        case LibraryPlace::priceCheck: {
            WatchedApp watched(appRecord(7, "App 7", 0.99), Platform::iphone, "us");
            library.insert(watched);
            break;
        }
        case LibraryPlace::dealsScan: {
            DataStore apps(store);
            apps.recordApps({appRecord(1, "App 1", 0.99), appRecord(2, "App 2", 0.99)}, "us");
            break;
        }
        case LibraryPlace::myAppsUpdates: {
            OwnedApp owned;
            owned.trackId = 7;
            owned.country = "us";
            owned.platformRaw = "iphone";
            owned.name = "App 7";
            owned.sourceRaw = "manual";
            owned.storeVersion = "1.0";
            library.insert(owned);
            break;
        }
        // Starts from an empty library, so that the count of watched apps after the failed load
        // can be compared with 0.
        case LibraryPlace::sampleData:
            break;
        case LibraryPlace::priceHistory:
        // Both histories get the same app and the same rank point. The two cases then differ in
        // the table that fails and not in what was stored.
        case LibraryPlace::rankHistory: {
            DataStore apps(store);
            apps.recordApps({pageApp()}, "us");
            apps.recordRankPoints(ChartPosition{"top-free", std::string("Productivity"), 3, std::nullopt}, 101, "us",
                                  Date::now());
            break;
        }
        }
        // Keeps what was inserted through `library` above, the watched app or the owned app.
        library.save();
    }

    /// The application opens a library of the row's own, its table already failing to read as the row says.
    void openBroken(const LibraryCase& row, LibraryDamage damage)
    {
        // The library has to exist before the harness, which opens its file by path. The lambda
        // may hold `row` by reference because the rows live in a static vector.
        m_library.emplace(
            "library-failures", [&row](Store& store) { fill(row.place, store); }, row.table, damage);
        m_app = std::make_unique<PageHarness>(m_library->file());
        m_app->state->setCountry("us");
    }

    /// Runs the place from its control; gives what it then shows (and what was reported of it).
    QString runPlace(LibraryPlace place, std::unique_ptr<QWidget>& page)
    {
        // The widget is handed to the caller through `page`, since the test still looks for Try
        // Again after this returns. When a wait runs out, the result is a short sentence instead
        // of the shown text; it cannot contain the expected words, so the row fails and prints
        // what got stuck.
        switch (place) {
        case LibraryPlace::priceCheck: {
            WatchlistMonitor& monitor = context().monitor;
            // Connected before the click so that no change is missed. Two signals make one whole
            // check: refreshing turns on, then off.
            QSignalSpy ended(&monitor, &WatchlistMonitor::isRefreshingChanged);
            auto* tab = new PriceAlertsSettingsTab(context());
            page.reset(tab);
            tab->show();
            tab->findChild<QPushButton*>(u"checkNowButton"_s)->click();
            if (!QTest::qWaitFor([&ended] { return ended.count() == 2; })) {
                return u"the check did not end"_s;
            }
            // Lets updates that are still queued reach the labels before their text is read.
            QCoreApplication::processEvents();
            // The label's text is put behind "Last checked " so that it can be held against the
            // forbidden answers: a label reading "now" would give "Last checked now", which the
            // row rules out.
            return u"Last checked "_s + tab->findChild<QLabel*>(u"lastChecked"_s)->text() + u'\n' + shownLabels(*tab);
        }
        case LibraryPlace::dealsScan: {
            auto* deals = new DealsPage(context());
            page.reset(deals);
            deals->resize(1100, 700);
            deals->show();
            // The page loads by itself when shown. Scanning starts after that load and the cloud
            // check have ended, so the text collected later belongs to the scan.
            if (!QTest::qWaitFor(
                    [deals] { return deals->loader().hasLoaded() && !deals->loader().isCheckingCloud(); })) {
                return u"the deals did not load"_s;
            }
            QSignalSpy scanning(&context().deals, &DealsService::isScanningChanged);
            deals->toolbar().scanButton().click();
            if (!QTest::qWaitFor([&scanning] { return scanning.count() == 2; })) {
                return u"the scan did not end"_s;
            }
            QCoreApplication::processEvents();
            return shownLabels(*deals);
        }
        case LibraryPlace::myAppsUpdates: {
            MyAppsService& service = context().myApps;
            // Has to be listening before the page is shown, because the showing itself starts the
            // check and there is no button to press.
            QSignalSpy checking(&service, &MyAppsService::isCheckingUpdatesChanged);
            // Every showing of My Apps checks for updates.
            page.reset(new MyAppsPage(context()));
            page->show();
            if (!QTest::qWaitFor([&checking] { return checking.count() == 2; })) {
                return u"the check did not end"_s;
            }
            QCoreApplication::processEvents();
            return shownLabels(*page);
        }
        case LibraryPlace::sampleData: {
            DemoDataService& demo = context().demo;
            QSignalSpy working(&demo, &DemoDataService::isWorkingChanged);
            // The status label tells that the save failed, but SQLite's words come with this
            // signal, so both are collected.
            QSignalSpy unsaved(&context().storeWorker, &StoreWorker::changeNotSaved);
            auto* tab = new GeneralSettingsTab(context(), [] {});
            page.reset(tab);
            tab->show();
            tab->findChild<QPushButton*>(u"loadSampleButton"_s)->click();
            if (!QTest::qWaitFor([&working] { return working.count() == 2; })) {
                return u"the load did not end"_s;
            }
            QCoreApplication::processEvents();
            QString shown = tab->findChild<QLabel*>(u"sampleStatus"_s)->text();
            // Each report's second argument goes on a line of its own below the status. That line
            // break matches the one closing `told` in the sample row: "The sample library could
            // not be saved.", a new line, then the reason.
            for (const QList<QVariant>& report : unsaved) {
                shown += u'\n' + report.at(1).toString();
            }
            return shown;
        }
        case LibraryPlace::priceHistory:
        case LibraryPlace::rankHistory:
            // The page reads its histories without a click. The empty text returned here is
            // replaced by the caller, which polls the labels itself.
            page.reset(new AppDetailPage(pageApp(), "us", Platform::mac, context()));
            page->resize(1000, 2400);
            page->show();
            return {};
        }
        return {};
    }

private slots:

    void initTestCase()
    {
        m_locale = std::make_unique<LocaleGuard>();
        m_fake = std::make_unique<FakeStore>();
        // Set before the first row creates a harness, so that the application's store and price
        // addresses lead to the fake store.
        PageHarness::useStoreAndPricesAt(m_fake->baseUrl());
        m_fake->answerWith("/lookup", lookupAnswer(lookupRecord));
        // An empty list of storefronts, so no published prices mix with what the library holds.
        m_fake->answer(std::string(PriceDataHost::kPublishedPath) + "manifest.json",
                       FakeReply::json(R"({"schema":1,"storefronts":[]})"));
        // The sample's charts: six paid apps and four free ones.
        m_fake->answer("/us/mac/charts/36",
                       FakeReply::html(chartPageWithSegments(
                           R"({"chart":"top-paid","shelves":[{"items":[{"adamId":"1"},{"adamId":"2"},)"
                           R"({"adamId":"3"},{"adamId":"4"},{"adamId":"5"},{"adamId":"6"}]}]},)"
                           R"({"chart":"top-free","shelves":[{"items":[{"adamId":"7"},{"adamId":"8"},)"
                           R"({"adamId":"9"},{"adamId":"10"}]}]})")));
        // Any path below this prefix gets a feed without entries.
        m_fake->answerPrefix("/us/rss/", FakeReply::json(R"({"feed":{"entry":[]}})"));
    }

    void init()
    {
        // The rows that demand no lookup would otherwise see requests left by an earlier row.
        m_fake->clearRequests();
        // No earlier check's time or published prices' stamp stands in any row.
        std::filesystem::remove(UserDefaults::standard().file());
    }

    void cleanup()
    {
        // The harness goes first because it works on the library's file.
        m_app.reset();
        m_library.reset();
    }

    void cleanupTestCase()
    {
        m_fake.reset();
        m_locale.reset();
    }

    void aFailedReadOfTheLibraryIsToldAsAFailure_data()
    {
        QTest::addColumn<int>("placeIndex");
        QTest::addColumn<LibraryDamage>("damage");
        // Crosses all places with all kinds of damage. The first column is the position in
        // libraryCases(), which the test method turns back into a row.
        for (std::size_t index = 0; index < libraryCases().size(); ++index) {
            for (const LibraryDamage damage : kLibraryDamages) {
                QTest::addRow("%s × %s", libraryCases()[index].name, libraryDamageName(damage))
                    << static_cast<int>(index) << damage;
            }
        }
    }

    void aFailedReadOfTheLibraryIsToldAsAFailure()
    {
        QFETCH(int, placeIndex);
        QFETCH(LibraryDamage, damage);
        const LibraryCase& row = libraryCases()[static_cast<std::size_t>(placeIndex)];
        // Joins the place's opening with the words of this damage, giving the whole sentence that
        // must be on screen.
        const QString told = row.told + QString::fromUtf8(libraryDamageWords(damage));
        openBroken(row, damage);
        // The fake store has its sample charts under /us/mac/, so the platform must be mac for the
        // load to find them.
        if (row.place == LibraryPlace::sampleData) {
            m_app->state->setPlatform(Platform::mac);
        }

        // Declared in the test method so that the widget dies when the method returns, before
        // cleanup() takes away the context it uses.
        std::unique_ptr<QWidget> page;
        QString shown = runPlace(row.place, page);
        if (row.place == LibraryPlace::priceHistory || row.place == LibraryPlace::rankHistory) {
            // Whether or not it comes, what is shown then says what is missing.
            static_cast<void>(QTest::qWaitFor([&] { return shownLabels(*page).contains(told); }));
            shown = shownLabels(*page);
        }
        QVERIFY2(shown.contains(told), qPrintable(u"\u201C%1\u201D is not shown:\n%2"_s.arg(told, shown)));
        // Telling the failure is not enough: a page that shows the error beside "No Deals Yet"
        // would still fail here.
        for (const QString& answer : row.answers) {
            QVERIFY2(!shown.contains(answer), qPrintable(u"\u201C%1\u201D shown:\n%2"_s.arg(answer, shown)));
        }

        // A check whose own read failed is no check: no time, and nothing asked of the store.
        switch (row.place) {
        case LibraryPlace::priceCheck:
            QVERIFY(!context().monitor.lastRefresh());
            QVERIFY(m_fake->requestsFor("/lookup").empty());
            break;
        case LibraryPlace::dealsScan:
            QVERIFY(!context().deals.lastScan());
            QVERIFY(m_fake->requestsFor("/lookup").empty());
            break;
        case LibraryPlace::myAppsUpdates: {
            QVERIFY(!context().myApps.lastUpdateCheck());
            QVERIFY(m_fake->requestsFor("/lookup").empty());
            // Try Again stands ready, as the watchlist's does: My Apps unread greys nothing without a word.
            const QPushButton* retry = tryAgainOf(*page, row.told.section(u':', 0, 0));
            // The note is found by the part of `told` before its first colon, "Couldn't check for
            // updates". The button must be enabled as well as visible.
            QVERIFY2(retry != nullptr && retry->isEnabled(), "Try Again is not offered");
            break;
        }
        case LibraryPlace::sampleData: {
            // Nothing of the sample stayed, so that a load once the library reads stores it once.
            m_library->mend();
            // Reads through the application's own store, after the damage was mended, to see what
            // the failed load left behind.
            ModelContext library(*m_app->store);
            QCOMPARE(library.fetchCount<WatchedApp>(), 0);
            // Alerts are the very table this row breaks, so they are counted for the I/O error
            // alone; the watched apps are counted under each damage.
            if (damage == LibraryDamage::ioError) {
                QCOMPARE(library.fetchCount<AlertRecord>(), 0);
            }
            break;
        }
        case LibraryPlace::priceHistory:
        case LibraryPlace::rankHistory: {
            // Try Again reads again: once the disk reads, the history shows.
            QPushButton* retry = tryAgainOf(*page, row.told.section(u'.', 0, 0));
            // The note is found by its first sentence, such as "Couldn't load the price history",
            // which is `told` up to the first full stop.
            QVERIFY2(retry != nullptr, "no Try Again is offered");
            // Damage that cannot be mended ends the row with the button's presence. Otherwise the
            // click must make the failure text disappear, polled because the new read ends later.
            if (m_library->mends()) {
                m_library->mend();
                retry->click();
                QTRY_VERIFY2(!shownLabels(*page).contains(row.told), qPrintable(shownLabels(*page)));
            }
            break;
        }
        }
    }
};

KORVANE_QTEST_MAIN(LibraryCheckFailuresTest)
#include "LibraryCheckFailuresTest.moc"
