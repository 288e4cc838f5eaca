/*
 * Drives DeveloperPage against a fake store and checks what the user would see: placeholder, list,
 * error or empty view, sort order, count text, navigation and the row's context menu. Small
 * builders write the store's JSON replies, and each test installs one, opens a page and lets the
 * event loop run until the expected state appears. A shared gate can hold a lookup reply back,
 * which makes the loading state observable before the test releases it. The app harness and the
 * fake are built anew for each test and torn down in a fixed order, so a page must be gone before
 * its test returns.
 */
#include "views/developer/DeveloperPage.h"

#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/ResultsSkeleton.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/Gate.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/SearchRig.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/PushedPages.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// The replies, the pages opened here and the check on the request's id share this one value, so
// the lookup sent can be matched to the developer shown.
constexpr std::int64_t kArtist = 284417350;

// The few fields in which the test apps differ. The text goes into the JSON without escaping, so a
// name must hold no quotes or backslashes.
struct DevApp
{
    std::int64_t trackId;
    std::string name;
    std::string updated;
};

// The developer lookup's reply: the developer's own record first, as the store sends it, then the apps.
std::string developerReply(const std::vector<DevApp>& apps)
{
    std::string results = R"({"wrapperType":"artist","artistType":"Software Artist","artistId":)" +
                          std::to_string(kArtist) + R"(,"artistName":"Quiet Harbor"})";
    // Each app brings its own leading comma because the artist record already stands before it.
    // With no apps the array is still valid and holds just that record.
    for (const DevApp& app : apps) {
        results += R"(,{"trackId":)" + std::to_string(app.trackId) + R"(,"trackName":")" + app.name +
                   R"(","kind":"software","artistId":)" + std::to_string(kArtist) +
                   R"(,"price":0,"currency":"USD","currentVersionReleaseDate":")" + app.updated + R"("})";
    }
    // The count includes the artist record: three apps give a resultCount of 4, and no apps give
    // 1.
    return R"({"resultCount":)" + std::to_string(apps.size() + 1) + R"(,"results":[)" + results + "]}";
}

// The catalog's ratings: each asked id gets the rating the test set for it, the others none.
FakeReply catalogRatings(const RecordedRequest& request, const std::map<std::int64_t, std::pair<double, int>>& ratings)
{
    const std::string ids = queryValue(request, "ids");
    std::string data;
    std::size_t start = 0;
    while (start < ids.size()) {
        // For the last id find returns npos, which min cuts down to the length. With "11,12" the
        // first pass takes "11" and moves start to 3; the second takes "12" and moves start to 6,
        // past the end, so the loop stops.
        const auto end = std::min(ids.find(',', start), ids.size());
        const std::string id = ids.substr(start, end - start);
        std::string attributes = R"("platformAttributes":{"ios":{"hasInAppPurchases":false}})";
        // An id without a set rating still gets an entry, just without userRating. stoll throws on
        // text that is not a number, so the ids parameter must be a plain comma-separated list.
        if (const auto found = ratings.find(std::stoll(id)); found != ratings.end()) {
            attributes += R"(,"userRating":{"value":)" + std::to_string(found->second.first) + R"(,"ratingCount":)" +
                          std::to_string(found->second.second) + "}";
        }
        // The std::string around the literal is needed: the separator is a bare char pointer, and
        // two pointers cannot be joined with +.
        data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + id + R"(","attributes":{)" + attributes + "}}";
        start = end + 1;
    }
    return FakeReply::json(R"({"data":[)" + data + "]}");
}

// Reads the rows from the view's model, so it gives the order on screen. The loader keeps its own
// list, which can be in a different order.
std::vector<std::int64_t> shownIds(DeveloperPage& page)
{
    std::vector<std::int64_t> ids;
    auto& model = page.results().model();
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.push_back(model.record(row).trackId);
    }
    return ids;
}

// The values are picked so that the orders can be told apart: as sent 11, 12, 13; by name 12, 11,
// 13; by latest update 13, 11, 12. Changing a name or date can make a sort test pass without
// proving anything.
const std::vector<DevApp> kThreeApps = {
    {11, "Beta Notes", "2024-01-05T08:00:00Z"},
    {12, "Alpha Sketch", "2023-03-10T08:00:00Z"},
    {13, "Gamma Reader", "2024-09-01T08:00:00Z"},
};

} // namespace

class DeveloperPageTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    std::unique_ptr<FakeStore> m_fake;
    std::unique_ptr<PageHarness> m_app;
    // Shared because a held reply handler keeps its own copy, which stays valid for as long as the
    // handler exists.
    std::shared_ptr<Gate> m_gate;

    // The page is given the harness's context by reference, so the caller must let it go before
    // cleanup resets m_app. A local in the test does this, even when a failed check returns early.
    std::unique_ptr<DeveloperPage> openPage(std::string name = "Quiet Harbor")
    {
        auto page = std::make_unique<DeveloperPage>(DeveloperRef{kArtist, std::move(name)}, *m_app->context);
        page->resize(900, 600);
        page->show();
        return page;
    }

    // Sets the lookup's answer; calling it again within a test changes what later lookups receive.
    // With held set, the reply waits until the test opens m_gate, so the wait must not block the
    // thread the test runs on.
    void answerDeveloper(std::vector<DevApp> apps, bool held = false)
    {
        auto gate = held ? m_gate : nullptr;
        m_fake->answerWith("/lookup", [gate, apps](const RecordedRequest&) {
            if (gate) {
                gate->wait();
            }
            return FakeReply::json(developerReply(apps));
        });
    }

private slots:

    // Qt Test runs this before each test function, and again for each row of a data-driven one.
    void init()
    {
        m_folders.begin();
        m_fake = std::make_unique<FakeStore>();
        m_gate = std::make_shared<Gate>();
        // Both addresses are set before the harness is built, so whatever it creates already finds
        // the fake in place.
        Environment::overrideValue("KORVANE_SEARCH_URL", m_fake->baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", m_fake->baseUrl());
        // The counter outlives the test object's single runs, giving developer-1.store,
        // developer-2.store and so on, so no test opens a store file that an earlier one in this
        // run filled.
        static int opened = 0;
        m_app =
            std::make_unique<PageHarness>(AppPaths::dataDir() / ("developer-" + std::to_string(++opened) + ".store"));
        m_app->state->setCountry("us");
    }

    // Runs after failed tests too. The gate opens first, since a test that stopped early may have
    // left a reply waiting on it; then the app goes before the fake it talks to, and the folder
    // check comes last, when both are gone.
    void cleanup()
    {
        m_gate->open();
        m_app.reset();
        m_fake.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void thePlaceholderShowsUntilTheLookupAnswersThenTheListInTheRecentlyUpdatedOrder()
    {
        answerDeveloper(kThreeApps, true);
        auto page = openPage();
        QCOMPARE(page->title(), QString("Quiet Harbor"));
        QCOMPARE(page->subtitle(), QString("Developer \u00b7 United States"));
        // The gate is still closed here, so the loading state lasts until the test ends it and the
        // placeholder checks below cannot lose a race with the reply.
        QTRY_VERIFY(page->loader().isLoading());
        QCOMPARE(page->content(), DeveloperPage::Content::placeholder);
        auto* skeleton = page->findChild<ResultsSkeleton*>();
        QVERIFY(skeleton != nullptr && skeleton->isVisible());
        QCOMPARE(skeleton->layout(), ResultsLayout::list);
        QCOMPARE(skeleton->cellRects(600).size(), std::size_t(DeveloperPage::kPlaceholderCells));

        m_gate->open();
        QTRY_COMPARE(page->content(), DeveloperPage::Content::list);
        QCOMPARE(page->sort(), SortOrder::recentlyUpdated);
        QCOMPARE(page->sortButton().text(), QString("Recently Updated"));
        // Newest update first: September 2024, January 2024, March 2023.
        QCOMPARE(shownIds(*page), (std::vector<std::int64_t>{13, 11, 12}));
        QCOMPARE(page->countLabel().text(), QString("3 apps"));
        QCOMPARE(page->results().resultsLayout(), ResultsLayout::list);
        // The tester inspects the filled model as soon as it is constructed, and this mode reports
        // a broken model rule as a failure of the running test.
        QAbstractItemModelTester tester(&page->results().model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        const auto requests = m_fake->requestsFor("/lookup");
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(queryValue(requests.front(), "id"), std::to_string(kArtist));
        QCOMPARE(queryValue(requests.front(), "entity"), std::string("software"));
        QCOMPARE(queryValue(requests.front(), "country"), std::string("us"));
        QCOMPARE(queryValue(requests.front(), "limit"), std::string("200"));
        // The list is recorded for the storefront.
        QTRY_VERIFY(m_app->services->clients().dataStore->cachedApp(12, "us").has_value());
        // The list can be on screen while the loader is still busy, so the end of the load is
        // awaited separately.
        QTRY_VERIFY(!page->loader().isLoading());
    }

    void theSortMenuOrdersTheShownListAndDefaultRestoresTheServicesOrder()
    {
        answerDeveloper(kThreeApps);
        auto page = openPage();
        QTRY_COMPARE(page->content(), DeveloperPage::Content::list);
        QMenu* menu = page->sortButton().menu();
        QStringList titles;
        for (QAction* action : menu->actions()) {
            // Only checkable entries are sort choices; this leaves out separators and other plain
            // actions.
            if (action->isCheckable()) {
                titles << action->text();
            }
        }
        QCOMPARE(titles, (QStringList{"Default", "Price: Low to High", "Price: High to Low", "Highest Rated",
                                      "Most Rated", "Recently Updated", "Newest Releases", "Name"}));
        // A title that matches nothing triggers nothing, so each choice is followed by a check
        // that would notice it.
        const auto choose = [menu](const QString& title) {
            for (QAction* action : menu->actions()) {
                if (action->text() == title) {
                    action->trigger();
                }
            }
        };
        choose("Name");
        QCOMPARE(page->sort(), SortOrder::name);
        QCOMPARE(page->sortButton().text(), QString("Name"));
        QCOMPARE(shownIds(*page), (std::vector<std::int64_t>{12, 11, 13}));
        // Going back to 11, 12, 13 is possible only because sorting works on what is shown and
        // leaves the loaded order intact.
        choose("Default");
        QCOMPARE(shownIds(*page), (std::vector<std::int64_t>{11, 12, 13}));
        // The loaded list itself keeps the service's order whatever is shown.
        choose("Name");
        QCOMPARE(page->loader().apps().front().trackId, std::int64_t(11));
    }

    // App 13 is given no rating, so the test also fixes that unrated apps come after rated ones.
    void ratingsThatArriveLaterMoveAppsInTheHighestRatedOrder()
    {
        answerDeveloper(kThreeApps);
        m_fake->answerWith("/api/apps/v1/catalog/us/apps", [](const RecordedRequest& request) {
            return catalogRatings(request, {{12, {4.8, 120}}, {11, {3.1, 40}}});
        });
        auto page = openPage();
        page->setSort(SortOrder::rating);
        // Showing the list is not enough here: the ratings come from a second request, and the
        // order is final only once loading has ended.
        QTRY_VERIFY(page->content() == DeveloperPage::Content::list && !page->loader().isLoading());
        QCOMPARE(shownIds(*page), (std::vector<std::int64_t>{12, 11, 13}));
        // The loader's first app is still 11, now carrying its 3.1, so ratings are merged into the
        // loaded list without reordering it.
        QCOMPARE(page->loader().apps().front().averageUserRating, std::optional<double>(3.1));
        // By number of ratings it is 120 for app 12, 40 for app 11 and none for app 13.
        page->setSort(SortOrder::popularity);
        QCOMPARE(shownIds(*page), (std::vector<std::int64_t>{12, 11, 13}));
    }

    // Zero takes the plural, so only a count of exactly one reads "app".
    void theCountIsSingularForOneApp_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "1 app";
        QTest::newRow("two") << 2 << "2 apps";
        QTest::newRow("none") << 0 << "0 apps";
    }

    void theCountIsSingularForOneApp()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(DeveloperPage::countText(static_cast<std::size_t>(count)), text);
    }

    void aFailedLookupWithNothingListedShowsTheError()
    {
        m_fake->answer("/lookup", FakeReply::withStatus(404));
        auto page = openPage();
        QTRY_COMPARE(page->content(), DeveloperPage::Content::error);
        QTRY_VERIFY(!page->loader().isLoading());
        QCOMPARE(page->unavailableView().title(), QString("Couldn't Load Apps"));
        QCOMPARE(page->unavailableView().description(), *page->loader().errorMessage());
        QVERIFY(page->unavailableView().description().contains("404"));

        // Another storefront loads again and clears the message at its start.
        answerDeveloper(kThreeApps, true);
        // Changing the country is the only trigger; the test asks nothing of the page itself.
        m_app->state->setCountry("gb");
        QTRY_VERIFY(page->loader().isLoading());
        QVERIFY(!page->loader().errorMessage());
        QCOMPARE(page->content(), DeveloperPage::Content::placeholder);
        m_gate->open();
        QTRY_COMPARE(page->content(), DeveloperPage::Content::list);
        QCOMPARE(queryValue(m_fake->requestsFor("/lookup").back(), "country"), std::string("gb"));
    }

    void noAppsShowsNoAppsFoundNamingTheStorefront_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("storefront");
        QTest::newRow("known") << "de"
                               << "Germany";
        // A code without a known name must still give readable text, and the same name is expected
        // in the description and the subtitle.
        QTest::newRow("not in the table") << "zz"
                                          << "Argentina";
    }

    void noAppsShowsNoAppsFoundNamingTheStorefront()
    {
        QFETCH(QString, country);
        QFETCH(QString, storefront);
        // Set before the page opens, so its first lookup is already for this storefront.
        m_app->state->setCountry(country.toStdString());
        // The reply still contains the artist record, so the page has to reach its empty state by
        // finding no apps, not by getting an empty result.
        answerDeveloper({});
        auto page = openPage();
        QTRY_COMPARE(page->content(), DeveloperPage::Content::empty);
        QCOMPARE(page->unavailableView().title(), QString("No Apps Found"));
        QCOMPARE(page->unavailableView().description(),
                 QString("No other apps by Quiet Harbor on the %1 storefront.").arg(storefront));
        QCOMPARE(page->subtitle(), QString("Developer \u00b7 ") + storefront);
    }

    void anotherStorefrontShowsNoOtherListUntilItsOwnArrives()
    {
        answerDeveloper(kThreeApps);
        auto page = openPage();
        QTRY_VERIFY(page->content() == DeveloperPage::Content::list && !page->loader().isLoading());

        // The first answer was not held, so the gate is still closed and can hold this one,
        // leaving a gap in which the old list would show if it were kept.
        answerDeveloper({{21, "Delta Maps", "2024-02-01T08:00:00Z"}}, true);
        m_app->state->setCountry("fr");
        QTRY_VERIFY(page->loader().isLoading());
        // The other storefront's apps are not offered under this one's heading.
        QCOMPARE(page->content(), DeveloperPage::Content::placeholder);
        m_gate->open();
        QTRY_COMPARE(shownIds(*page), (std::vector<std::int64_t>{21}));
        QCOMPARE(page->countLabel().text(), QString("1 app"));
        QCOMPARE(page->subtitle(), QString("Developer \u00b7 France"));
    }

    // Hiding the page during a held lookup abandons it: the reply released afterwards must add no
    // apps and leave no error message.
    void leavingThePageDropsTheLoadSilently()
    {
        answerDeveloper(kThreeApps, true);
        auto page = openPage();
        QTRY_VERIFY(page->loader().isLoading());
        page->hide();
        m_gate->open();
        QTRY_VERIFY(!page->loader().isLoading());
        QVERIFY(page->loader().apps().empty());
        QVERIFY(!page->loader().errorMessage());
    }

    void aPushedDeveloperOpensItsPageTitledWithItsName()
    {
        answerDeveloper(kThreeApps);
        NavigationStack stack([this](const NavigationValue& value) { return makePushedPage(value, *m_app->context); });
        stack.setRoot(new Page);
        stack.resize(900, 600);
        stack.show();
        stack.push(DeveloperRef{kArtist, "Quiet Harbor"});
        // The cast gives null if the page factory built some other page for a developer value.
        auto* page = qobject_cast<DeveloperPage*>(stack.currentPage());
        QVERIFY(page != nullptr);
        QCOMPARE(navigationTitle(stack.path().back()), QString("Quiet Harbor"));
        QTRY_COMPARE(page->content(), DeveloperPage::Content::list);
        // A row opens its app on the same stack.
        page->results().listView()->setCurrentIndex(page->results().model().index(0));
        // Sending the signal directly stands in for activating the row and tests the page's link
        // to the stack without mouse or key events.
        emit page->results().appActivated(page->results().model().record(0));
        // The root page is not part of the path, so two entries are the developer and the opened
        // app.
        QCOMPARE(stack.path().size(), std::size_t(2));
        QVERIFY(std::holds_alternative<ITunesApp>(stack.path().back()));
    }

    // A right-click on a row of the pushed page offers "Add to Collection" over the user's collections.
    void theListsContextMenuFilesAnAppIntoACollection()
    {
        answerDeveloper(kThreeApps);
        CollectionsLibrary& library = m_app->context->collections;
        library.create("Reading", std::nullopt);
        // The new collection shows up some time after create returns; until the library has a
        // list, value_or supplies an empty one and the check keeps waiting.
        QTRY_COMPARE(library.collections().value_or(std::vector<FiledCollection>{}).size(), std::size_t{1});
        // Built through makePushedPage, as the navigation stack does it, so the menu is tested on
        // the page the app really pushes.
        std::unique_ptr<Page> pushed(makePushedPage(DeveloperRef{kArtist, "Quiet Harbor"}, *m_app->context));
        auto* page = qobject_cast<DeveloperPage*>(pushed.get());
        QVERIFY(page != nullptr);
        page->resize(900, 600);
        page->show();
        QTRY_COMPARE(page->content(), DeveloperPage::Content::list);
        QListView& list = *page->results().listView();
        const ITunesApp first = page->results().model().record(0);
        // The checks run inside the callback while the menu exists. A failed one leaves only the
        // lambda, though it still marks the test as failed.
        QVERIFY(test::inspectContextMenu(list, list.model()->index(0, 0), [](QMenu& menu) {
            QAction* add = test::actionNamed(menu, QStringLiteral("Add to Collection"));
            QVERIFY(add != nullptr);
            QVERIFY(add->isEnabled());
            QVERIFY(add->menu() != nullptr);
            QCOMPARE(test::actionTexts(*add->menu()),
                     (QStringList{QStringLiteral("Reading"), QString(), QStringLiteral("New Collection…")}));
            // The first entry is "Reading", the one collection created above; the empty text after
            // it is the separator before the entry for a new one.
            add->menu()->actions().front()->trigger();
        }));
        // Filing finishes later, and contains returns an optional, so both an unset answer and
        // false keep the wait going until it is true.
        QTRY_COMPARE(
            library.contains(library.collections()->front().collection.id, first.trackId, m_app->state->country()),
            std::optional<bool>(true));
    }
};

KORVANE_QTEST_MAIN(DeveloperPageTest)
#include "DeveloperPageTest.moc"
