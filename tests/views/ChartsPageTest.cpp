/*
 * Runs the charts page against a fake store server and a data store of its own, checking what the
 * page lists, caches and shows when loading fails. A test sets the server's answers, opens the
 * page, and waits with QTRY macros, since replies arrive through the event loop. Replies marked as
 * held wait at a shared gate, which lets a test look at the page in mid-load before opening it.
 * The last tests check the listing's texts without a page.
 */
#include "views/charts/ChartsPage.h"

#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/FilterBar.h"
#include "components/ResultsSkeleton.h"
#include "components/StoreFailureNote.h"
#include "models/ChartSnapshot.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "services/StoreReplies.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/Gate.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/charts/ChartsListing.h"
#include "views/shell/Destinations.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <memory>
#include <set>

using namespace korvane;
using namespace korvane::test;

namespace {

constexpr const char* kAllCategoriesPage = "/us/iphone/charts/36";
constexpr const char* kGamesPage = "/us/iphone/charts/6014";

// Reduces apps to their ids, so one comparison checks which apps are listed, how many there are
// and their order.
std::vector<std::int64_t> ids(const std::vector<ITunesApp>& apps)
{
    std::vector<std::int64_t> result;
    for (const ITunesApp& app : apps) {
        result.push_back(app.trackId);
    }
    return result;
}

// The lookup answers exactly the ids it was asked for, in the order asked.
FakeReply lookupOf(const RecordedRequest& request)
{
    std::vector<std::int64_t> asked;
    for (const auto& [name, value] : request.queryItems) {
        if (name != "id") {
            continue;
        }
        std::size_t start = 0;
        // Splits a comma-separated value. For "5,12" the comma is at 1, so 5 is added and start
        // becomes 2; no further comma is found, so substr takes the rest, 12 is added and the loop
        // ends. An empty piece would make stoll throw.
        while (start <= value.size()) {
            const auto comma = value.find(',', start);
            asked.push_back(std::stoll(value.substr(start, comma - start)));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
    return FakeReply::json(searchReply(asked));
}

// Looks at the first row alone. An empty list also gives false, so a test has to wait for rows
// before a false result says anything about ranks.
bool showsRank(ChartsPage& page)
{
    auto& model = page.results().model();
    return model.rowCount() > 0 && model.index(0).data(AppListModel::RankRole).isValid();
}

} // namespace

class ChartsPageTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    std::unique_ptr<FakeStore> m_fake;
    std::unique_ptr<PageHarness> m_app;
    // Borrowed from m_app: set in init() and dangling once cleanup() has reset the harness.
    AppState* m_state = nullptr;
    // Shared with the reply handlers, which keep their own copy, so a handler still waiting never
    // refers to a destroyed gate.
    std::shared_ptr<Gate> m_gate;

    DataStore& dataStore() { return *m_app->services->clients().dataStore; }

    // The caller owns the page. Tests keep it in a local variable, so it is destroyed before
    // cleanup() takes away the harness whose context it was given.
    std::unique_ptr<ChartsPage> openPage()
    {
        auto page = std::make_unique<ChartsPage>(*m_app->context);
        page->resize(1000, 700);
        page->show();
        return page;
    }

    // Sets the chart served at a path; tests call it again for the same path to change the answer
    // between loads. With held set, the request is received but its reply waits until m_gate
    // opens.
    void answerChart(const std::string& path, const std::vector<std::int64_t>& chart, bool held = false)
    {
        auto gate = held ? m_gate : nullptr;
        // The gate and the ids are captured by value because the handler runs long after this
        // method has returned.
        m_fake->answerWith(path, [gate, chart](const RecordedRequest&) {
            if (gate) {
                gate->wait();
            }
            return FakeReply::html(chartPage("top-free", chart));
        });
    }

private slots:

    void init()
    {
        m_folders.begin();
        m_fake = std::make_unique<FakeStore>();
        m_gate = std::make_shared<Gate>();
        // Both addresses are overridden before the harness is built, so the services it creates
        // can already find the fake store.
        Environment::overrideValue("KORVANE_SEARCH_URL", m_fake->baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", m_fake->baseUrl());
        m_fake->answerWith("/lookup", lookupOf);
        // The counter outlives the test, so every run of init(), including one per data row, gets
        // a new file: charts-1.store, then charts-2.store. A chart cached by one test therefore
        // can't turn up in the next.
        static int opened = 0;
        m_app = std::make_unique<PageHarness>(AppPaths::dataDir() / ("charts-" + std::to_string(++opened) + ".store"));
        m_state = m_app->state.get();
        m_state->setPlatform(Platform::iphone);
        m_state->setCountry("us");
    }

    void cleanup()
    {
        // The gate opens first because a test may end with a reply still held, as the placeholder
        // test does; otherwise its handler would still be waiting when the fake store is
        // destroyed. The harness goes before the server it talks to.
        m_gate->open();
        m_app.reset();
        m_fake.reset();
        // Kept in a variable so that the pointer given to QVERIFY2 stays valid. The check comes
        // after the harness and the fake store are gone.
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void theCachedChartShowsBeforeTheStoreAnswersThenTheLiveOne()
    {
        const std::string key = chartKey(Platform::iphone, ChartType::topFree, "us", 0);
        // The apps are recorded as well as the chart, whose cache entry holds just ids. The cached
        // order 5, 2 differs from the live 2, 5, 9, so the two lists can't be mistaken for each
        // other.
        dataStore().recordApps({appRecord(5, "Five"), appRecord(2, "Two")}, "us");
        dataStore().saveChartCache(key, {5, 2});
        answerChart(kAllCategoriesPage, {2, 5, 9}, true);

        auto page = openPage();
        QTRY_COMPARE(ids(page->loader().apps()), (std::vector<std::int64_t>{5, 2}));
        QCOMPARE(page->content(), ChartsPage::Content::list);
        QCOMPARE(page->results().model().rowCount(), 2);
        // Still loading while the cached rows are visible: the held reply proves they came from
        // the data store and not from the server.
        QVERIFY(page->loader().isLoading());
        // The first list of the key has no earlier day to compare with: no movement at all.
        QVERIFY(page->loader().movement().empty());

        m_gate->open();
        QTRY_COMPARE(ids(page->loader().apps()), (std::vector<std::int64_t>{2, 5, 9}));
        QTRY_VERIFY(!page->loader().isLoading());
        QCOMPARE(page->results().model().rowCount(), 3);
        // The live chart has replaced the cached one under the same key, so the next opening would
        // start from 2, 5, 9.
        QCOMPARE(ids(*dataStore().cachedChartApps(key, "us")), (std::vector<std::int64_t>{2, 5, 9}));
    }

    // While the first chart loads, the page the sidebar makes shows placeholder cells in the columns
    // its grid of apps will take.
    void thePlaceholderLinesUpWithTheGrid()
    {
        m_state->setResultsLayout(ResultsLayout::grid);
        answerChart(kAllCategoriesPage, {2, 5}, true);
        // Made through the sidebar's own factory instead of openPage(), so the test covers the
        // page as the shell creates it. The factory returns a plain Page, hence the cast below.
        std::unique_ptr<Page> page(Destinations::standard().row(SidebarItem::charts).makePage(*m_app->context));
        page->resize(1000, 700);
        page->show();
        auto* charts = qobject_cast<ChartsPage*>(page.get());
        QVERIFY(charts != nullptr);
        QTRY_COMPARE(charts->content(), ChartsPage::Content::placeholder);
        auto* skeleton = page->findChild<ResultsSkeleton*>(QStringLiteral("chartsSkeleton"));
        QVERIFY(skeleton != nullptr);
        const AdaptiveColumns columns = skeleton->effectiveColumns();
        QCOMPARE(columns.minimumWidth, AppResultsView::gridColumns().minimumWidth);
        QCOMPARE(columns.spacing, AppResultsView::gridColumns().spacing);
        // Compares the resulting column count at one sample width, besides the two values it is
        // worked out from.
        QCOMPARE(columns.count(900), AppResultsView::gridColumns().count(900));
    }

    // The grid puts as many cards in a row as its width holds: a few apps sit in one row, and a long
    // chart leaves less than a column's room empty beside its last column.
    void theGridFillsItsWidthWithColumns_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("appCount");
        // The widths are those of the page, not the window: 1100 - 889 and 1600 - 1389 both leave
        // 211 px for the rest of the window.
        QTest::newRow("three apps beside the sidebar of a 1100 px window") << 889 << 3;
        QTest::newRow("a chart beside the sidebar of a 1100 px window") << 889 << 40;
        QTest::newRow("a chart beside the sidebar of a 1600 px window") << 1389 << 40;
        QTest::newRow("a chart at the smallest window") << 689 << 40;
    }

    void theGridFillsItsWidthWithColumns()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, appCount);
        m_state->setResultsLayout(ResultsLayout::grid);
        std::vector<std::int64_t> chart;
        for (int id = 1; id <= appCount; ++id) {
            chart.push_back(id);
        }
        answerChart(kAllCategoriesPage, chart);
        std::unique_ptr<Page> page(Destinations::standard().row(SidebarItem::charts).makePage(*m_app->context));
        page->resize(pageWidth, 700);
        page->show();
        auto* charts = qobject_cast<ChartsPage*>(page.get());
        QVERIFY(charts != nullptr);
        QTRY_COMPARE(charts->results().model().rowCount(), appCount);
        QListView* list = charts->results().listView();
        // QListView may put its layout off until later; forcing it here makes the rectangles read
        // below match the current width and rows.
        list->doItemsLayout();

        // Cards in the same column share a left edge, so the number of distinct edges is the
        // number of columns.
        std::set<int> lefts;
        int right = 0;
        for (int row = 0; row < appCount; ++row) {
            const QRect card = list->visualRect(charts->results().model().index(row));
            QVERIFY2(card.width() >= 210 && card.width() <= 280, qPrintable(QString::number(card.width())));
            lefts.insert(card.left());
            // QRect::right() is the last pixel inside the card, left + width - 1, which is why the
            // empty space below is counted from right + 1.
            right = std::max(right, card.right());
        }
        const int columns = static_cast<int>(lefts.size());
        // Three cards at the widest allowed 280 px take 840 of the 889 px before gaps, so they
        // must share one row. The room left beside so few cards isn't limited, so the test ends
        // here.
        if (appCount <= 3) {
            QCOMPARE(columns, appCount);
            return;
        }
        // Beside the last column: its gap, the padding, and no more than the scroll bar's room besides.
        const int empty = list->viewport()->width() - (right + 1);
        // Asked of the style because the scroll bar's width differs between platforms and styles.
        const int scrollBar =
            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
        // The bound is strict: with a 16 px scroll bar the limit is 240, so 239 px of empty space
        // passes and 240 fails.
        QVERIFY2(
            empty < 210 + 14 + scrollBar,
            qPrintable(
                QStringLiteral("%1 columns leave %2 px of %3").arg(columns).arg(empty).arg(list->viewport()->width())));
    }

    void aFailureWithNothingCachedShowsTheErrorAndRetryLoadsAgain()
    {
        m_fake->answer(kAllCategoriesPage, FakeReply::withStatus(404));
        // The feeds under this prefix fail too, so the page has no second source to fill the list
        // from and must show the error.
        m_fake->answerPrefix("/us/rss/", FakeReply::withStatus(404));
        auto page = openPage();
        QTRY_COMPARE(page->content(), ChartsPage::Content::error);
        QCOMPARE(page->errorView().title(), QString("Couldn't Load Charts"));
        QVERIFY(!page->errorView().description().isEmpty());

        // The answer changes before the click, so the retry's request already finds a working
        // chart.
        answerChart(kAllCategoriesPage, {7, 8});
        auto* retry = page->errorView().findChild<QPushButton*>("retryButton");
        QVERIFY(retry != nullptr);
        QCOMPARE(retry->text(), QString("Try Again")); // the words of every other failure
        retry->click();
        QTRY_COMPARE(page->content(), ChartsPage::Content::list);
        QTRY_COMPARE(ids(page->loader().apps()), (std::vector<std::int64_t>{7, 8}));
    }

    void aFailureWhileTheCachedListShowsKeepsItSayingItIsNotCurrent()
    {
        dataStore().recordApps({appRecord(4, "Four")}, "us");
        dataStore().saveChartCache(chartKey(Platform::iphone, ChartType::topFree, "us", 0), {4});
        m_fake->answer(kAllCategoriesPage, FakeReply::withStatus(404));
        m_fake->answerPrefix("/us/rss/", FakeReply::withStatus(404));
        auto page = openPage();
        // Not loading could also mean that the load hasn't begun. Requiring the one request to
        // have reached the server rules that out.
        QTRY_VERIFY(!page->loader().isLoading() && m_fake->requestsFor(kAllCategoriesPage).size() == 1);
        QTRY_VERIFY(!page->loader().isLoading());
        QCOMPARE(page->content(), ChartsPage::Content::list);
        QCOMPARE(ids(page->loader().apps()), (std::vector<std::int64_t>{4}));
        // With a list to show, the failure is reported by the note beside it and the loader's
        // error message stays unset.
        QVERIFY(!page->loader().errorMessage());
        QVERIFY(page->storedListNote().isVisible());
        QVERIFY2(page->storedListNote().text().startsWith(
                     QStringLiteral("This is the chart as stored earlier; the current one couldn't be loaded. "
                                    "Apple's server returned an error (HTTP 404).")),
                 qPrintable(page->storedListNote().text()));

        // Try Again loads the current chart, and the note goes with the stored list.
        answerChart(kAllCategoriesPage, {7, 8});
        page->storedListNote().retryButton().click();
        QTRY_COMPARE(ids(page->loader().apps()), (std::vector<std::int64_t>{7, 8}));
        QTRY_VERIFY(!page->loader().isLoading());
        QVERIFY(page->storedListNote().isHidden());
    }

    void aLateChartOfAnotherCategoryIsDroppedAndNotCached()
    {
        answerChart(kAllCategoriesPage, {1, 2}, true);
        answerChart(kGamesPage, {30, 31});
        auto page = openPage();
        // The first chart's request must be at the server before the category changes; otherwise
        // there would be no late reply to drop.
        QTRY_COMPARE(m_fake->requestsFor(kAllCategoriesPage).size(), std::size_t(1));
        QCOMPARE(page->content(), ChartsPage::Content::placeholder);

        const AppGenre games{6014, "Games"};
        page->setGenre(games);
        QCOMPARE(page->title(), QString("Top Charts \u2014 Games"));
        QTRY_COMPARE(ids(page->loader().apps()), (std::vector<std::int64_t>{30, 31}));
        // Releases the reply for all categories after the games chart is already listed. It must
        // neither replace 30, 31 nor be stored under its own key, the one ending in 0.
        m_gate->open();
        QTRY_VERIFY(!page->loader().isLoading());
        QCOMPARE(ids(page->loader().apps()), (std::vector<std::int64_t>{30, 31}));
        QVERIFY(!dataStore().cachedChartApps(chartKey(Platform::iphone, ChartType::topFree, "us", 0), "us"));
        QVERIFY(dataStore().cachedChartApps(chartKey(Platform::iphone, ChartType::topFree, "us", 6014), "us"));
    }

    void theCategoryMenuShowsCategoryNamesAsTheyAre()
    {
        answerChart(kAllCategoriesPage, {1, 2});
        auto page = openPage();
        auto* categories = page->findChild<QToolButton*>("categoryMenu");
        QAction* food = nullptr;
        for (QAction* action : categories->menu()->actions()) {
            // Qt reads a single ampersand in an action's text as a mnemonic marker, so a literal
            // one is written doubled. The search therefore compares the text as shown, not the raw
            // text().
            if (shownText(*action) == "Food & Drink") {
                food = action;
            }
        }
        QVERIFY2(food != nullptr, qPrintable(actionTexts(*categories->menu()).join(", ")));
        QVERIFY2(QKeySequence::mnemonic(food->text()).isEmpty(), "the name makes no mnemonic");
        food->trigger();
        QCOMPARE(page->genre(), std::optional(AppGenre{6023, "Food & Drink"}));
        // The button names the chosen category as it is, too.
        QCOMPARE(shownText(categories->text()), QStringLiteral("Food & Drink"));
        QVERIFY(QKeySequence::mnemonic(categories->text()).isEmpty());
    }

    void theMacHasNoTopGrossingChart()
    {
        answerChart(kAllCategoriesPage, {1});
        m_fake->answerPrefix("/us/", FakeReply::withStatus(404));
        auto page = openPage();
        // Top grossing is selected while the platform is still iPhone, so the switch to the Mac
        // has to replace a selection it doesn't offer, not just hide a button.
        page->setChartType(ChartType::topGrossing);
        QVERIFY(page->chartTypeButton(ChartType::topGrossing)->isVisibleTo(page.get()));
        m_state->setPlatform(Platform::mac);
        QCOMPARE(page->chartType(), ChartType::topFree);
        QVERIFY(!page->chartTypeButton(ChartType::topGrossing)->isVisibleTo(page.get()));
        // The key is made of platform, chart type, country and category, with 0 for all
        // categories. It shows that the query follows the fallback to top free, not just the
        // buttons.
        QCOMPARE(page->loader().query().key(), QString("chart-mac-topFree-us-0"));
        QCOMPARE(page->subtitleLabel()->text(), QString("Mac \u00b7 United States"));
    }

    void filtersAndSortHideTheRanks()
    {
        answerChart(kAllCategoriesPage, {1, 2, 3});
        auto page = openPage();
        QTRY_COMPARE(page->results().model().rowCount(), 3);
        QCOMPARE(showsRank(*page), true);
        // The signal is emitted directly in place of a user's choice in the bar. The checks follow
        // without waiting, so the page has to react within the emit.
        emit page->filterBar().sortChanged(SortOrder::name);
        QCOMPARE(showsRank(*page), false);
        emit page->filterBar().sortChanged(SortOrder::relevance);
        QCOMPARE(showsRank(*page), true);
        AppFilters hidesAll;
        hidesAll.minRating = 5;
        emit page->filterBar().filtersChanged(hidesAll);
        // The chart is loaded but the filter leaves no row, which is a state of its own, apart
        // from the error and the placeholder.
        QCOMPARE(page->content(), ChartsPage::Content::noMatches);
        QVERIFY(page->noMatchesView() != nullptr);
    }

    void theListingsTexts_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("known") << "gb"
                               << "iPad \u00b7 United Kingdom";
        QTest::newRow("unknown shows the first row") << "zz"
                                                     << "iPad \u00b7 Argentina";
    }

    void theListingsTexts()
    {
        QFETCH(QString, country);
        QFETCH(QString, subtitle);
        QCOMPARE(ChartsListing::subtitle(Platform::ipad, country.toStdString()), subtitle);
        QCOMPARE(ChartsListing::title(std::nullopt), QString("Top Charts"));
        ITunesApp games = appRecord(1), books = appRecord(2), none = appRecord(3), again = appRecord(4);
        games.primaryGenreName = "Games";
        books.primaryGenreName = "Books";
        again.primaryGenreName = "Games";
        // Games comes first in the input and twice, yet the result is Books, Games: names are
        // sorted and duplicates merged. The third app, given no genre here, adds no entry.
        QCOMPARE(ChartsListing::availableGenres({games, books, none, again}), (QStringList{"Books", "Games"}));
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included after
// the class, as the next line does.
KORVANE_QTEST_MAIN(ChartsPageTest)
#include "ChartsPageTest.moc"
