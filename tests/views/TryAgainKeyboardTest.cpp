// Where the keyboard lands when a failure note's Try Again, pressed from the keyboard, brings the
// answer and the note hides under it: on what the note told about, or the page's first control, never
// where Qt would hand it (the next control, which may remove or delete what the next Space meets).
#include "app/AppState.h"
#include "app/CompareEntry.h"
#include "app/SharedClients.h"
#include "app/WatchlistMonitor.h"
#include "components/AppResultsView.h"
#include "components/KeyboardPlace.h"
#include "components/StoreFailureNote.h"
#include "models/AlertRecord.h"
#include "models/ChartSnapshot.h"
#include "models/DeveloperRef.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/StoreFailures.h"
#include "support/TabWalk.h"
#include "support/TempXdg.h"
#include "views/charts/ChartsPage.h"
#include "views/compare/ComparePage.h"
#include "views/deals/DealsPage.h"
#include "views/deals/DealsToolbar.h"
#include "views/detail/AppDetailPage.h"
#include "views/developer/DeveloperPage.h"
#include "views/myapps/MyAppsPage.h"
#include "views/reviews/AllReviewsPage.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SearchDependencies.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// The pages whose failure note offers Try Again, each failing the way a user meets it.
enum class NotePlace
{
    compareCatalog,
    appPageCatalog,
    watchlistPriceCheck,
    alertsPriceCheck,
    chartStoredEarlier,
    developerOtherStorefront,
    moreReviews,
    macSearchIOSApps,
    myAppsUpdateCheck,
    dealsDetails,
};

const std::string kTryAgainCatalogApps = "/api/apps/v1/catalog/us/apps";
const std::string kTryAgainReviews = "/api/apps/v1/catalog/us/apps/7/reviews";

std::string tryAgainCatalogApp(std::int64_t id)
{
    return kTryAgainCatalogApps + "/" + std::to_string(id);
}

/// A catalog answer with a rating and no purchases.
test::FakeReply catalogAnswer(std::int64_t id)
{
    return test::FakeReply::json(R"({"data":[{"id":")" + std::to_string(id) +
                                 R"(","type":"apps","attributes":{"userRating":{"value":4.5,"ratingCount":1234}},)"
                                 R"("relationships":{"top-in-apps":{"data":[]}}}]})");
}

/// The lookup service's answer for every id asked; a developer's apps are 101, 102 and 103.
test::FakeReply lookedUp(const test::RecordedRequest& request)
{
    std::string apps;
    const bool developer = !test::queryValue(request, "entity").empty();
    const std::string ids = developer ? std::string("101,102,103") : test::queryValue(request, "id");
    for (std::size_t start = 0; start < ids.size();) {
        const std::size_t end = std::min(ids.find(',', start), ids.size());
        apps += std::string(apps.empty() ? "" : ",") + R"({"trackId":)" + ids.substr(start, end - start) +
                R"(,"trackName":"App )" + ids.substr(start, end - start) +
                R"(","kind":"software","price":0.99,"formattedPrice":"$0.99","currency":"USD"})";
        start = end + 1;
    }
    return test::FakeReply::json(R"({"resultCount":1,"results":[)" + apps + "]}");
}

/// A search answer of two apps from `first` on, Mac apps or iPhone and iPad apps.
test::FakeReply searchFound(std::int64_t first, bool mac)
{
    std::string results;
    for (std::int64_t id = first; id < first + 2; ++id) {
        results += std::string(id == first ? "" : ",") + R"({"trackId":)" + std::to_string(id) +
                   R"(,"trackName":"App )" + std::to_string(id) + R"(","kind":")" +
                   (mac ? "mac-software" : "software") + R"(","price":0,"currency":"USD"})";
    }
    return test::FakeReply::json(R"({"resultCount":2,"results":[)" + results + "]}");
}

/// `count` reviews from `offset` on, with a next page.
test::FakeReply reviewsFrom(int offset, int count)
{
    std::string data;
    for (int n = offset; n < offset + count; ++n) {
        data += std::string(n == offset ? "" : ",") + R"({"id":"r)" + std::to_string(n) +
                R"(","attributes":{"date":"2024-03-05T14:22:10Z","rating":4,"title":"Title","review":"Body",)"
                R"("userName":"user","isEdited":false}})";
    }
    return test::FakeReply::json(R"({"next":"/v1/catalog/us/apps/7/reviews?offset=)" + std::to_string(offset + count) +
                                 R"(","data":[)" + data + "]}");
}

/// What has the keyboard, in a failure.
QString keyboardName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? u"nothing"_s : test::controlName(*focus);
}

/// A control whose press takes something away: what it says or is called tells so.
bool removes(const QWidget& control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    const QString said = control.objectName() + u' ' + control.accessibleName() + u' ' + control.toolTip() + u' ' +
                         (button != nullptr ? button->text() : QString());
    for (const QString& word : {u"remove"_s, u"delete"_s, u"clear"_s}) {
        if (said.contains(word, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

/// The shown failure note whose Try Again the keyboard is on, if any.
StoreFailureNote* noteOfKeyboard()
{
    QWidget* focus = QApplication::focusWidget();
    auto* note = focus != nullptr ? qobject_cast<StoreFailureNote*>(focus->parentWidget()) : nullptr;
    return note != nullptr && focus == &note->retryButton() ? note : nullptr;
}

/// Presses Tab, as a user does, until the keyboard is on a failure note's Try Again.
StoreFailureNote* tabToTryAgain(QWidget& window)
{
    for (int presses = 0; presses < 150 && noteOfKeyboard() == nullptr; ++presses) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Tab);
    }
    return noteOfKeyboard();
}

} // namespace

Q_DECLARE_METATYPE(NotePlace)

class TryAgainKeyboardTest : public QObject
{
    Q_OBJECT

    // The published prices' address is read once per process: one host for the whole run, publishing
    // no storefront.
    std::unique_ptr<test::FakeStore> m_priceData;
    std::unique_ptr<test::ScopedEnv> m_priceDataAddress;
    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<test::PageHarness> m_harness;

    const PageContext& context() const { return *m_harness->context; }

    std::size_t watchedCount() const { return m_harness->store->mainContext().fetch<WatchedApp>().size(); }

    void watch(std::int64_t id)
    {
        ModelContext& store = m_harness->store->mainContext();
        WatchedApp watched(test::appRecord(id, "App " + std::to_string(id), 0.99), Platform::iphone, "us");
        store.insert(watched);
        store.save();
    }

    /// A place as the application builds it, shown.
    struct Opened
    {
        std::unique_ptr<QWidget> page;
        /// The store answers from now on.
        std::function<void()> answerAgain;
        /// What a Space could take away: staged, watched.
        std::function<std::size_t()> removable;
        /// Whether the keyboard is where it must land; `noteArea` is the widget the note stood in.
        std::function<bool(const QWidget* noteArea, const QWidget& focus)> landed;
        QString where;
    };

    static std::unique_ptr<QWidget> shown(QWidget* made, QSize size)
    {
        std::unique_ptr<QWidget> page(made);
        page->resize(size);
        page->show();
        return page;
    }

    static bool within(const QWidget* area, const QWidget& focus)
    {
        return area != nullptr && (area == &focus || area->isAncestorOf(&focus));
    }

    /// A list page made while the price check fails; asked again, the store answers. The keyboard
    /// belongs on the page's list, named `listName`.
    Opened afterAFailedPriceCheck(SidebarItem destination, const QString& what, const QString& listName)
    {
        m_web->answerWith("/lookup", [](const test::RecordedRequest&) { return test::FakeReply::withStatus(400); });
        std::unique_ptr<Page> made(Destinations::standard().row(destination).makePage(context()));
        Opened opened{shown(made.release(), QSize(1000, 700)), {}, {}, {}, what};
        context().monitor.refresh();
        opened.answerAgain = [this] {
            m_web->answerWith("/lookup", lookedUp);
            m_web->answer(kTryAgainCatalogApps, test::FakeReply::json(R"({"data":[]})"));
        };
        opened.landed = [listName](const QWidget*, const QWidget& focus) {
            return focus.objectName() == listName;
        };
        return opened;
    }

    Opened open(NotePlace place)
    {
        const test::FakeReply failing = test::failingReply(test::StoreFailure::serverError);
        m_web->answerWith("/lookup", lookedUp);
        switch (place) {
        case NotePlace::compareCatalog: {
            std::vector<CompareEntry> entries;
            for (std::int64_t id : {101, 102, 103}) {
                m_web->answer(tryAgainCatalogApp(id), failing);
                entries.push_back({test::appRecord(id, "App " + std::to_string(id), 0.99), Platform::iphone, "us"});
            }
            m_harness->state->setCompareSelection(entries);
            std::unique_ptr<Page> made(Destinations::standard().row(SidebarItem::compare).makePage(context()));
            Opened opened{shown(made.release(), QSize(1100, 800)), {}, {}, {}, u"Export PDF"_s};
            opened.answerAgain = [this] {
                for (std::int64_t id : {101, 102, 103}) {
                    m_web->answer(tryAgainCatalogApp(id), catalogAnswer(id));
                }
            };
            opened.removable = [this] {
                return m_harness->state->compareSelection().size();
            };
            opened.landed = [](const QWidget*, const QWidget& focus) {
                return focus.objectName() == u"exportComparison"_s;
            };
            return opened;
        }
        case NotePlace::appPageCatalog: {
            // Watched: the page's Watch button would take it off the watchlist.
            watch(101);
            // Only the catalog's record of the app fails: the ratings, reviews, versions, purchases and
            // the header's chart line tell it.
            m_web->answer(tryAgainCatalogApp(101), failing);
            m_web->answer(kTryAgainCatalogApps, test::FakeReply::json(R"({"data":[]})"));
            m_web->answer("/api/apps/v1/editorial/us/editorial-items",
                          test::FakeReply::json(test::readOwnFixture("catalog/editorial.json")));
            m_web->answer("/api/apps/v1/catalog/us/app-bundles",
                          test::FakeReply::json(test::readOwnFixture("catalog/bundles.json")));
            m_web->answer("/us/app/id101", test::FakeReply::html(test::readOwnFixture("catalog/product-page.html")));
            ITunesApp app = test::appRecord(101, "App 101", 0.99);
            app.kind = "mac-software";
            app.description = "A calm place to write.";
            Opened opened{shown(new AppDetailPage(app, "us", Platform::mac, context()), QSize(1000, 2400)),
                          {},
                          {},
                          {},
                          u"the section of the note"_s};
            opened.answerAgain = [this] {
                m_web->answer(tryAgainCatalogApp(101),
                              test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
            };
            opened.removable = [this] {
                return watchedCount();
            };
            // The section the note stood in, which may be made anew with the answer.
            opened.landed = [](const QWidget* noteArea, const QWidget& focus) {
                return within(noteArea, focus);
            };
            return opened;
        }
        case NotePlace::watchlistPriceCheck: {
            watch(77);
            Opened opened = afterAFailedPriceCheck(SidebarItem::watchlist, u"the watchlist"_s, u"watchlistList"_s);
            opened.removable = [this] {
                return watchedCount();
            };
            return opened;
        }
        case NotePlace::alertsPriceCheck: {
            watch(77);
            ModelContext& store = m_harness->store->mainContext();
            AlertRecord alert;
            alert.trackId = 77;
            alert.country = "us";
            alert.appName = "App 77";
            alert.kindRaw = "priceDrop";
            alert.date = Date::fromUnixTime(1710072000);
            store.insert(alert);
            store.save();
            Opened opened = afterAFailedPriceCheck(SidebarItem::alerts, u"the alerts"_s, u"alertsList"_s);
            opened.removable = [this] {
                return m_harness->store->mainContext().fetch<AlertRecord>().size();
            };
            return opened;
        }
        case NotePlace::developerOtherStorefront: {
            // The developer's apps on the United States storefront; the United Kingdom's fail.
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest& request) {
                return test::queryValue(request, "country") == "gb" ? failing : lookedUp(request);
            });
            auto* page = new DeveloperPage(DeveloperRef{9, "Foo Labs"}, context());
            Opened opened{shown(page, QSize(1000, 700)), {}, {}, {}, u"the developer's apps"_s};
            if (QTest::qWaitFor(
                    [page] { return page->content() == DeveloperPage::Content::list && !page->loader().isLoading(); },
                    test::kUnhurriedWaitMs)) {
                m_harness->state->setCountry("gb");
            }
            opened.answerAgain = [this] {
                m_web->answerWith("/lookup", lookedUp);
            };
            opened.removable = [this] {
                return watchedCount();
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(page->findChild<AppResultsView*>(), focus);
            };
            return opened;
        }
        case NotePlace::chartStoredEarlier: {
            m_harness->state->setCountry("us");
            m_harness->state->setPlatform(Platform::iphone);
            DataStore& dataStore = *context().clients.dataStore;
            dataStore.recordApps({test::appRecord(4, "Four")}, "us");
            dataStore.saveChartCache(chartKey(Platform::iphone, ChartType::topFree, "us", 0), {4});
            m_web->answerPrefix("/us/iphone/charts/", failing);
            m_web->answerPrefix("/us/rss/", failing);
            auto* page = new ChartsPage(context());
            Opened opened{shown(page, QSize(1000, 700)), {}, {}, {}, u"the chart"_s};
            opened.answerAgain = [this] {
                m_web->answer("/us/iphone/charts/36", test::FakeReply::html(test::chartPage("top-free", {7, 8})));
            };
            opened.removable = [] {
                return std::size_t{0};
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->results(), focus);
            };
            return opened;
        }
        case NotePlace::moreReviews: {
            m_web->answerWith(kTryAgainReviews, [failing](const test::RecordedRequest& request) {
                return test::queryValue(request, "offset") == "0" ? reviewsFrom(0, AllReviewsPage::kPageSize) : failing;
            });
            auto* page = new AllReviewsPage(ReviewsRef{7, "Notes", "us", Platform::iphone}, context());
            Opened opened{shown(page, QSize(900, 700)), {}, {}, {}, u"the reviews"_s};
            if (QTest::qWaitFor([page] { return page->reviews().size() == AllReviewsPage::kPageSize; },
                                test::kUnhurriedWaitMs)) {
                page->loadMoreButton().click();
            }
            opened.answerAgain = [this] {
                m_web->answerWith(kTryAgainReviews, [](const test::RecordedRequest& request) {
                    return reviewsFrom(std::stoi(test::queryValue(request, "offset")), AllReviewsPage::kPageSize);
                });
            };
            opened.removable = [] {
                return std::size_t{0};
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return focus.objectName() == u"allReviewsList"_s ||
                       within(page->findChild<QWidget*>(u"allReviewsList"_s), focus);
            };
            return opened;
        }
        case NotePlace::macSearchIOSApps: {
            // The Mac apps are found; the search of the iPhone and iPad apps that run on the Mac fails.
            m_harness->state->setPlatform(Platform::mac);
            m_web->answer(kTryAgainCatalogApps, test::FakeReply::json(R"({"data":[]})"));
            m_web->answerWith("/search", [failing](const test::RecordedRequest& request) {
                return test::queryValue(request, "entity") == "macSoftware" ? searchFound(1, true) : failing;
            });
            auto* page = new SearchPage(context());
            Opened opened{shown(page, QSize(1000, 700)), {}, {}, {}, u"the results"_s};
            QTest::keyClicks(page->searchField().lineEdit(), u"notes"_s);
            opened.answerAgain = [this] {
                m_web->answerWith("/search", [](const test::RecordedRequest& request) {
                    return searchFound(test::queryValue(request, "entity") == "macSoftware" ? 1 : 11,
                                       test::queryValue(request, "entity") == "macSoftware");
                });
            };
            opened.removable = [] {
                return std::size_t{0};
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->resultsView(), focus);
            };
            return opened;
        }
        case NotePlace::myAppsUpdateCheck: {
            // Showing the page checks the apps for updates.
            ModelContext& store = m_harness->store->mainContext();
            for (std::int64_t id : {101, 102, 103}) {
                OwnedApp owned;
                owned.trackId = id;
                owned.country = "us";
                owned.platformRaw = "mac";
                owned.name = "App " + std::to_string(id);
                owned.sourceRaw = "manual";
                store.insert(owned);
            }
            store.save();
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest&) { return failing; });
            auto* page = new MyAppsPage(context());
            Opened opened{shown(page, QSize(1000, 700)), {}, {}, {}, u"the list of apps"_s};
            opened.answerAgain = [this] {
                m_web->answerWith("/lookup", lookedUp);
            };
            opened.removable = [this] {
                return m_harness->store->mainContext().fetch<OwnedApp>().size();
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->list(), focus);
            };
            return opened;
        }
        case NotePlace::dealsDetails: {
            // A price drop of the library whose app is known only by its prices; its details fail.
            m_harness->state->setCountry("us");
            ITunesApp app = test::appRecord(21, "Sketch", 4.99);
            app.currency = "USD";
            DataStore& dataStore = *context().clients.dataStore;
            dataStore.recordApps({app}, "us");
            app.price = 0.99;
            dataStore.recordApps({app}, "us");
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest&) { return failing; });
            auto* page = new DealsPage(context());
            Opened opened{shown(page, QSize(1100, 700)), {}, {}, {}, u"the deals or the toolbar"_s};
            opened.answerAgain = [this] {
                m_web->answerWith("/lookup", lookedUp);
            };
            opened.removable = [this] {
                return watchedCount();
            };
            // Where no deal is left to show, the page's first control.
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->list(), focus) || within(&page->toolbar(), focus);
            };
            return opened;
        }
        }
        return {};
    }

private slots:

    void initTestCase()
    {
        KeyboardPlace::install();
        m_priceData = std::make_unique<test::FakeStore>();
        test::PriceDataHost::serveManifest(*m_priceData, R"({"schema":1,"storefronts":[]})");
        m_priceDataAddress = std::make_unique<test::ScopedEnv>("KORVANE_PRICE_DATA_URL", m_priceData->baseUrl());
    }

    void cleanupTestCase()
    {
        m_priceDataAddress.reset();
        m_priceData.reset();
    }

    void init()
    {
        m_web = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAt(m_web->baseUrl());
        m_harness = test::PageHarness::fresh("try-again-keyboard");
    }

    void cleanup()
    {
        m_harness.reset();
        m_web.reset();
    }

    void theKeyboardLandsOnTheContentNeverOnARemoval_data()
    {
        QTest::addColumn<NotePlace>("place");
        QTest::newRow("Compare, three apps, the catalog failing") << NotePlace::compareCatalog;
        QTest::newRow("app page, the catalog failing") << NotePlace::appPageCatalog;
        QTest::newRow("Watchlist, the price check failing") << NotePlace::watchlistPriceCheck;
        QTest::newRow("Alerts, the price check failing") << NotePlace::alertsPriceCheck;
        QTest::newRow("Charts, the chart stored earlier") << NotePlace::chartStoredEarlier;
        QTest::newRow("developer page, another storefront failing") << NotePlace::developerOtherStorefront;
        QTest::newRow("All Reviews, the next page failing") << NotePlace::moreReviews;
        QTest::newRow("Search on the Mac, the iPhone and iPad apps failing") << NotePlace::macSearchIOSApps;
        QTest::newRow("My Apps, the update check failing") << NotePlace::myAppsUpdateCheck;
        QTest::newRow("Deals, the details of an app failing") << NotePlace::dealsDetails;
    }

    // Tab to Try Again and Space with the store answering again: once the note hides, the keyboard is
    // on what it told about (or the page's first control), and a second Space takes nothing away.
    void theKeyboardLandsOnTheContentNeverOnARemoval()
    {
        QFETCH(NotePlace, place);
        const test::ShortStoreWaits shortWaits;
        Opened opened = open(place);
        QVERIFY(opened.page != nullptr);
        QWidget& window = *opened.page;
        const auto retryShown = [&window] {
            const QList<StoreFailureNote*> notes = window.findChildren<StoreFailureNote*>();
            return std::any_of(notes.begin(), notes.end(), [](const StoreFailureNote* note) {
                return note->isVisible() && note->retryButton().isVisible() && note->retryButton().isEnabled();
            });
        };
        QTRY_VERIFY(retryShown());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kUnhurriedWaitMs));
        opened.answerAgain();

        const QPointer<StoreFailureNote> note = tabToTryAgain(window);
        QVERIFY2(note != nullptr, qPrintable(u"Tab never reaches Try Again; the keyboard is on "_s + keyboardName()));
        const std::size_t before = opened.removable();
        const QPointer<QWidget> noteArea = note->parentWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

        QTRY_VERIFY2(note == nullptr || !note->isVisible(), qPrintable(note->text()));
        // The keyboard may wait on the window while the answer comes in: where it settles counts.
        const auto landed = [&opened, &noteArea] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && opened.landed(noteArea, *focus);
        };
        const bool settled = QTest::qWaitFor(landed, test::kUnhurriedWaitMs);
        QVERIFY2(settled, qPrintable(u"the keyboard is on "_s + keyboardName() + u", not on "_s + opened.where));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(!removes(*focus), qPrintable(u"the keyboard is on "_s + keyboardName()));

        QTest::keyClick(focus, Qt::Key_Space);
        QCOMPARE(opened.removable(), before);
        // A dialog the control opened goes.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) {
                dialog->reject();
            }
        }
    }

    // The quick search palette's Try Again is a stop of Tab; once it brought the answer, the keyboard
    // is back in the field.
    void thePalettesTryAgainTakesTheKeyboard()
    {
        m_web->answer("/search", test::FakeReply::withStatus(404));
        QuickSearchPalette palette(
            context().appState, searchDependencies(context()), context().images, [] {}, [](const ITunesApp&) {});
        palette.show();
        palette.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&palette, test::kUnhurriedWaitMs));
        palette.field()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(palette.field(), u"notes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(palette.failureNote().isVisible(), test::kUnhurriedWaitMs);
        m_web->answerWith("/search", [](const test::RecordedRequest&) {
            return test::FakeReply::json(
                R"({"resultCount":1,"results":[{"trackId":1,"trackName":"Notes","kind":"software","price":0}]})");
        });

        QTest::keyClick(palette.field(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == &palette.failureNote().retryButton(),
                 qPrintable(u"Tab from the field goes to "_s + keyboardName()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!palette.failureNote().isVisible() && !palette.results().empty(),
                                 test::kUnhurriedWaitMs);
        QTRY_VERIFY2(QApplication::focusWidget() == palette.field(),
                     qPrintable(u"the keyboard is on "_s + keyboardName()));
    }
};

KORVANE_QTEST_MAIN(TryAgainKeyboardTest)
#include "TryAgainKeyboardTest.moc"
