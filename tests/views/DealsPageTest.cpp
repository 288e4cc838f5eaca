/*
 * Drives the real deals page against a fake store and checks what it shows: its state, wording,
 * list, banner, menus and failure notes. One fake store serves the whole run, while each test row
 * gets its own app harness and database file. A test usually records prices, sets the replies,
 * opens the page and waits for the loader to settle before it acts. Replies are shared with the
 * store's handlers under a mutex, and gates hold an answer back until the test opens them. The
 * last tests call the listing's rules without a page.
 */
#include "views/deals/DealsPage.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DealsService.h"
#include "app/PageContext.h"
#include "app/PriceSeedService.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "components/ContentUnavailableView.h"
#include "components/CountryPicker.h"
#include "components/LinkButton.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "models/Environment.h"
#include "models/PricePoint.h"
#include "models/SeedManifest.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/Gate.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/StoreFailures.h"
#include "views/deals/BorrowedBanner.h"
#include "views/deals/DealsListing.h"
#include "views/deals/DealsModel.h"
#include "views/deals/DealsToolbar.h"
#include "views/shell/Destinations.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

using namespace korvane;
using namespace korvane::test;

namespace {

/// What the fake store answers for the published manifest and the lookups; the test changes it.
struct Replies
{
    // Guards the plain fields below, which a test changes while a handler may be reading them. The
    // counter is atomic and is polled without it.
    std::mutex mutex;
    // Empty stands for the default answer, a manifest without storefronts.
    std::string manifest;
    // Null lets a request through at once; a closed gate makes its handler wait.
    std::shared_ptr<Gate> manifestGate;
    /// The manifest's failing status, when it fails.
    std::optional<int> manifestStatus;
    // Holds lookups back in the same way, apart from the manifest, so that a test can stall one
    // and let the other run.
    std::shared_ptr<Gate> lookupGate;
    // Counts lookups that got past the gate, failing ones included. It rises just before the reply
    // is returned, so a count above zero doesn't yet mean that the page has the answer.
    std::atomic<int> lookupsAnswered = 0;
    /// How the lookups fail, when they do.
    std::optional<StoreFailure> lookupFailure;
};

// The catalog path of the United States storefront, "us" being part of it; a request for another
// storefront wouldn't match.
const std::string kDealsCatalogApps = "/api/apps/v1/catalog/us/apps";

/// What the deals list asks the store for beside the prices, each of which may fail.
enum class DealsPart
{
    thinRecordDetails,
    macBuilds,
};

const std::string kManifestPath = "/file/halvercot-prices/v1/manifest.json";

// Makes an app the list can show without asking the store. The price is left to the caller, as
// recordDeal sets it twice.
ITunesApp dealApp(std::int64_t trackId, const std::string& name)
{
    ITunesApp app = appRecord(trackId, name);
    app.currency = "USD";
    app.sellerName = "Seller " + std::to_string(trackId);
    // A complete record: no lookup is needed to show it.
    app.description = "An app.";
    return app;
}

// Keeps the list's order, so comparing with a fixed vector also checks the order; a test that
// doesn't care sorts the ids first.
std::vector<std::int64_t> dealIds(const std::vector<Deal>& deals)
{
    std::vector<std::int64_t> ids;
    for (const Deal& deal : deals) {
        ids.push_back(deal.app.trackId);
    }
    return ids;
}

QStringList texts(const QList<QPushButton*>& buttons)
{
    QStringList result;
    for (const QPushButton* button : buttons) {
        result << button->text();
    }
    return result;
}

// Finds one of the state's actions by its exact wording and returns null if the current state
// doesn't offer it. The tests click the result directly, so they first wait for the state that has
// the button.
QPushButton* button(DealsPage& page, const QString& text)
{
    for (QPushButton* action : page.stateActions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// How many of the widget's pixels are drawn in about that colour.
int inkOf(QWidget& widget, const QColor& colour)
{
    const QImage image = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Adds up the differences of the three channels, so that the softened edges of letters
            // still count. A pixel off by 10, 8 and 5 differs by 23 and is counted; one off by 15
            // in each differs by 45 and isn't.
            const int distance = std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                                 std::abs(pixel.blue() - colour.blue());
            count += distance < 40 ? 1 : 0;
        }
    }
    return count;
}

// Builds a manifest that tests hand straight to the price service, with no request made. The order
// of the codes is kept, which matters where the first collected storefront is the one suggested.
SeedManifest manifestOf(const std::vector<std::string>& codes)
{
    SeedManifest manifest;
    for (const std::string& code : codes) {
        SeedManifest::Entry entry;
        entry.country = code;
        manifest.storefronts.push_back(entry);
    }
    return manifest;
}

} // namespace

// Lets both enums travel through QTest's data columns. The macro specialises a Qt template and has
// to stand outside any namespace.
Q_DECLARE_METATYPE(DealsPart)
Q_DECLARE_METATYPE(korvane::test::StoreFailure)

class DealsPageTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    // The guard is made before the fake store and let go after it, so the locale holds for the
    // whole run.
    std::unique_ptr<LocaleGuard> m_locale;
    std::unique_ptr<FakeStore> m_fake;
    // The store's handlers hold copies of this pointer for the whole run. init() therefore clears
    // the fields in place; putting a new object here would leave the handlers reading the old one.
    std::shared_ptr<Replies> m_replies = std::make_shared<Replies>();
    std::unique_ptr<PageHarness> m_app;
    // Points into m_app, so it is valid from init() until cleanup() lets the harness go.
    AppState* m_state = nullptr;

    DataStore& dataStore() { return *m_app->services->clients().dataStore; }

    PriceSeedService& priceSeed() { return m_app->context->priceSeed; }

    // Makes a price drop the way the app would learn of one: the record is stored at the old
    // price, then again at the new one. An "after" of 0 puts the deal under "Gone Free", a lower
    // price above 0 under "Price Drops". The app is taken by value, so the caller's record keeps
    // its price.
    void recordDeal(const std::string& country, ITunesApp app, double before, double after)
    {
        app.price = before;
        dataStore().recordApps({app}, country);
        app.price = after;
        dataStore().recordApps({app}, country);
    }

    std::unique_ptr<DealsPage> openPage()
    {
        auto page = std::make_unique<DealsPage>(*m_app->context);
        // The tester watches the model from before the first load and fails the running test if
        // the model breaks Qt's rules on rows and signals. As a child of the page it goes when the
        // page does.
        new QAbstractItemModelTester(&page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     page.get());
        page->resize(1100, 700);
        page->show();
        return page;
    }

    // Sets the manifest and closes a gate in front of it. A test that wants the document served
    // without delay calls open() on the result at once. cleanup() opens the gate stored last, so a
    // test that calls this twice must open the earlier gate itself.
    std::shared_ptr<Gate> holdManifest(std::string document)
    {
        auto gate = std::make_shared<Gate>();
        std::lock_guard lock(m_replies->mutex);
        m_replies->manifest = std::move(document);
        m_replies->manifestGate = gate;
        return gate;
    }

    // Lookups need no document: once the gate opens, the handler makes up a complete record for
    // the requested ids.
    std::shared_ptr<Gate> holdLookups()
    {
        auto gate = std::make_shared<Gate>();
        std::lock_guard lock(m_replies->mutex);
        m_replies->lookupGate = gate;
        return gate;
    }

private slots:

    void initTestCase()
    {
        m_locale = std::make_unique<LocaleGuard>();
        // One store for the whole run: the published prices' address is read once per process.
        m_fake = std::make_unique<FakeStore>();
        // The overrides must be in place before the first harness is made, since services built
        // earlier could already have read the real addresses.
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL"}) {
            Environment::overrideValue(variable, m_fake->baseUrl());
        }
        auto replies = m_replies;
        m_fake->answerWith(kManifestPath, [replies](const RecordedRequest&) {
            std::unique_lock lock(replies->mutex);
            // The reply's ingredients are copied when the request arrives. A change made while the
            // request waits at its gate affects later requests, not this one.
            const auto gate = replies->manifestGate;
            const std::string document = replies->manifest;
            const auto status = replies->manifestStatus;
            // Unlocked before waiting, because cleanup() and the tests need the same mutex while a
            // request is held. Waiting with it locked would leave the test stuck and the gate
            // shut.
            lock.unlock();
            if (gate) {
                gate->wait();
            }
            // A failing status takes precedence over a manifest that is also set.
            if (status) {
                return FakeReply::withStatus(*status);
            }
            // Unless a test says otherwise, the host publishes no storefront: an answer, not a failure.
            return FakeReply::json(document.empty() ? std::string(R"({"schema":1,"storefronts":[]})") : document);
        });
        // Each id gets a record with a description, so it counts as complete, at a price of 0.99.
        // Tests that scan rely on that price to decide whether a drop is found.
        const auto looked = lookupAnswer([](std::int64_t id) {
            return R"({"trackId":)" + std::to_string(id) +
                   R"(,"trackName":"Looked Up","description":"Complete.","price":0.99,"currency":"USD"})";
        });
        m_fake->answerWith("/lookup", [replies, looked](const RecordedRequest& request) {
            std::unique_lock lock(replies->mutex);
            const auto gate = replies->lookupGate;
            const auto failure = replies->lookupFailure;
            lock.unlock();
            if (gate) {
                gate->wait();
            }
            // Counted after the gate, so a lookup still held back isn't reported as answered.
            ++replies->lookupsAnswered;
            return failure ? failingReply(*failure) : looked(request);
        });
    }

    void init()
    {
        // Comes first because the harness below places its database under the data folder.
        m_folders.begin();
        {
            // The inner block releases the mutex before the harness is built, whose requests may
            // reach the handlers.
            std::lock_guard lock(m_replies->mutex);
            m_replies->manifest.clear();
            m_replies->manifestGate.reset();
            m_replies->manifestStatus.reset();
            m_replies->lookupGate.reset();
            m_replies->lookupsAnswered = 0;
            m_replies->lookupFailure.reset();
        }
        // Put back before every row, as whatTheListCouldNotLearnIsTold replaces this answer with a
        // failure.
        m_fake->answer(kDealsCatalogApps, FakeReply::json(R"({"data":[]})"));
        m_fake->clearRequests();
        // Numbers the database files through the run, deals-1.store, deals-2.store and so on, so
        // that one row can't see another's prices.
        static int opened = 0;
        m_app = std::make_unique<PageHarness>(AppPaths::dataDir() / ("deals-" + std::to_string(++opened) + ".store"));
        m_state = m_app->state.get();
        // Tests start in the United States; those about another storefront switch before opening
        // the page or while it is open.
        m_state->setCountry("us");
    }

    void cleanup()
    {
        {
            std::lock_guard lock(m_replies->mutex);
            // Opens whatever is still shut before the harness goes. QTest calls cleanup() after a
            // failed test too, and a handler left waiting would hold up the teardown.
            for (const auto& gate : {m_replies->manifestGate, m_replies->lookupGate}) {
                if (gate) {
                    gate->open();
                }
            }
        }
        m_app.reset();
        // Asked after the harness is gone, because a database still in use would be reported as
        // left open. An empty text means nothing was.
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void cleanupTestCase()
    {
        m_fake.reset();
        m_locale.reset();
    }

    void anEmptyStorefrontExplainsAndOffersAScan()
    {
        auto page = openPage();
        // With no apps recorded and no storefront published there is nothing to compare or to
        // borrow, so the explanation ends by advising to browse charts, and a scan is the one
        // action.
        QTRY_COMPARE(page->state(), DealsState::noDealsYet);
        // The state can be right while the check of the published prices still runs; the texts are
        // read once that has ended.
        QTRY_VERIFY(!page->loader().isCheckingCloud());
        QCOMPARE(page->unavailableView().title(), QString("No Deals Yet"));
        QCOMPARE(page->unavailableView().description(),
                 QString("Korvane spots deals by comparing prices it has recorded over time, so drops appear once a "
                         "price actually changes.\n\nBrowse some charts first so there are prices to compare."));
        QCOMPARE(texts(page->stateActions()), QStringList{"Scan for Deals"});
        QCOMPARE(page->subtitle(), QString("United States"));
    }

    void anUncollectedStorefrontOffersACollectedOne()
    {
        // The manifest names three storefronts, the number the text repeats. The United States are
        // offered although Britain comes first.
        priceSeed().applyManifest(manifestOf({"gb", "us", "de"}));
        m_state->setCountry("fr");
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::notCollected);
        QCOMPARE(page->unavailableView().title(), QString("France Isn't Collected Yet"));
        QCOMPARE(page->unavailableView().description(),
                 QString("Korvane tracks prices on 3 storefronts, and France isn't one of them yet. You can look at "
                         "United States deals instead, or scan this storefront yourself \u2014 that builds history "
                         "from today onward."));
        QCOMPARE(texts(page->stateActions()), (QStringList{"Show United States Deals", "Scan France"}));

        // A collected storefront without deals has nothing to borrow.
        m_state->setCountry("de");
        QTRY_COMPARE(page->state(), DealsState::noDealsYet);
    }

    void checkingShowsWhilePublishedPricesAreRead()
    {
        priceSeed().applyManifest(manifestOf({"us"}));
        // With the gate shut the page's request can't finish, so the checking state lasts as long
        // as the test needs to look at it.
        auto gate = holdManifest(R"({"schema":1,"storefronts":[{"country":"us"}]})");
        PriceDataHost::serveChanges(*m_fake, "us", R"({"schema":1,"storefronts":[{"country":"us","apps":{}}]})");
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::checking);
        QCOMPARE(page->unavailableView().title(), QString("Checking for Deals"));
        QCOMPARE(page->unavailableView().description(),
                 QString("Looking for prices recorded since you were last here."));
        // No action is offered during the check; nothing could be scanned or retried yet.
        QVERIFY(page->stateActions().isEmpty());
        gate->open();
        QTRY_COMPARE(page->state(), DealsState::noDealsYet);
    }

    // The first visit asks the host for its storefronts, which fails otherwise than an earlier check did
    // that still stands: the failure told is the one of the request just made.
    void theFirstVisitTellsTheFailureOfTheRequestItMade()
    {
        {
            std::lock_guard lock(m_replies->mutex);
            // Two different statuses tell the requests apart: 404 belongs to the check made
            // beforehand, 503 to the one the page makes.
            m_replies->manifestStatus = 404;
        }
        // Loading the sample checks the published prices, while the host answers 404.
        QVERIFY(!QCoro::waitFor(priceSeed().refreshPublishedIfDue("us", true)));
        {
            std::lock_guard lock(m_replies->mutex);
            m_replies->manifestStatus = 503;
        }
        m_fake->clearRequests();
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::checkFailed);
        // One request shows that the page asked the host itself, so the 503 in the text can't come
        // from a remembered failure.
        QCOMPARE(m_fake->requestsFor(kManifestPath).size(), std::size_t(1));
        QCOMPARE(page->unavailableView().description(),
                 QString("Couldn't check the published prices: Price data server returned 503."));
    }

    // The published prices could not be had: not "No Deals Yet" but why, with Try Again; over a list
    // of deals already recorded, a line that says so.
    void aFailedCheckOfThePublishedPricesIsToldInPlaceOfNoDeals()
    {
        // The gate is opened at once: the manifest is served and the price changes are what fails.
        holdManifest(R"({"schema":1,"storefronts":[{"country":"us"}]})")->open();
        PriceDataHost::failChanges(*m_fake, "us", 503);
        // The launch's refresh fails before the page opens: the page's own check is not due yet, and
        // the failure still stands.
        QVERIFY(!QCoro::waitFor(priceSeed().refreshPublishedIfDue("us", false)));
        // Forgets the launch's requests, so that the next check on the changes' path speaks of the
        // page alone. It finds none, which means that the failure shown is the one remembered.
        m_fake->clearRequests();
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::checkFailed);
        QVERIFY(m_fake->requestsFor(PriceDataHost::changesPath("us")).empty());
        QCOMPARE(page->unavailableView().title(), QString("Couldn't Check the Published Prices"));
        QCOMPARE(page->unavailableView().description(),
                 QString("Couldn't check the published prices: Price data server returned 503."));
        QCOMPARE(texts(page->stateActions()), QStringList{"Try Again"});
        // Without deals the failure fills the page and the note above the list stays blank. Once a
        // deal is listed, the same words move into the note.
        QVERIFY(page->failureNote().text().isEmpty());

        // Try Again scans; a deal is recorded meanwhile, and the list shows under the failure.
        recordDeal("us", dealApp(5, "Sketches"), 4.99, 1.99);
        m_fake->clearRequests();
        button(*page, "Try Again")->click();
        QTRY_COMPARE(dealIds(page->loader().deals()), std::vector<std::int64_t>{5});
        QCOMPARE(m_fake->requestsFor(PriceDataHost::changesPath("us")).size(), std::size_t(1));
        QCOMPARE(page->state(), DealsState::list);
        QCOMPARE(page->failureNote().text(),
                 QString("Couldn't check the published prices: Price data server returned 503."));

        // Once the host answers, the note goes.
        PriceDataHost::serveChanges(*m_fake, "us", R"({"schema":1,"storefronts":[{"country":"us","apps":{}}]})");
        page->failureNote().retryButton().click();
        QTRY_VERIFY(page->failureNote().text().isEmpty());
        QCOMPARE(page->state(), DealsState::list);
    }

    // A scan made while the published prices fail: the header tells the scan, the title the check that
    // failed, so that the page never reads as both done and failed.
    void aScanMadeWhileThePublishedPricesFailIsToldApart()
    {
        holdManifest(R"({"schema":1,"storefronts":[{"country":"us"}]})")->open();
        PriceDataHost::failChanges(*m_fake, "us", 404);
        ITunesApp steady = dealApp(6, "Steady");
        // The same price that the fake lookups answer, so the scan succeeds without finding a
        // drop. The list stays empty and the failed check keeps the page.
        steady.price = 0.99;
        dataStore().recordApps({steady}, "us");
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::checkFailed);
        button(*page, "Try Again")->click();
        // Waits for a finished scan as well as for an idle service: just after the click no scan
        // may have begun, and idle alone would pass too early.
        QTRY_VERIFY(!m_app->context->deals.isScanning() && m_app->context->deals.lastScan().has_value());
        QTRY_COMPARE(page->state(), DealsState::checkFailed);
        QVERIFY2(page->subtitle().startsWith("Checked "), qPrintable(page->subtitle()));
        QCOMPARE(page->unavailableView().title(), QString("Couldn't Check the Published Prices"));
        QCOMPARE(page->unavailableView().description(),
                 QString("Couldn't check the published prices: Price data server returned 404."));

        // A scan that fails is the check the title names.
        {
            // Now the lookups fail and with them the scan itself, so the title changes from the
            // published prices to the check for deals.
            std::lock_guard lock(m_replies->mutex);
            m_replies->lookupFailure = StoreFailure::serverError;
        }
        button(*page, "Try Again")->click();
        QTRY_VERIFY(m_app->context->deals.lastScanError().has_value());
        QTRY_COMPARE(page->unavailableView().title(), QString("Couldn't Check for Deals"));
    }

    // A scan that failed after one that succeeded is told on every showing of Deals until a scan
    // succeeds, and the header names the time of the last answered scan as that, beside the failure.
    void aFailedScanIsToldOnEveryShowingUntilAScanSucceeds()
    {
        recordDeal("us", dealApp(11, "Sketches"), 4.99, 0);
        auto page = openPage();
        // The page's own first check must be over, or its end could be mistaken for that of the
        // scan started next.
        QTRY_VERIFY(page->loader().hasLoaded() && !page->loader().isCheckingCloud());
        page->toolbar().scanButton().click();
        QTRY_VERIFY(!m_app->context->deals.isScanning() && m_app->context->deals.lastScan().has_value());
        QTRY_VERIFY(!page->loader().isCheckingCloud());
        QVERIFY2(!page->subtitle().contains("failed"), qPrintable(page->subtitle()));

        {
            std::lock_guard lock(m_replies->mutex);
            m_replies->lookupFailure = StoreFailure::serverError;
        }
        page->toolbar().scanButton().click();
        QTRY_VERIFY(m_app->context->deals.lastScanError().has_value());
        QTRY_VERIFY(!m_app->context->deals.isScanning());
        // Copied as text, because the service drops its error when a later scan succeeds and the
        // words are still needed to check that they are gone.
        const QString told = QString::fromStdString(*m_app->context->deals.lastScanError());
        QTRY_VERIFY2(page->loader().failures().contains(told), qPrintable(page->loader().failures().join('\n')));
        QVERIFY2(page->subtitle().contains("Last answered scan: Checked "), qPrintable(page->subtitle()));
        QVERIFY2(page->subtitle().endsWith(" \u00b7 latest scan failed \u00b7 United States"),
                 qPrintable(page->subtitle()));

        // Deals shown again, as after a visit to the Watchlist.
        page.reset();
        // A new page over the same app context. The failure must come back from the deals service,
        // as the old page and its loader no longer exist.
        page = openPage();
        QTRY_VERIFY(page->loader().hasLoaded() && !page->loader().isCheckingCloud());
        QVERIFY2(page->loader().failures().contains(told), qPrintable(page->loader().failures().join('\n')));
        QVERIFY2(page->subtitle().contains(" \u00b7 latest scan failed \u00b7 "), qPrintable(page->subtitle()));

        {
            std::lock_guard lock(m_replies->mutex);
            m_replies->lookupFailure.reset();
        }
        // The third scan is answered: the service forgets the error, and the note and the header's
        // "latest scan failed" go with it.
        page->toolbar().scanButton().click();
        QTRY_VERIFY(!m_app->context->deals.lastScanError().has_value());
        QTRY_VERIFY(!page->loader().failures().contains(told));
        QTRY_VERIFY2(!page->subtitle().contains("failed"), qPrintable(page->subtitle()));
    }

    void theListNarrowsAndSaysWhyItIsEmpty()
    {
        for (int i = 1; i <= 7; ++i) {
            // Apps 1 and 2 become free and 3 to 7 drop to 1.99, which fills both sections of the
            // list.
            recordDeal("us", dealApp(i, "App " + std::to_string(i)), 4.99, i <= 2 ? 0 : 1.99);
        }
        auto page = openPage();
        QTRY_COMPARE(page->loader().deals().size(), std::size_t(7));
        QCOMPARE(page->state(), DealsState::list);
        const DealsModel& model = page->model();
        // Seven deals and two headings make nine rows: "Gone Free" at 0 with its deals at 1 and 2,
        // then "Price Drops" at 3 with five more.
        QCOMPARE(model.rowCount(), 9);
        QCOMPARE(model.record(0).title, QString("Gone Free"));
        QCOMPARE(model.record(0).count, 2);
        QCOMPARE(model.record(3).title, QString("Price Drops"));
        QCOMPARE(model.record(3).count, 5);
        QCOMPARE(page->subtitle(), QString("7 found \u00b7 United States"));

        // The spaces around the word are dropped, as the message quotes just "Foo".
        page->setQuery(QStringLiteral("  Foo  "));
        QCOMPARE(page->state(), DealsState::noMatches);
        QCOMPARE(page->unavailableView().title(), QString("No Matches"));
        QCOMPARE(page->unavailableView().description(), QString("None of the 7 deals match \u201CFoo\u201D."));
        // The button must empty the search field too, not just the filter behind it, or the field
        // would show a search no longer applied.
        button(*page, "Clear Search")->click();
        QCOMPARE(page->toolbar().searchField().text(), QString());
        QCOMPARE(page->state(), DealsState::list);

        // None of the deals is a Mac app; a search of spaces alone is no search.
        page->setDealPlatform(DealPlatform::mac);
        page->setQuery(QStringLiteral("   "));
        QCOMPARE(page->state(), DealsState::noneForPlatform);
        QCOMPARE(page->unavailableView().title(), QString("No Mac Deals"));
        QCOMPARE(page->unavailableView().description(),
                 QString("7 deals found, none of them Mac apps. Deals on iPhone apps that merely run on Apple Silicon "
                         "aren't counted here."));
        button(*page, "Show All Platforms")->click();
        QCOMPARE(page->state(), DealsState::list);
        // The choice made by the button is also written to the settings, as "all", and so holds
        // for the next page.
        QCOMPARE(m_app->defaults->defaults().string(SettingsKeys::dealPlatform.key), std::optional<std::string>("all"));

        page->setQuery(QStringLiteral("app 3"));
        // The search ignores letter case, so "app 3" finds "App 3". Two rows remain, a heading and
        // its deal; the section without a match loses its heading.
        QCOMPARE(page->subtitle(), QString("1 of 7 \u00b7 United States"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.record(0).title, QString("Price Drops"));

        page->setQuery(QString());
        // The default order is labelled "Sort"; a chosen one shows its own name on the button.
        QCOMPARE(page->toolbar().sortButton().text(), QString("Sort"));
        page->setDealSort(DealSort::name);
        QCOMPARE(page->toolbar().sortButton().text(), QString("Name"));
    }

    void theSortMenuMarksTheOrderTheListIsIn_data()
    {
        QTest::addColumn<QString>("stored"); // a null text: none stored
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QStringList>("listed");
        // Zeta is recorded after Alpha and so is the newer drop. Newest first and by name thus
        // give opposite orders, and a mix-up can't go unnoticed.
        const QStringList newest{"Zeta", "Alpha"};
        QTest::newRow("none stored") << QString() << "Newest" << newest;
        QTest::newRow("an order of no release") << "cheapestFirst"
                                                << "Newest" << newest;
        // Stored keys are matched with their letter case: "Name" isn't "name" and falls back to
        // newest first.
        QTest::newRow("an order in other letter case") << "Name"
                                                       << "Newest" << newest;
        QTest::newRow("an order") << "name"
                                  << "Name" << QStringList{"Alpha", "Zeta"};
    }

    // The menu's one marked row is the order of the list, whatever the settings file holds.
    void theSortMenuMarksTheOrderTheListIsIn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, marked);
        QFETCH(QStringList, listed);
        // The setting is written before the page opens, since the toolbar and list take their
        // order from it then.
        if (!stored.isNull()) {
            m_app->defaults->set(SettingsKeys::dealSort.key, stored.toStdString());
        }
        recordDeal("us", dealApp(1, "Alpha"), 4.99, 3.99);
        recordDeal("us", dealApp(2, "Zeta"), 4.99, 0.99);
        auto page = openPage();
        QTRY_COMPARE(page->loader().deals().size(), std::size_t(2));
        QStringList shown;
        for (int row = 0; row < page->model().rowCount(); ++row) {
            // Headings are skipped; their records hold no deal to name.
            if (page->model().record(row).kind == DealRow::Kind::deal) {
                shown << QString::fromStdString(page->model().record(row).deal.app.trackName);
            }
        }
        QCOMPARE(shown, listed);
        QStringList checked;
        // Collects every marked row instead of looking for the expected one, so a second mark
        // fails the test as well.
        for (const QAction* action : page->toolbar().sortButton().menu()->actions()) {
            if (action->isChecked()) {
                checked << action->text();
            }
        }
        QCOMPARE(checked, QStringList{marked});
    }

    void theStorefrontPickersNameStaysClearOfItsArrow_data()
    {
        QTest::addColumn<QString>("country");
        QTest::newRow("short name") << "fr";
        QTest::newRow("two words") << "us";
        QTest::newRow("long name") << "ae";
    }

    // The menu arrow is drawn in the picker's corner: the name is centred in room that leaves it clear.
    void theStorefrontPickersNameStaysClearOfItsArrow()
    {
        QFETCH(QString, country);
        m_state->setCountry(country.toStdString());
        auto page = openPage();
        auto* picker = page->findChild<CountryPicker*>();
        QVERIFY(picker != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        // The picker is grabbed with its name and again without. Where the two images differ is
        // the name; where the bare one differs from its face is the arrow.
        const QImage named = picker->grab().toImage();
        const QString name = picker->text();
        picker->setText(QString());
        const QImage bare = picker->grab().toImage();
        picker->setText(name);
        const auto differs = [](const QColor& a, const QColor& b) {
            // A summed channel difference above 90 counts, which passes over faint shading.
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 90;
        };
        // The face colour is read at the middle of the bare picker, away from the arrow in its
        // corner.
        const QColor face = bare.pixelColor(bare.width() / 2, bare.height() / 2);
        // Both start at values no drawn pixel can give, -1 and the full width, so the checks after
        // the loop can tell that nothing was found.
        int textRight = -1;
        int arrowLeft = bare.width();
        // Leaves out three pixels along each edge, so the picker's frame isn't taken for the
        // arrow.
        for (int y = 3; y < bare.height() - 3; ++y) {
            for (int x = 3; x < bare.width() - 3; ++x) {
                if (differs(named.pixelColor(x, y), bare.pixelColor(x, y))) {
                    textRight = std::max(textRight, x);
                }
                if (differs(bare.pixelColor(x, y), face)) {
                    arrowLeft = std::min(arrowLeft, x);
                }
            }
        }
        QVERIFY2(textRight >= 0, "the picker draws no name");
        QVERIFY2(arrowLeft < bare.width(), "the picker draws no arrow");
        // A name ending at x 80 with the arrow starting at 84 leaves 4 and passes; an arrow
        // starting at 82 leaves 2 and fails.
        QVERIFY2(arrowLeft - textRight > 2,
                 qPrintable(QString("the name ends at x %1, its arrow starts at x %2").arg(textRight).arg(arrowLeft)));
    }

    void aBorrowedStorefrontShowsItsBannerAndBackReturns()
    {
        priceSeed().applyManifest(manifestOf({"gb", "us"}));
        recordDeal("us", dealApp(11, "Sketches"), 4.99, 0);
        recordDeal("us", dealApp(12, "Notes"), 9.99, 4.99);
        m_state->setCountry("fr");
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::notCollected);
        // Borrowing begins after the page's own check has ended, so that no load of the French
        // storefront is still under way.
        QTRY_VERIFY(!page->loader().isCheckingCloud());

        button(*page, "Show United States Deals")->click();
        QTRY_COMPARE(page->loader().borrowedFrom(), std::optional<std::string>("us"));
        QCOMPARE(page->state(), DealsState::list);
        QVERIFY(page->banner().isVisibleTo(page.get()));
        QCOMPARE(page->banner().label().text(),
                 QString("Showing United States deals \u2014 France isn't collected yet. Prices are in that "
                         "storefront's currency."));
        // One deal went free and one dropped, so there are two headings with a deal under each.
        QCOMPARE(page->model().rowCount(), 4);
        QCOMPARE(page->subtitle(), QString("2 found \u00b7 United States"));
        // Back reads as a link: drawn in the views' blue, not as plain text.
        QPushButton& back = page->banner().backButton();
        QVERIFY(qobject_cast<LinkButton*>(&back) != nullptr);
        // Asks for more than 10 pixels near the palette's blue, enough to tell drawn letters from
        // a stray match.
        QVERIFY2(inkOf(back, Theme::blue(back.palette())) > 10, "Back draws nothing in the link colour");

        back.click();
        // The banner goes with the click itself, while the emptied list arrives through a load and
        // has to be waited for.
        QVERIFY(!page->banner().isVisibleTo(page.get()));
        QVERIFY(!page->loader().borrowedFrom());
        QTRY_VERIFY(page->loader().deals().empty());
        QCOMPARE(page->state(), DealsState::notCollected);
        QCOMPARE(page->subtitle(), QString("France"));
    }

    // A borrowed storefront's deals are the records of that storefront: watched and opened there, never in
    // the window's.
    void aBorrowedDealIsActedOnInItsOwnStorefront_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("Add to Watchlist") << false;
        QTest::newRow("open") << true;
    }

    void aBorrowedDealIsActedOnInItsOwnStorefront()
    {
        QFETCH(bool, opens);
        priceSeed().applyManifest(manifestOf({"gb", "us"}));
        recordDeal("us", dealApp(11, "Sketches"), 4.99, 0);
        m_state->setCountry("fr");
        auto page = openPage();
        QTRY_VERIFY(!page->loader().isCheckingCloud() && page->state() == DealsState::notCollected);
        button(*page, "Show United States Deals")->click();
        QTRY_COMPARE(page->loader().borrowedFrom(), std::optional<std::string>("us"));
        int row = 0;
        // Steps over the heading to the first deal. Past the last row the index is invalid and its
        // data reads as false, so the loop ends in an empty list too.
        while (page->model().index(row, 0).data(DealsModel::IsHeaderRole).toBool()) {
            ++row;
        }
        const QModelIndex index = page->model().index(row, 0);
        if (opens) {
            // A real click in the middle of the row, so the view's own handling is tested along
            // with the storefront that goes with the opened app.
            QTest::mouseClick(page->list().viewport(), Qt::LeftButton, {}, page->list().visualRect(index).center());
            QTRY_VERIFY(m_state->pendingApp().has_value());
            QCOMPARE(m_state->pendingAppCountry(), std::optional<std::string>("us"));
            return;
        }
        // The entry is enabled once the watchlist is read; a menu made before then stays as it was made.
        std::unique_ptr<QMenu> menu;
        const auto watchEntry = [&]() -> QAction* {
            // Builds a new menu at each try and lets the previous one go, because an entry
            // disabled when its menu was made doesn't become enabled later.
            menu.reset(page->makeRowMenu(page->model().record(row).deal, page.get()));
            for (QAction* action : menu->actions()) {
                if (action->text() == QString("Add to Watchlist") && action->isEnabled()) {
                    return action;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY(watchEntry() != nullptr);
        watchEntry()->trigger();
        // The watchlist entry is written by a worker, so its queue is drained before the database
        // is read.
        m_app->services->storeWorker().waitForDone();
        // Read through a context of its own: what counts is the row stored, with "us" as its
        // country while the window stays on France.
        QTRY_COMPARE(m_app->store->newContext()->fetch<WatchedApp>().size(), std::size_t{1});
        QCOMPARE(m_app->store->newContext()->fetch<WatchedApp>().front().country, std::string("us"));
    }

    // A record looked up before the published history told of the drop still names the price before it:
    // the row shows and speaks the deal's own price.
    void aDealsRowShowsTheDealsOwnPrice()
    {
        ITunesApp app = dealApp(21, "Things");
        app.price = 49.99;
        // The record's ready-made price text is the old one; a row that copied it would speak
        // $49.99 as the current price.
        app.formattedPrice = "$49.99";
        dataStore().recordApps({app}, "us");
        {
            auto context = m_app->store->newContext();
            // Dated an hour ahead, so that it is surely later than the price recorded a moment ago
            // and counts as the newest. From 49.99 to 19.99 is a fall of 30.00, which gives the
            // 60% in the row's text.
            PricePoint published(21, "us", 19.99, "USD", Date::now().addingSeconds(3600), true);
            context->insert(published);
            context->save();
        }
        auto page = openPage();
        QTRY_COMPARE(page->loader().deals().size(), std::size_t{1});
        const auto card = [&]() -> QModelIndex {
            for (int row = 0; row < page->model().rowCount(); ++row) {
                const QModelIndex index = page->model().index(row, 0);
                if (!index.data(DealsModel::IsHeaderRole).toBool()) {
                    return index;
                }
            }
            return {};
        };
        QTRY_VERIFY(card().isValid());
        QCOMPARE(card().data(Qt::AccessibleTextRole).toString(), QString("Things, $19.99, down from $49.99, 60% off"));
    }

    // The banner takes height from the list, which then scrolls: its rows still end at its scroll bar.
    void aBorrowedListFitsItsRowsBesideItsScrollBar()
    {
        priceSeed().applyManifest(manifestOf({"gb", "us"}));
        // Fourteen deals are more than a window 600 high can show, so the list has to scroll.
        for (int id = 1; id <= 14; ++id) {
            recordDeal("us", dealApp(id, "App " + std::to_string(id)), 4.99, 1.99);
        }
        m_state->setCountry("fr");
        // Made through the sidebar's own table and not by openPage(), so the page is set up as the
        // window sets it up.
        std::unique_ptr<Page> made(Destinations::standard().row(SidebarItem::deals).makePage(*m_app->context));
        auto* page = qobject_cast<DealsPage*>(made.get());
        QVERIFY(page != nullptr);
        made->resize(900, 600);
        made->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.get(), korvane::test::kUnhurriedWaitMs));
        QTRY_COMPARE(page->state(), DealsState::notCollected);
        QTRY_VERIFY(!page->loader().isCheckingCloud());

        button(*page, "Show United States Deals")->click();
        QTRY_COMPARE(page->loader().borrowedFrom(), std::optional<std::string>("us"));
        QVERIFY(page->banner().isVisible());
        QListView& list = page->list();
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        QTRY_VERIFY(!list.horizontalScrollBar()->isVisible());
        // A hidden bar could still have a range; a maximum of 0 means that the rows are no wider
        // than the view.
        QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < page->model().rowCount(); ++row) {
            const QRect shown = list.visualRect(page->model().index(row, 0));
            // QRect::right() is the last column inside the rectangle, so a row that exactly fills
            // the viewport ends at width minus one.
            QVERIFY2(shown.left() >= 0 && shown.right() < list.viewport()->width(),
                     qPrintable(QStringLiteral("row %1 spans %2 to %3 of %4")
                                    .arg(row)
                                    .arg(shown.left())
                                    .arg(shown.right())
                                    .arg(list.viewport()->width())));
        }
    }

    void aBorrowRightAfterASwitchOfStorefrontOutlastsTheSwitchsLoad()
    {
        priceSeed().applyManifest(manifestOf({"gb", "us"}));
        recordDeal("us", dealApp(11, "Sketches"), 4.99, 0);
        recordDeal("us", dealApp(12, "Notes"), 9.99, 4.99);
        // The United States were checked a moment ago: the borrow reads their deals without asking.
        m_app->defaults->set(std::string(SettingsKeys::priceSeedLastWebCheckPrefix) + "us", formatIso8601(Date::now()));
        m_state->setCountry("fr");
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::notCollected);
        QTRY_VERIFY(!page->loader().isCheckingCloud());

        // Germany's published prices hold a deal; the switch's load waits for the manifest.
        PriceDataHost::serveChanges(*m_fake, "de",
                                    R"({"schema": 1, "generatedAt": "2026-03-09T00:00:00Z", "storefronts": [)"
                                    R"({"country": "de", "apps": {"41": {"n": "Atlas", "c": "EUR", "p": [)"
                                    R"({"d": "2026-02-01", "v": 4.99}, {"d": "2026-02-20", "v": 0.99}]}}}]})");
        auto gate = holdManifest(R"({"schema":1,"generatedAt":"2026-03-09T00:00:00Z","storefronts":[)"
                                 R"({"country":"gb"},{"country":"us"},{"country":"de"}]})");
        // The earlier requests are forgotten, so the count checked after the borrow covers the
        // switch and the borrow together.
        m_fake->clearRequests();
        m_state->setCountry("de");
        // Clicked with no return to the event loop after the switch, so the button of the French
        // page is still there and the borrow overtakes the load for Germany.
        button(*page, "Show United States Deals")->click();
        QTRY_COMPARE(page->loader().borrowedFrom(), std::optional<std::string>("us"));
        // One request means that the switch's load has reached the gate and that the borrow asked
        // for nothing.
        QTRY_COMPARE(m_fake->requestsFor(kManifestPath).size(), std::size_t(1));

        // The switch's load imports Germany's prices and ends; the borrowed list stays.
        gate->open();
        // Atlas has two published prices, hence two points. Waiting for them proves that Germany's
        // load really ran to its end; without that the checks below would pass for nothing.
        QTRY_VERIFY(priceSeed().lastImport() && priceSeed().lastImport()->pointsInserted == 2);
        QTRY_VERIFY(!page->loader().isCheckingCloud());
        // Drains the background work, then lets the event loop deliver what it queued, so that a
        // late result would have reached the list before it is read.
        m_app->context->pool.waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        std::vector<std::int64_t> shown = dealIds(page->loader().deals());
        // Sorted because the test is about which deals remain, not about their order.
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, (std::vector<std::int64_t>{11, 12}));
        QCOMPARE(page->loader().borrowedFrom(), std::optional<std::string>("us"));
        QVERIFY(page->banner().isVisibleTo(page.get()));
        QCOMPARE(page->subtitle(), QString("2 found \u00b7 United States"));
    }

    void aLateLookupForAnotherStorefrontIsDropped()
    {
        // The same app in two storefronts: thin in the first (looked up), complete in the second.
        ITunesApp thin = appRecord(21, "Sketch US");
        thin.currency = "USD";
        // The record has no description, so the list has to look the app up, and that lookup waits
        // at the gate.
        recordDeal("us", thin, 4.99, 0.99);
        recordDeal("gb", dealApp(21, "Sketch GB"), 4.99, 0.99);
        auto gate = holdLookups();
        auto page = openPage();
        QTRY_COMPARE(m_fake->requestsFor("/lookup").size(), std::size_t(1));

        m_state->setCountry("gb");
        // Both storefronts hold id 21, so the id alone doesn't show which one is listed; the name
        // checked next does.
        QTRY_COMPARE(dealIds(page->loader().deals()), std::vector<std::int64_t>{21});
        QTRY_COMPARE(page->loader().deals().front().app.trackName, std::string("Sketch GB"));
        QTRY_VERIFY(page->loader().macNativeKnown());
        gate->open();
        QTRY_VERIFY(m_replies->lookupsAnswered > 0);
        // Gives the released answer twenty turns of the event loop to arrive. Had it been applied,
        // the app would now be called "Looked Up".
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(page->loader().deals().front().app.trackName, std::string("Sketch GB"));
        QCOMPARE(page->subtitle(), QString("1 found \u00b7 United Kingdom"));
    }

    void aScanOfAnotherStorefrontEndsBeforeScanning()
    {
        recordDeal("gb", dealApp(31, "Tally"), 2.99, 0);
        // An app known in the United States at one price: no deal, but something a scan there
        // would look up.
        dataStore().recordApps({dealApp(32, "Watched Elsewhere")}, "us");
        auto page = openPage();
        QTRY_VERIFY(page->loader().hasLoaded() && !page->loader().isCheckingCloud());
        auto gate = holdManifest(R"({"schema":1,"storefronts":[{"country":"us"}]})");
        m_fake->clearRequests();
        page->toolbar().scanButton().click();
        // The scan asks for the manifest first. Once that request is at the gate the scan is under
        // way but hasn't come to its lookups.
        QTRY_COMPARE(m_fake->requestsFor(kManifestPath).size(), std::size_t(1));
        m_state->setCountry("gb");
        QTRY_COMPARE(dealIds(page->loader().deals()), std::vector<std::int64_t>{31});
        // Cleared before the gate opens, so any lookup found afterwards would come from the scan
        // of the storefront that was left.
        m_fake->clearRequests();
        gate->open();
        QTRY_VERIFY(!page->loader().isCheckingCloud());
        QCoreApplication::processEvents();
        QVERIFY(!m_app->context->deals.isScanning());
        QVERIFY(m_fake->requestsFor("/lookup").empty());
        QCOMPARE(dealIds(page->loader().deals()), std::vector<std::int64_t>{31});
    }

    void becomingActiveReloadsOnlyWhenNewPricesWereImported()
    {
        auto page = openPage();
        QTRY_COMPARE(page->state(), DealsState::noDealsYet);
        QTRY_VERIFY(!page->loader().isCheckingCloud());

        // The load has just checked: nothing is due, nothing is asked.
        m_fake->clearRequests();
        // Sends the application's own signal by hand, as if the window had become active, without
        // depending on the desktop's focus.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents();
        QVERIFY(m_fake->requestsFor(kManifestPath).empty());

        holdManifest(R"({"schema":1,"generatedAt":"2026-03-09T00:00:00Z","storefronts":[{"country":"us"}]})")->open();
        PriceDataHost::serveChanges(*m_fake, "us",
                                    R"({"schema": 1, "generatedAt": "2026-03-09T00:00:00Z", "storefronts": [)"
                                    R"({"country": "us", "apps": {"77": {"n": "Sketches", "c": "USD", "p": [)"
                                    R"({"d": "2026-02-01", "v": 4.99}, {"d": "2026-02-20", "v": 1.99}]}}}]})");
        // Removing the time of the last check makes the next one due; the same signal that asked
        // for nothing above now starts an import.
        m_app->defaults->remove(std::string(SettingsKeys::priceSeedLastWebCheckPrefix) + "us");
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(dealIds(page->loader().deals()), std::vector<std::int64_t>{77});
        QCOMPARE(page->state(), DealsState::list);
    }

    void whatTheListCouldNotLearnIsTold_data()
    {
        QTest::addColumn<DealsPart>("part");
        QTest::addColumn<StoreFailure>("failure");
        // Pairs each kind of store failure with both parts of the list that depend on the store.
        for (const StoreFailure failure : kStoreFailures) {
            QTest::addRow("the details of an app known by its prices, %s", storeFailureName(failure).c_str())
                << DealsPart::thinRecordDetails << failure;
            QTest::addRow("which apps have a Mac build, %s", storeFailureName(failure).c_str())
                << DealsPart::macBuilds << failure;
        }
    }

    // A lookup or a catalog check behind the list that failed is told above it: an app known only by its
    // prices is not shown as complete, and an app whose Mac build could not be checked is not one without.
    void whatTheListCouldNotLearnIsTold()
    {
        QFETCH(DealsPart, part);
        QFETCH(StoreFailure, failure);
        const ShortStoreWaits waits;
        QString told;
        if (part == DealsPart::thinRecordDetails) {
            ITunesApp thin = appRecord(21, "Sketch");
            thin.currency = "USD";
            recordDeal("us", thin, 4.99, 0.99);
            // Holds the mutex to the end of this branch, before the page opens and its lookups
            // reach the handler.
            std::lock_guard lock(m_replies->mutex);
            m_replies->lookupFailure = failure;
            told = QStringLiteral("Couldn't load the details of 1 app: ");
        } else {
            recordDeal("us", dealApp(21, "Sketch"), 4.99, 0.99);
            m_fake->answer(kDealsCatalogApps, failingReply(failure));
            told = QStringLiteral("Couldn't check which iPhone and iPad apps have a Mac build: ");
        }
        auto page = openPage();
        if (part == DealsPart::macBuilds) {
            // With the Mac filter on, the list depends on knowing which apps have a Mac build, the
            // very thing that can't be checked here.
            page->setDealPlatform(DealPlatform::mac);
        }
        const std::string path = part == DealsPart::thinRecordDetails ? "/lookup" : kDealsCatalogApps;
        QTRY_VERIFY_WITH_TIMEOUT(!m_fake->requestsFor(path).empty() && page->loader().hasLoaded() &&
                                     !page->loader().isCheckingCloud(),
                                 kUnhurriedWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->failureNote().isVisibleTo(page.get()), kUnhurriedWaitMs);
        const QString shown = page->failureNote().text();
        QVERIFY2(shown.startsWith(told), qPrintable(shown));
        const std::string words = storeFailureWords(failure);
        // A failure without words of its own is one where an answer came but made no sense, and is
        // then told as "could not be read".
        QVERIFY2(shown.contains(words.empty() ? QStringLiteral("could not be read") : QString::fromStdString(words)),
                 qPrintable(shown));
        // In the Mac build case the loader must go on saying that it doesn't know; the other case
        // makes no demand here.
        QVERIFY(!page->loader().macNativeKnown() || part == DealsPart::thinRecordDetails);

        // With the store answering, Try Again asks it again, and the note goes only with its answer.
        {
            std::lock_guard lock(m_replies->mutex);
            // Both answers are put right whichever one failed, so the retry meets a store that
            // works.
            m_replies->lookupFailure.reset();
        }
        m_fake->answer(kDealsCatalogApps, FakeReply::json(R"({"data":[]})"));
        // Taken before the click: a count above it proves that the retry sent a new request and
        // didn't just hide the note.
        const std::size_t asked = m_fake->requestsFor(path).size();
        QTRY_VERIFY(page->failureNote().retryButton().isEnabled());
        page->failureNote().retryButton().click();
        // Includes a list that isn't empty, as the first deal is read right after.
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->requestsFor(path).size() > asked && !page->loader().deals().empty() &&
                                     !page->failureNote().isVisibleTo(page.get()),
                                 kUnhurriedWaitMs);
        if (part == DealsPart::macBuilds) {
            QVERIFY(page->loader().macNativeKnown());
        } else {
            // "Complete." is the description the fake lookup gives, so the app now shows looked-up
            // details.
            QCOMPARE(page->loader().deals().front().app.description, std::optional<std::string>("Complete."));
        }
    }

    void theStateFollowsItsConditionsInOrder_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("platform");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("suggestion");
        QTest::addColumn<bool>("borrowing");
        QTest::addColumn<int>("state");
        // Enums pass through the table as plain ints and are cast back in the test.
        const auto mac = static_cast<int>(DealPlatform::mac);
        const auto all = static_cast<int>(DealPlatform::all);
        // The Mac filter is set here too: when a search and a platform both hide the deals, the
        // search is the reason given.
        QTest::newRow("search hides all")
            << 3 << 0 << "x" << mac << true << false << false << false << int(DealsState::noMatches);
        QTest::newRow("platform hides all")
            << 3 << 0 << "" << mac << true << false << false << false << int(DealsState::noneForPlatform);
        // Three deals, none shown, but neither a search nor a platform to blame: the list itself
        // is shown, empty.
        QTest::newRow("criteria hide all show the list")
            << 3 << 0 << "" << all << true << false << false << false << int(DealsState::list);
        // A storefront could be suggested as well, yet a running check comes first, since it may
        // still bring deals.
        QTest::newRow("checking") << 0 << 0 << "" << all << true << true << true << false << int(DealsState::checking);
        QTest::newRow("not collected") << 0 << 0 << "" << all << true << false << true << false
                                       << int(DealsState::notCollected);
        QTest::newRow("no deals yet") << 0 << 0 << "" << all << true << false << false << false
                                      << int(DealsState::noDealsYet);
        // While borrowing, an empty list stays a list; the suggestion that would otherwise apply
        // isn't made again.
        QTest::newRow("borrowed without deals")
            << 0 << 0 << "" << all << true << false << true << true << int(DealsState::list);
        // Before the first load ends nothing is known, so the suggestion has to wait.
        QTest::newRow("not loaded yet") << 0 << 0 << "" << all << false << false << true << false
                                        << int(DealsState::loading);
    }

    void theStateFollowsItsConditionsInOrder()
    {
        DealsStateInput input;
        QFETCH(int, total);
        QFETCH(int, shown);
        QFETCH(QString, query);
        QFETCH(int, platform);
        QFETCH(bool, loaded);
        QFETCH(bool, checking);
        QFETCH(bool, suggestion);
        QFETCH(bool, borrowing);
        QFETCH(int, state);
        input.total = static_cast<std::size_t>(total);
        input.shown = static_cast<std::size_t>(shown);
        input.query = query;
        input.platform = static_cast<DealPlatform>(platform);
        input.hasLoaded = loaded;
        input.isCheckingCloud = checking;
        input.hasSuggestion = suggestion;
        input.isBorrowing = borrowing;
        QCOMPARE(int(DealsListing::state(input)), state);
    }

    void theListingsRules()
    {
        using Codes = std::vector<std::string>;
        // The United States are preferred when collected; otherwise the first code in the list is
        // taken, as the next line shows with Britain.
        QCOMPARE(DealsListing::suggestedStorefront(Codes{"us", "gb", "de"}, "fr"), std::optional<std::string>("us"));
        QCOMPARE(DealsListing::suggestedStorefront(Codes{"gb", "de"}, "fr"), std::optional<std::string>("gb"));
        // "DE" matches the collected "de" whatever the letter case, and a storefront that is
        // itself collected gets no suggestion.
        QCOMPARE(DealsListing::suggestedStorefront(Codes{"us", "de"}, "DE"), std::nullopt);
        QCOMPARE(DealsListing::suggestedStorefront(Codes{}, "fr"), std::nullopt);
        // A code without a known name is shown in capitals.
        QCOMPARE(DealsListing::bannerText("xx", "us"),
                 QString("Showing XX deals \u2014 United States isn't collected yet. Prices are in that storefront's "
                         "currency."));
        // Here an unknown code isn't shown as such: it reads as Argentina, unlike in the banner's
        // text.
        QCOMPARE(DealsListing::currentStorefrontName("zz"), QString("Argentina"));
        QCOMPARE(DealsListing::noMatchesDescription(1, "Foo"), QString("None of the 1 deal match \u201CFoo\u201D."));
        QCOMPARE(DealsListing::noneForPlatformDescription(DealPlatform::phone, 1),
                 QString("1 deal found, none for iPhone & iPad."));
        QCOMPARE(DealsListing::sortMenuTitle("unknown"), QString("Sort"));

        const QString start = "Korvane spots deals by comparing prices it has recorded over time, so drops appear "
                              "once a price actually changes.\n\nA scan always re-checks your watchlist and "
                              "collections, then works through the least recently checked of the 2500 apps it "
                              "knows on this storefront.";
        QCOMPARE(DealsListing::emptyExplanation(2500, std::nullopt), start);
        // 2026-03-04 12:00 UTC.
        QCOMPARE(DealsListing::emptyExplanation(2500, Date::fromUnixTime(1772625600.0)),
                 start + "\n\nIt starts from a price baseline recorded Mar 4, 2026, so the first scan can already "
                         "find drops.");

        // One input is filled step by step, so each expectation below also rests on the fields set
        // before it.
        DealsListing::SubtitleInput subtitle;
        subtitle.total = 12;
        subtitle.shown = 5;
        subtitle.storefront = "Germany";
        QCOMPARE(DealsListing::subtitle(subtitle), QString("5 of 12 \u00b7 Germany"));
        subtitle.lastScanSummary = "Checked 5 watched";
        subtitle.lastScan = Date::fromUnixTime(1772625600.0);
        // 86400 seconds are one day, so the scan's time reads "yesterday".
        QCOMPARE(DealsListing::subtitle(subtitle, Date::fromUnixTime(1772625600.0 + 86400)),
                 QString("5 of 12 \u00b7 Checked 5 watched, yesterday \u00b7 Germany"));
        subtitle.latestScanFailed = true;
        QCOMPARE(DealsListing::subtitle(subtitle, Date::fromUnixTime(1772625600.0 + 86400)),
                 QString("5 of 12 \u00b7 Last answered scan: Checked 5 watched, yesterday \u00b7 latest scan failed "
                         "\u00b7 Germany"));
        // Without a summary the time of the last scan isn't shown either, although it is still
        // set; the failure and the storefront remain.
        subtitle.lastScanSummary.reset();
        QCOMPARE(DealsListing::subtitle(subtitle), QString("5 of 12 \u00b7 latest scan failed \u00b7 Germany"));
        // Progress replaces the whole line, counts, failure and storefront included.
        subtitle.scanProgress = "Checking 100 of 300 apps\u2026";
        QCOMPARE(DealsListing::subtitle(subtitle), QString("Checking 100 of 300 apps\u2026"));
    }
};

KORVANE_QTEST_MAIN(DealsPageTest)
#include "DealsPageTest.moc"
