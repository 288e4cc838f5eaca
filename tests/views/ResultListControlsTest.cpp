/*
 * Drives the search, charts and deals pages against a fake store and checks their result lists:
 * filtering, the help on each mark, the purchase popover, keyboard focus, menu keys and drawn
 * contrast. One fake store serves the whole run, while each test gets a fresh harness, from which
 * open makes the page. Tests of the chart's marks go through openCharts, which seeds an earlier
 * ranking and an owned app before the page exists, then waits until everything has arrived.
 * Positions of marks are asked for after the layout is chosen, because they are in viewport
 * coordinates, and colours are read from a grabbed picture of that viewport.
 */
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "components/AppResultsView.h"
#include "components/Contrast.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/KeyboardFocusMark.h"
#include "components/PurchaseDetailsPopover.h"
#include "components/ViewTints.h"
#include "models/ChartSnapshot.h"
#include "models/Environment.h"
#include "models/OwnedApp.h"
#include "platform/ModelContext.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/charts/ChartsPage.h"
#include "views/deals/DealsModel.h"
#include "views/deals/DealsPage.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cstdlib>
#include <map>
#include <memory>

using namespace korvane;
using namespace korvane::test;

// Qt Test carries the data columns in QVariants, so both enums need a metatype before addColumn
// and QFETCH can use them. The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(korvane::SidebarItem)
Q_DECLARE_METATYPE(korvane::ResultsLayout)

namespace {

// Seconds in a day, since addingSeconds takes seconds: an age of 45 days becomes 3,888,000.
constexpr double kDay = 86400;
// Country and platform in this path must agree with what init sets, or the charts page asks for a
// chart nobody answers.
const std::string kChartPath = "/us/iphone/charts/36";

/// The three apps the store lists: a new subscription app that an editor chose and nobody rated yet,
/// a paid app whose rating has not come, and an older free app with a rating.
struct ListedApp
{
    // Must equal the entry's position in kApps plus one, because recordJson finds the app by that
    // sum.
    std::int64_t id;
    std::string name;
    double price;
    double daysOld;
    // JSON appended straight after the release date, so it starts with its own comma. Empty leaves
    // the rating keys out altogether, which differs from a rating of zero: the first reads "Rating
    // not loaded yet", the second "No ratings yet".
    std::string ratingFields;
};

// The tests lean on these values: exactly one app has a price, so the Paid filter leaves one, and
// the ages and ratings decide the help texts in kChartMarks. Change them together.
const std::vector<ListedApp> kApps = {
    {1, "Alpha Notes", 0, 45, R"(,"averageUserRating":0,"userRatingCount":0)"},
    {2, "Beta Maps", 2.99, 900, ""},
    {3, "Gamma Sketch", 0, 1200, R"(,"averageUserRating":4.5,"userRatingCount":50)"},
};

// Builds the store's record of one app, for searches and lookups alike. An id outside 1 to 3 makes
// at() throw instead of answering with a wrong app.
std::string recordJson(std::int64_t id)
{
    const ListedApp& app = kApps.at(static_cast<std::size_t>(id - 1));
    // Counted back from now, so an app's age is the same on whatever day the tests run: the first
    // stays 45 days old and keeps its "Released 1 month ago".
    const std::string released = formatIso8601(Date::now().addingSeconds(-app.daysOld * kDay));
    // to_string writes six decimals, so 2.99 goes out as 2.990000, which is still a valid JSON
    // number.
    return R"({"trackId":)" + std::to_string(app.id) + R"(,"trackName":")" + app.name +
           R"(","kind":"software","sellerName":"Quiet Harbor","primaryGenreName":"Productivity","price":)" +
           std::to_string(app.price) + R"(,"currency":"USD","description":"An app.","releaseDate":")" + released +
           R"(")" + app.ratingFields + "}";
}

// Joins the records of all listed apps, with a comma before each but the first. The answer does
// not look at the search term, so a search for "notes" finds three apps.
std::string searchJson()
{
    std::string results;
    for (const ListedApp& app : kApps) {
        results += (results.empty() ? "" : ",") + recordJson(app.id);
    }
    // The count is written out and has to follow the size of kApps.
    return R"({"resultCount":3,"results":[)" + results + "]}";
}

/// The catalog's flags: the first app sells only a subscription and carries the editors' badge.
FakeReply catalogFlags(const RecordedRequest& request)
{
    // Only a request for the purchases view is answered; another request on this path gets a 404.
    if (request.query.find("views=top-in-app-purchasables") == std::string::npos) {
        return FakeReply::withStatus(404);
    }
    const std::string ids = queryValue(request, "ids");
    std::string data;
    std::size_t start = 0;
    while (start < ids.size()) {
        // Splits the ids at commas. For the last id find gives npos, which min turns into the end
        // of the text. With "1,2,3" the pieces end at 1, 3 and 5, and start then becomes 6, past
        // the end, which stops the loop.
        const auto end = std::min(ids.find(',', start), ids.size());
        const std::string id = ids.substr(start, end - start);
        // Leaves four braces open: the entry, its attributes, the platform attributes and "ios".
        // Each branch below has to close them itself, the first one also adding the purchases view
        // before it closes the entry.
        std::string entry = R"({"id":")" + id + R"(","attributes":{"platformAttributes":{"ios":{)";
        if (id == "1") {
            // The badge's name is an ordinary literal: moc reads an apostrophe in a raw string as the
            // start of a character and then finds no test class in the file.
            entry += R"("hasInAppPurchases":true,"editorialBadgeInfo":{"nameForDisplay":)"
                     "\"Editors' Choice\""
                     R"(}}}},)"
                     R"("views":{"top-in-app-purchasables":{"data":[)"
                     R"({"attributes":{"isSubscription":true,"name":"Pro Monthly"}}]}}})";
        } else {
            // Says outright that there are no purchases, so these apps get neither badge nor
            // purchase dot.
            entry += R"("hasInAppPurchases":false}}}})";
        }
        data += (data.empty() ? "" : ",") + entry;
        start = end + 1;
    }
    return FakeReply::json(R"({"data":[)" + data + "]}");
}

using Mark = ItemMarkArea::Mark;

/// The help text of each mark the charts page shows on an app, by track id.
const std::map<std::int64_t, std::map<Mark, QString>> kChartMarks = {
    {1,
     {{Mark::rating, "No ratings yet"},
      {Mark::rankChange, "Up 1 since yesterday"},
      {Mark::newApp, "Released 1 month ago"},
      {Mark::editorsChoice, "Editors' Choice — selected by Apple's App Store editors"},
      {Mark::purchaseDot, "Subscription only — no advertised way to buy it outright — click for details"}}},
    {2, {{Mark::rating, "Rating not loaded yet"}, {Mark::rankChange, "Down 1 since yesterday"}}},
    // Stars with a count have no help of their own.
    {3,
     {{Mark::rating, ""},
      {Mark::rankChange, "New to this chart since yesterday"},
      {Mark::owned, "You already have this app. It is in My Apps."}}},
};

// Finds where a row draws a given mark, in the viewport coordinates that mouse and help events
// use. Empty when the row does not draw it, so check before dereferencing. The area is a copy and
// goes stale when the list scrolls or changes layout.
std::optional<ItemMarkArea> markOf(AppResultsView& results, int row, Mark mark)
{
    for (const ItemMarkArea& area : results.markAreas(row)) {
        if (area.mark == mark) {
            return area;
        }
    }
    return std::nullopt;
}

// Reads each chip's "chipText" property in the order the bar gives them. A chip without the
// property would add an empty text, so the comparison still notices it.
QStringList shownChips(const FilterBar& bar)
{
    QStringList texts;
    for (QWidget* chip : bar.chipWidgets()) {
        texts << chip->property("chipText").toString();
    }
    return texts;
}

// True when two colours are at most 4 degrees of hue apart: 330 and 334 pass, 330 and 335 do not.
// Qt gives a colour without hue -1, so a grey matches nothing, not even another grey.
bool sameHue(const QColor& a, const QColor& b)
{
    const int ha = a.toHsv().hue();
    const int hb = b.toHsv().hue();
    return ha >= 0 && hb >= 0 && std::abs(ha - hb) <= 4;
}

} // namespace

class ResultListControlsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;
    // Shared by every test from initTestCase to cleanupTestCase, so a test that changes an answer
    // has to put the old one back.
    std::unique_ptr<FakeStore> m_fake;
    // Built anew for each test. The page is made from its context, so cleanup drops the page
    // first.
    std::unique_ptr<PageHarness> m_app;
    std::unique_ptr<Page> m_page;

    // The store of the harness's own services: what a test records here before opening a page is
    // what the page later reads.
    DataStore& dataStore() { return *m_app->services->clients().dataStore; }

    // Makes the destination's page, shows it and waits for its window. Null means the window did
    // not appear in time or the page is of another type. It reports by return value because
    // QVERIFY returns nothing and so cannot stand in a function that has a result. m_page keeps
    // ownership, and opening another page destroys the one before.
    template <class PageType>
    PageType* open(SidebarItem item)
    {
        m_page.reset(Destinations::standard().row(item).makePage(*m_app->context));
        m_page->resize(1100, 760);
        m_page->show();
        if (!QTest::qWaitForWindowExposed(m_page.get(), korvane::test::kUnhurriedWaitMs)) {
            return nullptr;
        }
        return qobject_cast<PageType*>(m_page.get());
    }

    /// The charts page once the chart, its movement since yesterday, the catalog's flags and the
    /// owned mark have all arrived.
    ChartsPage* m_charts = nullptr;

    // Seeds the data, opens the page and waits for each part. A failed check returns from this
    // helper alone, not from the calling test, so callers look at m_charts: it stays null unless
    // every wait passed.
    void openCharts()
    {
        // Yesterday the second app led the first, and the third was not in the chart.
        DataStore yesterday(*m_app->store, [] { return Date::now().addingSeconds(-2 * kDay); });
        // Written through a second data store on the same model store, with its clock two days
        // back. Today's order is 1, 2, 3, so against {2, 1} the first app went up 1, the second
        // down 1 and the third is new. The key must name the same platform, chart type, country
        // and genre as the page's chart.
        yesterday.saveChartCache(chartKey(Platform::iphone, ChartType::topFree, "us", 0), {2, 1});
        ITunesApp owned;
        owned.trackId = 3;
        owned.trackName = "Gamma Sketch";
        OwnedApp record(owned, Platform::iphone, "us", true, std::nullopt);
        m_app->store->mainContext().insert(record);
        // Saved before the page is made, like the earlier ranking, so both are there when it
        // loads.
        m_app->store->mainContext().save();

        auto* page = open<ChartsPage>(SidebarItem::charts);
        QVERIFY(page != nullptr);
        auto& model = page->results().model();
        // Waits for the loader to finish as well as for the rows, with more time than
        // QTRY_VERIFY's five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loader().isLoading() && model.rowCount() == 3, 10000);
        // The owned mark and the editors' badge are waited for one by one, since rows being there
        // does not mean these are. Row 2 is the owned third app and row 0 the first app with its
        // badge.
        QTRY_VERIFY(model.index(2).data(AppListModel::OwnedRole).toBool());
        QTRY_VERIFY(model.record(0).editorialBadge.has_value());
        m_charts = page;
    }

    // Clicks the real layout button instead of setting the state, so the button's connection is
    // tested too. Clicking the layout already in use must leave it chosen, which the grid rows
    // rely on.
    void chooseLayout(FilterBar& bar, ResultsLayout layout)
    {
        bar.layoutButton(layout)->click();
        QCOMPARE(m_app->state->resultsLayout(), layout);
    }

private slots:

    // The addresses are overridden before init builds the first harness, so no service starts out
    // with another address.
    void initTestCase()
    {
        m_locale = std::make_unique<LocaleGuard>();
        m_fake = std::make_unique<FakeStore>();
        // All three addresses lead to the same fake store, which tells the requests apart by their
        // path.
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL"}) {
            Environment::overrideValue(variable, m_fake->baseUrl());
        }
        m_fake->answer("/search", FakeReply::json(searchJson()));
        // Lookups are worked out per request from recordJson, whereas the search and chart answers
        // below and above are fixed once for the whole run.
        m_fake->answerWith("/lookup", lookupAnswer(recordJson));
        // This order fixes the rows on the charts page: row 0 is app 1, row 1 is app 2 and row 2
        // is app 3, as the tests assume when they ask for a mark by row.
        m_fake->answer(kChartPath, FakeReply::html(chartPage("top-free", {1, 2, 3})));
        m_fake->answerWith("/api/apps/v1/catalog/us/apps", catalogFlags);
    }

    // Platform and country match kChartPath and the key openCharts saves under. Grid is the
    // starting layout, which aCardsMovementReadsOnItsRankPill counts on without choosing it.
    void init()
    {
        m_app = PageHarness::fresh("controls");
        m_app->state->setPlatform(Platform::iphone);
        m_app->state->setCountry("us");
        m_app->state->setResultsLayout(ResultsLayout::grid);
    }

    // Tooltips belong to the application, so one left open would be seen by the next test.
    // m_charts points into the page and is cleared with it; otherwise a failed openCharts could
    // pass for a finished one.
    void cleanup()
    {
        QToolTip::hideText();
        m_charts = nullptr;
        m_page.reset();
        m_app.reset();
    }

    void cleanupTestCase()
    {
        m_fake.reset();
        m_locale.reset();
    }

    // One row per page that has a filter bar. The test opens each page in its own way and then
    // runs the same checks on all three.
    void theFiltersButtonOpensTheFormThatFiltersThePage_data()
    {
        QTest::addColumn<SidebarItem>("destination");
        QTest::newRow("search") << SidebarItem::search;
        QTest::newRow("top charts") << SidebarItem::charts;
        QTest::newRow("deals") << SidebarItem::deals;
    }

    // Brings each page to its full list, keeps its bar and a way to count its apps, then filters
    // through the form and compares list, chip, button and count. The counting lambdas hold a
    // plain pointer to the page, which m_page keeps alive until cleanup.
    void theFiltersButtonOpensTheFormThatFiltersThePage()
    {
        QFETCH(SidebarItem, destination);
        FilterBar* bar = nullptr;
        std::function<int()> shown;
        if (destination == SidebarItem::search) {
            auto* page = open<SearchPage>(destination);
            QVERIFY(page != nullptr);
            // Setting the text alone has to start the search; no Return key is sent.
            page->searchField().lineEdit()->setText(QStringLiteral("notes"));
            QTRY_COMPARE(page->resultsView().model().rowCount(), 3);
            bar = &page->filterBar();
            shown = [page] {
                return page->resultsView().model().rowCount();
            };
        } else if (destination == SidebarItem::charts) {
            auto* page = open<ChartsPage>(destination);
            QVERIFY(page != nullptr);
            QTRY_COMPARE(page->results().model().rowCount(), 3);
            bar = &page->filterBar();
            shown = [page] {
                return page->results().model().rowCount();
            };
        } else {
            // A price drop and an app gone free, recorded while browsing.
            for (const std::int64_t id : {2, 3}) {
                // Recording an app twice makes a deal: first at 4.99, then lower. App 2 falls to
                // 1.99 and app 3 to 0. Both are recorded before the page opens.
                ITunesApp app;
                app.trackId = id;
                app.trackName = kApps.at(static_cast<std::size_t>(id - 1)).name;
                app.currency = "USD";
                app.description = "An app.";
                app.price = 4.99;
                dataStore().recordApps({app}, "us");
                app.price = id == 2 ? 1.99 : 0;
                dataStore().recordApps({app}, "us");
            }
            auto* page = open<DealsPage>(destination);
            QVERIFY(page != nullptr);
            QTRY_COMPARE(page->loader().deals().size(), std::size_t(2));
            bar = &page->filterBar();
            // Each deal under its section's header.
            shown = [page] {
                // Two deals in two sections make four rows, so the count is 2; with the Paid
                // filter one header and one deal are left and the count is 1. This holds only
                // while each section has a single deal.
                return page->model().rowCount() / 2;
            };
        }
        // Without a filter the bar shows a plain total, "3 apps" or "2 apps"; the "1 of 3" form
        // comes with the filter.
        QCOMPARE(bar->countTexts(), QStringList{QStringLiteral("%1 apps").arg(shown())});

        QTest::mouseClick(bar->filtersButton(), Qt::LeftButton);
        QVERIFY(bar->isFilterPopoverOpen());
        FilterForm* form = bar->filterForm();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        // Takes the third button of the price group by position. The text check that follows
        // catches a change in the order of the buttons.
        auto* paid = form->findChild<QWidget*>(QStringLiteral("price"))->findChildren<QToolButton*>().at(2);
        QCOMPARE(paid->text(), QStringLiteral("Paid"));
        // Only Beta Maps has a price above zero, 2.99 in the store and 1.99 among the deals, so
        // one app is left on each page.
        QTest::mouseClick(paid, Qt::LeftButton);

        // The page follows while the form is still open: its list, the chip and the count.
        QTRY_COMPARE(shown(), 1);
        QVERIFY(bar->isFilterPopoverOpen());
        QCOMPARE(shownChips(*bar), QStringList{QStringLiteral("Paid")});
        QCOMPARE(bar->filtersButton()->text(), QStringLiteral("Filters (1)"));
        QCOMPARE(bar->countTexts().constLast(), destination == SidebarItem::charts || destination == SidebarItem::search
                                                    ? QStringLiteral("1 of 3")
                                                    : QStringLiteral("1 of 2"));
    }

    // Two other tests take their rows from here, so a layout added here is tested there too.
    void eachMarkInAResultListHasItsOwnHelp_data()
    {
        QTest::addColumn<ResultsLayout>("layout");
        QTest::newRow("grid") << ResultsLayout::grid;
        QTest::newRow("list") << ResultsLayout::list;
        QTest::newRow("showcase") << ResultsLayout::showcase;
    }

    // Checks the marks both ways on each row: a drawn mark that kChartMarks does not list fails at
    // once, and a listed mark that was not drawn fails when found is compared after the loop.
    void eachMarkInAResultListHasItsOwnHelp()
    {
        QFETCH(ResultsLayout, layout);
        openCharts();
        ChartsPage* page = m_charts;
        QVERIFY(page != nullptr);
        chooseLayout(page->filterBar(), layout);
        AppResultsView& results = page->results();
        QWidget* viewport = results.listView()->viewport();
        for (int row = 0; row < 3; ++row) {
            // Brings the row into view before its marks are asked for, since their rectangles move
            // with the scrolling.
            results.listView()->scrollTo(results.model().index(row));
            const std::int64_t id = results.model().record(row).trackId;
            const auto& expected = kChartMarks.at(id);
            std::map<Mark, QString> found;
            for (const ItemMarkArea& area : results.markAreas(row)) {
                QVERIFY2(expected.contains(area.mark),
                         qPrintable(QStringLiteral("an unexpected mark on app %1").arg(id)));
                const QPoint at = area.rect.center().toPoint();
                // Sends the help event straight to the viewport, so the test does not wait for the
                // delay of a resting mouse.
                QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
                QCoreApplication::sendEvent(viewport, &hover);
                // An empty text means the mark must show no tip. It waits, because the tip of the
                // mark before may need a moment to go.
                if (expected.at(area.mark).isEmpty()) {
                    QTRY_VERIFY(!QToolTip::isVisible());
                } else {
                    QTRY_COMPARE(QToolTip::text(), expected.at(area.mark));
                }
                found[area.mark] = expected.at(area.mark);
                QToolTip::hideText();
            }
            QVERIFY2(found == expected, qPrintable(QStringLiteral("marks missing on app %1").arg(id)));
        }

        // Over the item away from its marks there is no help.
        const QPoint plain = results.listView()->visualRect(results.model().index(1)).center();
        // Makes sure the middle of the item lies on no mark; otherwise the check for no help would
        // hover a mark.
        for (const ItemMarkArea& area : results.markAreas(1)) {
            QVERIFY(!area.rect.contains(plain));
        }
        QHelpEvent hover(QEvent::ToolTip, plain, viewport->mapToGlobal(plain));
        QCoreApplication::sendEvent(viewport, &hover);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Qt Test finds a test's rows by the _data name, so sharing them takes a function that passes
    // the call on.
    void thePurchaseDotOpensThePurchaseDetailsNotTheApp_data() { eachMarkInAResultListHasItsOwnHelp_data(); }

    // Clicks the dot and then a plain part of the same item, to show that one opens the popover
    // and the other the app, and neither does both.
    void thePurchaseDotOpensThePurchaseDetailsNotTheApp()
    {
        QFETCH(ResultsLayout, layout);
        openCharts();
        ChartsPage* page = m_charts;
        QVERIFY(page != nullptr);
        chooseLayout(page->filterBar(), layout);
        AppResultsView& results = page->results();
        QWidget* viewport = results.listView()->viewport();
        // Row 0 is the subscription app, the only one of the three with a purchase dot.
        const auto dot = markOf(results, 0, Mark::purchaseDot);
        QVERIFY(dot.has_value());

        QTest::mouseClick(viewport, Qt::LeftButton, {}, dot->rect.center().toPoint());
        QTRY_VERIFY(results.purchasePopover() != nullptr && results.purchasePopover()->isVisible());
        QCOMPARE(results.purchasePopover()->app().trackId, std::int64_t(1));
        QVERIFY(results.purchasePopover()->effectiveModel() == MonetizationModel::subscriptionOnly);
        // pendingApp is what a click on the item sets, as the end of this test shows, so it must
        // still be empty after a click on the dot.
        QVERIFY(!m_app->state->pendingApp().has_value());
        results.purchasePopover()->close();
        // Waits until the view has let go of the popover, so that the null check at the end means
        // the plain click opened none.
        QTRY_VERIFY(results.purchasePopover() == nullptr);

        // The rest of the item still opens the app.
        const QPoint plain = results.listView()->visualRect(results.model().index(0)).center();
        QCOMPARE(results.listView()->indexAt(plain).row(), 0);
        for (const ItemMarkArea& area : results.markAreas(0)) {
            QVERIFY(!area.rect.contains(plain));
        }
        QTest::mouseClick(viewport, Qt::LeftButton, {}, plain);
        QTRY_VERIFY(m_app->state->pendingApp().has_value());
        QCOMPARE(m_app->state->pendingApp()->trackId, std::int64_t(1));
        QVERIFY(results.purchasePopover() == nullptr);
    }

    // The chart's flags know only the subscription; the popover reads every purchase, a lifetime
    // unlock among them, and the dot then tells what the popover tells.
    void aPurchaseDotSaysWhatItsPopoverSays()
    {
        // The path of a single app, apart from the list path that catalogFlags answers. The second
        // purchase carries no isSubscription and is what turns the model into
        // subscriptionOrOneTime.
        const std::string enrichment1 = "/api/apps/v1/catalog/us/apps/1";
        m_fake->answer(enrichment1, FakeReply::json(R"({"data":[{"id":"1","relationships":{"top-in-apps":{"data":[)"
                                                    R"({"attributes":{"name":"Pro Monthly","isSubscription":true}},)"
                                                    R"({"attributes":{"name":"Lifetime Unlock"}}]}}}]})"));
        const auto restore =
            qScopeGuard([this, enrichment1] { m_fake->answer(enrichment1, FakeReply::withStatus(404)); });
        // From here a failed check returns early, and the guard above still puts the 404 back for
        // the tests that follow on the same store.
        openCharts();
        AppResultsView& results = m_charts->results();
        QWidget* viewport = results.listView()->viewport();
        // Looks the dot up again on each call, as its place may change when the list is redrawn.
        // It gives an empty text when there is no dot or no tip comes up in time, so the
        // comparison outside fails with the text in view.
        const auto dotHelp = [&results, viewport] {
            const auto dot = markOf(results, 0, Mark::purchaseDot);
            if (!dot) {
                return QString();
            }
            const QPoint at = dot->rect.center().toPoint();
            QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &hover);
            const QString text = QTest::qWaitFor([] { return QToolTip::isVisible(); }) ? QToolTip::text() : QString();
            QToolTip::hideText();
            return text;
        };
        // Before the popover has loaded, the help rests on the chart's flags alone.
        QCOMPARE(dotHelp(), QString("Subscription only — no advertised way to buy it outright — click for details"));
        const auto dot = markOf(results, 0, Mark::purchaseDot);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, dot->rect.center().toPoint());
        // Waits for didLoad and not just for the popover to show, because the model read below
        // depends on the full list of purchases.
        QTRY_VERIFY(results.purchasePopover() != nullptr && results.purchasePopover()->didLoad());
        QVERIFY(results.purchasePopover()->effectiveModel() == MonetizationModel::subscriptionOrOneTime);
        results.purchasePopover()->close();
        QTRY_VERIFY(results.purchasePopover() == nullptr);
        QTRY_COMPARE(dotHelp(), QString("Sells a subscription, but can also be bought outright — click for details"));
        // The chart's flags handed over again do not take it back.
        std::vector<ITunesApp> reread = results.model().records();
        // Stands for a chart read again: the records are copied from the model and the first loses
        // what the popover found out. The help must not fall back to "Subscription only".
        reread[0].hasUnlockPurchase = false;
        results.setApps(reread, results.storefront());
        QCOMPARE(dotHelp(), QString("Sells a subscription, but can also be bought outright — click for details"));
    }

    // The two controls lie near opposite sides of the window, so between them the rows test a
    // popover lined up at its left and one lined up at its right.
    void aPopoverOpensAtItsControlInsideTheWindow_data()
    {
        QTest::addColumn<bool>("purchaseDot");
        QTest::newRow("the Filters button near the leading edge") << false;
        QTest::newRow("a purchase dot near the trailing edge") << true;
    }

    // Places the window near a screen edge, opens one of the two popovers and measures it in
    // global coordinates against the screen, the window and the control it belongs to.
    void aPopoverOpensAtItsControlInsideTheWindow()
    {
        QFETCH(bool, purchaseDot);
        openCharts();
        ChartsPage* page = m_charts;
        QVERIFY(page != nullptr);
        chooseLayout(page->filterBar(), ResultsLayout::list);
        // A window no wider than it must be, with the edge near the control on the screen and room
        // beyond that edge, so that the screen alone does not keep the popover inside the window.
        // The page's least width may still grow while its bar settles: placed again until it holds.
        const QRect screen = page->screen()->availableGeometry();
        QRect frame;
        // Polled by QTRY_VERIFY, it asks for the least width afresh each time and passes once the
        // window has the frame worked out from it. On a screen from x 0 to 1919, a 900 wide page
        // goes to x 999 for the purchase dot and to x 20 for the Filters button.
        const auto placeAtTheEdge = [&] {
            const int width = page->minimumSizeHint().width();
            frame = QRect(purchaseDot ? screen.right() - 20 - width : screen.left() + 20, screen.top() + 20, width,
                          screen.height() - 40);
            // Moves the window only when the frame differs, so a settled window is not disturbed
            // again.
            if (page->geometry() != frame) {
                page->setGeometry(frame);
            }
            return page->geometry() == frame;
        };
        QTRY_VERIFY(placeAtTheEdge());

        QWidget* popover = nullptr;
        QRect control;
        if (purchaseDot) {
            AppResultsView& results = page->results();
            QWidget* viewport = results.listView()->viewport();
            const auto dot = markOf(results, 0, Mark::purchaseDot);
            QVERIFY(dot.has_value());
            // The control is the price tag the dot sits on: from the dot down to the tag's last row as
            // drawn beside the dot.
            const QImage drawn = viewport->grab().toImage();
            // Starts from the dot's own rectangle, widened to whole pixels, and lets the bottom
            // grow to that of the price tag.
            QRect tag = dot->rect.toAlignedRect();
            const int beside = tag.left() - 2;
            // The colour beside the dot at its top row is taken as the background. The loop then
            // goes down from the dot's middle as long as the next row still differs from that
            // background, so it ends on the tag's last row.
            const QColor ground = drawn.pixelColor(beside, tag.top());
            int bottom = tag.center().y();
            while (bottom + 1 < drawn.height() &&
                   Theme::contrast(drawn.pixelColor(beside, bottom + 1), ground) > 1.05) {
                ++bottom;
            }
            // Keeps the dot's own bottom when the tag ends higher, so the control never cuts the
            // dot off.
            tag.setBottom(std::max(tag.bottom(), bottom));
            QTest::mouseClick(viewport, Qt::LeftButton, {}, dot->rect.center().toPoint());
            // Measured after loading, since the contents may still change the popover's size.
            QTRY_VERIFY(results.purchasePopover() != nullptr && results.purchasePopover()->didLoad());
            popover = results.purchasePopover();
            control = QRect(viewport->mapToGlobal(tag.topLeft()), tag.size());
        } else {
            QToolButton* button = page->filterBar().filtersButton();
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(page->filterBar().filterForm() != nullptr);
            // The form sits inside the popover, so its top-level window is the one to measure.
            popover = page->filterBar().filterForm()->window();
            control = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        QVERIFY(popover->isVisible());
        const QRect shown = popover->frameGeometry();
        QVERIFY2(screen.contains(shown), "the popover runs off the screen");
        const QRect window = page->frameGeometry();
        QVERIFY2(shown.left() >= window.left() && shown.right() <= window.right(), "the popover leaves the window");
        // A popover taller than the window cannot fit inside it, so the vertical check is left out
        // then. The check of left and right holds for any height.
        if (shown.height() <= window.height()) {
            QVERIFY2(window.contains(shown), "the popover leaves the window");
        }
        // It hangs from the control, one edge in line with the control's, the other side where there is no room.
        QVERIFY2(shown.left() == control.left() || shown.right() == control.right(),
                 "the popover is not in line with its control");
        // QRect's bottom is its last row, top plus height minus one, so touching rectangles give 1
        // and overlapping ones 0 or less. A button at y 100, 24 high, ends at 123; a popover
        // starting at 128 hangs 5 below it.
        const int below = shown.top() - control.bottom();
        const int above = control.top() - shown.bottom();
        QVERIFY2((below > 0 && below <= 8) || (above > 0 && above <= 8), "the popover does not hang from its control");
        // The Filters popover lines up at the left edges. The dot's must not, which with the check
        // above leaves the right edges.
        QCOMPARE(shown.left() == control.left(), !purchaseDot);
        // Its edge stands out from a page of the popover's own colour.
        const QImage drawn = popover->grab().toImage();
        // The outermost pixel halfway down the left side, away from the corners.
        const QColor edge = drawn.pixelColor(0, drawn.height() / 2);
        QVERIFY2(Theme::contrast(edge, popover->palette().color(QPalette::Window)) >= Theme::kControlContrast,
                 qPrintable(QStringLiteral("the popover's edge %1 hardly stands out").arg(edge.name())));
        popover->close();
    }

    void theNewAppCapsuleIsToldApartFromTheChartsNew_data() { eachMarkInAResultListHasItsOwnHelp_data(); }

    // Two marks can say that something is new: a recently released app and an app new to the
    // chart. The test compares their size and fill colour in each layout.
    void theNewAppCapsuleIsToldApartFromTheChartsNew()
    {
        QFETCH(ResultsLayout, layout);
        openCharts();
        ChartsPage* page = m_charts;
        QVERIFY(page != nullptr);
        chooseLayout(page->filterBar(), layout);
        AppResultsView& results = page->results();
        // The recent release is app 1 in row 0; the app new to the chart is app 3 in row 2, where
        // the rankChange mark is the "NEW".
        const auto newApp = markOf(results, 0, Mark::newApp);
        const auto newToChart = markOf(results, 2, Mark::rankChange);
        QVERIFY(newApp && newToChart);
        QVERIFY(newApp->rect.height() > newToChart->rect.height());

        const QImage picture = results.listView()->viewport()->grab().toImage();
        // Reads the fill 2 pixels inside the capsule's leading edge at half its height, ahead of
        // the text.
        const auto fillOf = [&picture](const QRectF& capsule) {
            return picture.pixelColor(QPointF(capsule.left() + 2, capsule.center().y()).toPoint());
        };
        const QPalette palette = results.listView()->viewport()->palette();
        QVERIFY2(sameHue(fillOf(newApp->rect), ViewTints::color(ViewTints::Tint::pink, palette)),
                 qPrintable(fillOf(newApp->rect).name()));
        const QColor chartNew = fillOf(newToChart->rect);
        // No exact hue is asked for here, just more blue than red, which keeps it apart from a
        // reddish fill.
        QVERIFY2(chartNew.blue() > chartNew.red(), qPrintable(chartNew.name()));

        if (layout == ResultsLayout::list) {
            // The rank column's "NEW" stays in its column, clear of the icon after it.
            const QRect row = results.listView()->visualRect(results.model().index(2));
            // For a row starting at x 0 the capsule has to end by 40.5; the half pixel allows for
            // fractions in the drawn rectangle.
            QVERIFY(newToChart->rect.right() <= row.left() + 10 + 30 + 0.5);
        }
    }

    // A keyboard user sees which card the arrows reached: a ring in the selection colour round it
    // alone, as the list layout marks its row.
    void theFocusedCardShowsTheFocus_data()
    {
        QTest::addColumn<ResultsLayout>("layout");
        QTest::newRow("grid") << ResultsLayout::grid;
        QTest::newRow("showcase") << ResultsLayout::showcase;
    }

    // Moves the focus with a real arrow key and then looks for the ring in a picture of the list,
    // on the reached card and on its two neighbours.
    void theFocusedCardShowsTheFocus()
    {
        QFETCH(ResultsLayout, layout);
        openCharts();
        QVERIFY(m_charts != nullptr);
        chooseLayout(m_charts->filterBar(), layout);
        AppResultsView& results = m_charts->results();
        QListView* grid = results.listView();
        // Key events and focus need an active window, and a window that is merely shown may not be
        // active yet.
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get(), korvane::test::kUnhurriedWaitMs));
        // The application watches where the keyboard goes from its start.
        KeyboardFocusMark::install();
        grid->setFocus(Qt::TabFocusReason);
        // Starts on card 0 so that Right has to move to card 1; the ring is then one the arrow
        // brought, not one the test placed.
        grid->setCurrentIndex(results.model().index(0));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().row(), 1);
        const QImage picture = grid->viewport()->grab().toImage();
        const QColor ring = grid->palette().color(QPalette::Highlight);
        // Along the middle of a card's leading edge, where its frame is drawn.
        const auto ringed = [&](int row) {
            // Scans the first four pixels at half the card's height. A pixel counts as ring when
            // it is close to the selection colour in brightness and also within 12 degrees of its
            // hue; either test alone would accept a grey as bright as the ring or a much paler
            // tint.
            const QRect card = grid->visualRect(results.model().index(row));
            for (int x = card.left(); x < card.left() + 4; ++x) {
                const QColor pixel = picture.pixelColor(x, card.center().y());
                if (Theme::contrast(pixel, ring) < 1.2 && std::abs(pixel.hsvHue() - ring.hsvHue()) <= 12) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY2(ringed(1), "the focused card shows no focus");
        QVERIFY2(!ringed(0) && !ringed(2), "a card without the focus shows it");
    }

    void theMenuKeysOpenTheCurrentResultsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    // Makes the second result current, sends the key and reads the texts of the menu that opens.
    void theMenuKeysOpenTheCurrentResultsMenu()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        openCharts();
        QVERIFY(m_charts != nullptr);
        AppResultsView& results = m_charts->results();
        QListView* list = results.listView();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(results.model().index(1));
        // The menu runs its own loop: it is read and closed from inside it.
        QStringList items;
        // keyClick does not return while the menu's loop runs, so the timer has to be started
        // before the key is sent. It fires inside that loop every 10 ms.
        QTimer reader;
        connect(&reader, &QTimer::timeout, this, [&items] {
            // Null until the menu is up, in which case the next tick tries again. Closing the menu
            // ends its loop and lets keyClick return.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) {
                    items << action->text();
                }
                menu->close();
            }
        });
        reader.start(10);
        QTest::keyClick(list, static_cast<Qt::Key>(key), modifiers);
        // If no menu opened, items stays empty and this fails with an empty list in its message.
        QTRY_VERIFY2(items.contains(QStringLiteral("Open in New Window")),
                     qPrintable(QStringLiteral("the menu read [%1]").arg(items.join(QStringLiteral(", ")))));
    }

    // A card's rank pill is dark over the icon: the movement on it, up, down or new, reads 4.5:1 there,
    // on a light and a dark desktop.
    void aCardsMovementReadsOnItsRankPill_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Takes one picture of the grid and measures the movement of each card in it: up on row 0,
    // down on row 1 and "NEW" on row 2.
    void aCardsMovementReadsOnItsRankPill()
    {
        QFETCH(bool, dark);
        // Set before the page is opened, so the page is built and drawn with the chosen desktop
        // colours.
        useDesktopStyle(dark);
        openCharts();
        QVERIFY(m_charts != nullptr);
        AppResultsView& results = m_charts->results();
        QCOMPARE(m_app->state->resultsLayout(), ResultsLayout::grid);
        const QImage picture = results.listView()->viewport()->grab().toImage();
        for (int row = 0; row < 3; ++row) {
            const auto change = markOf(results, row, Mark::rankChange);
            // Checked for each row because the rectangle is read from it next.
            QVERIFY(change.has_value());
            const QRect badge = change->rect.toAlignedRect();
            // "NEW" is on its capsule; an arrow and its places on the pill, as beside them.
            const QPoint beside =
                row == 2 ? QPoint(badge.left() + 2, badge.center().y()) : QPoint(badge.right() + 3, badge.center().y());
            const QColor ground = picture.pixelColor(beside);
            // Takes the strongest contrast inside the badge, so the softened edges of the glyphs
            // do not count against the text.
            const double ratio = test::strongestContrast(picture, badge, ground);
            QVERIFY2(ratio >= Theme::kTextContrast, qPrintable(QStringLiteral("the movement of app %1 reads %2:1 on %3")
                                                                   .arg(results.model().record(row).trackId)
                                                                   .arg(ratio, 0, 'f', 2)
                                                                   .arg(ground.name())));
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it;
// without that the meta-object is missing when linking.
KORVANE_QTEST_MAIN(ResultListControlsTest)
#include "ResultListControlsTest.moc"
