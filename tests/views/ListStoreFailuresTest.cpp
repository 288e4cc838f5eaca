/*
 * Drives real pages, sheets and palettes against a fake store that answers with failures, and
 * checks that each place shows the failure rather than something that reads as an answer. The main
 * test is a table crossing the values of ListPlace with the kinds of store failure; its slot
 * switches on the place and hands the failure to the private method for that place. Such a method
 * sets the replies first, then builds the widget, works its controls and waits for the outcome. A
 * fresh store, environment and harness are made before each row and taken down after it, so
 * replies and request counts don't carry over. Two smaller tables cover showcase previews and the
 * screenshot window.
 */
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "app/SharedClients.h"
#include "components/AppListModel.h"
#include "components/AppResultsView.h"
#include "components/AppShowcaseDelegate.h"
#include "components/ContentUnavailableView.h"
#include "components/FilterBar.h"
#include "components/NoMatchesView.h"
#include "components/ShowcaseRowStates.h"
#include "components/StoreFailureNote.h"
#include "models/ChartSnapshot.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "services/ArtworkFetcher.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"
#include "support/StoreFailures.h"
#include "support/TempXdg.h"
#include "views/charts/ChartsPage.h"
#include "views/collections/AddAppsSheet.h"
#include "views/reviews/AllReviewsPage.h"
#include "views/screenshots/ScreenshotCanvas.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SearchDependencies.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/watchlist/MoveStorefrontSheet.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// The places that list what the store answers, each asked by the control a user uses.
enum class ListPlace
{
    moveToStorefront,
    loadMoreReviews,
    firstReviews,
    quickSearch,
    chartWithNothingStored,
    chartStoredEarlier,
    searchPage,
    // The Mac places fail at different stages. This one fails the search for iPhone and iPad apps
    // itself; the next three let both searches succeed and fail the catalog request that follows
    // them.
    macSearchIOSApps,
    macSearchRunsOnMacCheck,
    macSearchRatings,
    macSearchMinRating,
    addApps,
};

// The 7 in this path and in the product page path is the track id the tests give their app
// "Notes". A test that uses another id needs another path, or its request won't meet the reply set
// for it.
const std::string kListFailureReviews = "/api/apps/v1/catalog/us/apps/7/reviews";
const std::string kListFailureCatalogApps = "/api/apps/v1/catalog/us/apps";
const std::string kListFailureProductPage = "/us/app/id7";

/// Twenty reviews from offset 0, with a next page.
std::string firstTwentyReviews()
{
    // The loop follows kPageSize, but the offset in the next link and the counts the tests expect
    // are a fixed 20. Changing the page size means changing those along with it.
    std::string data;
    for (int n = 0; n < AllReviewsPage::kPageSize; ++n) {
        // The comma goes before each review but the first: n = 0 gives {"id":"r0"...} and n = 1
        // gives ,{"id":"r1"...}. The ids differ, so the reviews count as separate ones.
        data += std::string(n == 0 ? "" : ",") + R"({"id":"r)" + std::to_string(n) +
                R"(","attributes":{"date":"2024-03-05T14:22:10Z","rating":4,"title":"Title","review":"Body",)"
                R"("userName":"user","isEdited":false}})";
    }
    return R"({"next":"/v1/catalog/us/apps/7/reviews?offset=20","data":[)" + data + "]}";
}

/// A search reply of `count` apps.
test::FakeReply appsFound(int count)
{
    // Ids run from 1 to count, whatever was searched for, and no rating fields are sent. A count
    // of 0 still gives a well-formed reply with an empty list.
    std::string results;
    for (int id = 1; id <= count; ++id) {
        results += std::string(id == 1 ? "" : ",") + R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" +
                   std::to_string(id) +
                   R"(","kind":"software","price":0,)"
                   R"("currency":"USD","primaryGenreName":"Utilities"})";
    }
    return test::FakeReply::json(R"({"resultCount":)" + std::to_string(count) + R"(,"results":[)" + results + "]}");
}

/// A search reply of `count` apps from `first` on, Mac apps as the search service sends them: no ratings counted.
test::FakeReply appsFoundOf(std::int64_t first, int count, bool mac)
{
    // The ids run from first up to, but not including, first + count: (1, 3, true) gives the Mac
    // apps 1, 2 and 3, and (11, 2, false) gives the others, 11 and 12. Callers that mix both kinds
    // need ranges that don't overlap, so that an app can be found by its id.
    std::string results;
    for (std::int64_t id = first; id < first + count; ++id) {
        results += std::string(id == first ? "" : ",") + R"({"trackId":)" + std::to_string(id) +
                   R"(,"trackName":"App )" + std::to_string(id) + R"(","kind":")" +
                   (mac ? "mac-software" : "software") +
                   R"(","price":0,"averageUserRating":0,"userRatingCount":0,)"
                   R"("currency":"USD","primaryGenreName":"Utilities"})";
    }
    return test::FakeReply::json(R"({"resultCount":)" + std::to_string(count) + R"(,"results":[)" + results + "]}");
}

/// The help the rating of a result row gives, as hovering it shows.
QString ratingHelp(AppResultsView& results, int row)
{
    // The mark areas are taken as viewport coordinates, so the event goes to the viewport and not
    // to the list view. The row is scrolled into view before its areas are asked for, because
    // scrolling moves them.
    QWidget* viewport = results.listView()->viewport();
    results.listView()->scrollTo(results.model().index(row));
    for (const ItemMarkArea& area : results.markAreas(row)) {
        if (area.mark != ItemMarkArea::Mark::rating) {
            continue;
        }
        const QPoint at = area.rect.center().toPoint();
        // sendEvent handles the hover before it returns, so the tip's text can be read on the next
        // line without waiting. It is copied out before the tip is hidden.
        QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &hover);
        const QString text = QToolTip::text();
        QToolTip::hideText();
        return text;
    }
    // A row without a rating mark gives an empty text, just as a mark without help does. A caller
    // that expects an empty text can't tell the two apart.
    return {};
}

/// What a shown failure must hold: the status, the transport's words, or the reader's.
QString failureWords(test::StoreFailure failure)
{
    // The fallback also keeps the check meaningful: every string contains the empty string, so an
    // empty expectation would pass on any text shown.
    const std::string words = test::storeFailureWords(failure);
    return words.empty() ? u"could not be read"_s : QString::fromStdString(words);
}

// The first half catches a widget hidden by itself or by a parent inside the window, the second a
// window that was not shown. A widget that is covered or scrolled out of sight still counts as
// shown.
bool isShown(const QWidget& widget)
{
    return widget.isVisibleTo(widget.window()) && widget.window()->isVisible();
}

} // namespace

// Registers both types with Qt's meta-type system, through which the test table stores its columns
// and QFETCH reads them back. The macro belongs outside any namespace, hence its place here.
Q_DECLARE_METATYPE(ListPlace)
Q_DECLARE_METATYPE(korvane::test::StoreFailure)

class ListStoreFailuresTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<test::ScopedEnv> m_search;
    std::unique_ptr<test::ScopedEnv> m_pages;
    std::unique_ptr<test::PageHarness> m_harness;

    // Valid only between init() and cleanup(), since the harness is null outside them.
    const PageContext& context() const { return *m_harness->context; }

    /// The failure's words are in the text, and none of the answers it could be mistaken for.
    static void expectTold(const QString& shown, test::StoreFailure failure, const QStringList& answers)
    {
        // A failed check returns from this function only. The row is marked as failed, but the
        // calling method goes on with its next step, so those steps can't count on this check
        // having passed.
        QVERIFY2(shown.contains(failureWords(failure)), qPrintable(u"the failure is not told: \""_s + shown + u"\""_s));
        for (const QString& answer : answers) {
            QVERIFY2(!shown.contains(answer), qPrintable(u"told as an answer: \""_s + shown + u"\""_s));
        }
    }

    // Compares the whole term, so a search for "notes" is not counted under "notes pro". Tests
    // take the count before pressing Return and wait for it to grow, which shows that a new
    // request was really sent.
    std::size_t searchesFor(const std::string& term) const
    {
        std::size_t count = 0;
        for (const auto& request : m_web->requestsFor("/search")) {
            count += test::queryValue(request, "term") == term ? 1 : 0;
        }
        return count;
    }

    /// Each failing search's requests end; the row's text is read after them.
    void answerSearchesFailing(test::StoreFailure failure, int appsForNotes = 12)
    {
        // Only the exact term "notes" finds apps. Any other text, such as "notes pro" or a
        // half-typed "not", gets the failure. Both values are captured by copy because the store
        // calls this after the function has returned.
        m_web->answerWith("/search", [failure, appsForNotes](const test::RecordedRequest& request) {
            return test::queryValue(request, "term") == "notes" ? appsFound(appsForNotes) : test::failingReply(failure);
        });
    }

    /// Types on at the end of the field, as a longer text: each step is searched, and the earlier
    /// text's apps stay until one is answered.
    static void typeOn(QLineEdit& field, const QString& text)
    {
        // Moves the cursor to the end and drops any selection. With text still selected, the keys
        // would replace it, and " pro" would not turn "notes" into "notes pro".
        field.end(false);
        QTest::keyClicks(&field, text);
    }

    // Saves an app watched in "us", asks to move it to "de" while the lookup fails, and checks
    // both the message and the stored entry. The sheet is given the entry as fetched back from the
    // store, not the local object that was inserted.
    void moveToStorefront(test::StoreFailure failure)
    {
        ModelContext& store = m_harness->store->mainContext();
        WatchedApp watched(test::appRecord(7, "Notes", 4.99), Platform::iphone, "us");
        store.insert(watched);
        store.save();
        const WatchedApp entry = store.fetch<WatchedApp>().front();
        m_web->answer("/lookup", test::failingReply(failure));
        MoveStorefrontSheet sheet(entry, context());
        sheet.show();
        auto* picker = sheet.findChild<QComboBox*>(u"storefrontPicker"_s);
        picker->setCurrentIndex(picker->findData(u"de"_s));
        sheet.moveButton().click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isMoving(), test::kUnhurriedWaitMs);
        expectTold(sheet.errorMessage(), failure, {u"isn't available"_s});
        // A failed lookup must leave the entry where it was: still one watched app in "us".
        QCOMPARE(store.fetchCount<WatchedApp>(Predicate::equal("country", "us")), std::int64_t(1));
    }

    void loadMoreReviews(test::StoreFailure failure)
    {
        // Both pages of reviews come from the same path, so the reply is chosen by the offset: 0
        // gets the twenty reviews, anything later fails.
        m_web->answerWith(kListFailureReviews, [failure](const test::RecordedRequest& request) {
            return test::queryValue(request, "offset") == "0" ? test::FakeReply::json(firstTwentyReviews())
                                                              : test::failingReply(failure);
        });
        AllReviewsPage page(ReviewsRef{7, "Notes", "us", Platform::iphone}, context());
        page.resize(900, 700);
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.reviews().size(), std::size_t{20}, test::kUnhurriedWaitMs);
        QTest::mouseClick(&page.loadMoreButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading(), test::kUnhurriedWaitMs);
        QVERIFY(isShown(page.partialNote()));
        expectTold(page.partialNote().text(), failure, {});
        QVERIFY(page.partialNote().text().contains(u"partial"_s));
        QVERIFY(page.partialNote().retryButton().isVisibleTo(&page));
        QCOMPARE(page.subtitleLabel().text(), u"Notes · 20 loaded · partial"_s);
        // The end label would claim that these twenty are all there are, which a failed second
        // page can't show.
        QVERIFY2(!isShown(page.endLabel()), qPrintable(page.endLabel().text()));

        // An export of the 20 asks first, saying that they are not all.
        QSignalSpy asked(&page, &AllReviewsPage::partialExportPromptShown);
        // The action is picked by its position in the export menu, so reordering the menu changes
        // what is tested. The signal is counted right after trigger() without waiting, so the
        // prompt has to be announced before trigger() returns and must not block in a loop of its
        // own.
        page.exportButton().menu()->actions().at(2)->trigger();
        QCOMPARE(asked.count(), 1);
        auto* prompt = asked.front().front().value<QMessageBox*>();
        expectTold(prompt->informativeText(), failure, {});
        QCOMPARE(prompt->findChild<QPushButton*>(u"exportPartial"_s)->text(), u"Export 20 Reviews"_s);
        prompt->reject();
    }

    void firstReviews(test::StoreFailure failure)
    {
        // Fails every offset, so there are no earlier reviews to keep and the whole page has to
        // give way to the unavailable view.
        m_web->answer(kListFailureReviews, test::failingReply(failure));
        AllReviewsPage page(ReviewsRef{7, "Notes", "us", Platform::iphone}, context());
        page.resize(900, 700);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(isShown(page.unavailableView()) && !page.isLoading(), test::kUnhurriedWaitMs);
        // Title and description are joined because either could carry the failure's words, and
        // either could carry one of the phrases for an app without reviews.
        expectTold(page.unavailableView().title() + u"\n"_s + page.unavailableView().description(), failure,
                   {u"No Reviews"_s, u"Apple returned no reviews"_s});
        QVERIFY(isShown(page.retryFirstButton()));
    }

    void quickSearch(test::StoreFailure failure)
    {
        answerSearchesFailing(failure);
        QuickSearchPalette palette(
            context().appState, searchDependencies(context()), context().images, [] {}, [](const ITunesApp&) {});
        palette.show();
        QTest::keyClicks(palette.field(), u"notes"_s);
        // The store answers twelve apps and the palette lists eight of them. Waiting for these
        // rows first means there is an earlier answer that could wrongly stay when the next text
        // fails.
        QTRY_COMPARE_WITH_TIMEOUT(palette.results().size(), std::size_t{8}, test::kUnhurriedWaitMs);
        typeOn(*palette.field(), u" pro"_s);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(palette.failureNote()), test::kUnhurriedWaitMs);
        expectTold(palette.failureNote().text(), failure, {});
        QVERIFY2(palette.results().empty(), "the rows of “notes” stay under “notes pro”");

        // Return asks the store again for the same text.
        const std::size_t asked = searchesFor("notes pro");
        QTest::keyClick(palette.field(), Qt::Key_Return);
        // The note is already showing from the first failure, so it can't prove that Return did
        // anything. The growing request count does; only then is the note waited for again.
        QTRY_VERIFY_WITH_TIMEOUT(searchesFor("notes pro") > asked, test::kUnhurriedWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(palette.failureNote()), test::kUnhurriedWaitMs);
    }

    void chartWithNothingStored(test::StoreFailure failure)
    {
        // The Mac's top paid chart has no feed to stand in for its page.
        context().appState.setPlatform(Platform::mac);
        m_web->answerPrefix("/us/mac/charts/", test::failingReply(failure));
        m_web->answerPrefix("/us/rss/", test::failingReply(failure));
        ChartsPage page(context());
        page.resize(1000, 700);
        page.show();
        page.chartTypeButton(ChartType::topPaid)->click();
        // The query's chart is part of the wait because the page starts loading a chart as soon as
        // it is shown. If that was another chart, its error alone would end the wait too early.
        QTRY_VERIFY_WITH_TIMEOUT(page.loader().query().chart == ChartType::topPaid && !page.loader().isLoading() &&
                                     page.content() == ChartsPage::Content::error,
                                 test::kUnhurriedWaitMs);
        expectTold(page.errorView().description(), failure, {u"This chart is not available."_s});
    }

    void chartStoredEarlier(test::StoreFailure failure)
    {
        DataStore& dataStore = *context().clients.dataStore;
        // The cached chart holds only ids, so the app behind id 4 is recorded as well, or the list
        // would have nothing to show for it. The key has to match what the page opens with,
        // including the iPhone platform and the "us" country set in init().
        dataStore.recordApps({test::appRecord(4, "Four")}, "us");
        dataStore.saveChartCache(chartKey(Platform::iphone, ChartType::topFree, "us", 0), {4});
        m_web->answerPrefix("/us/iphone/charts/", test::failingReply(failure));
        m_web->answerPrefix("/us/rss/", test::failingReply(failure));
        ChartsPage page(context());
        page.resize(1000, 700);
        page.show();
        // Waiting for the request as well as for the end of loading matters here: a loader that
        // has not started yet is not loading either, and the stored list could then be checked
        // before the failure arrives.
        QTRY_VERIFY_WITH_TIMEOUT(!m_web->requestsFor("/us/iphone/charts/36").empty() && !page.loader().isLoading(),
                                 test::kUnhurriedWaitMs);
        QCOMPARE(page.content(), ChartsPage::Content::list);
        QCOMPARE(page.loader().apps().size(), std::size_t{1});
        QVERIFY2(isShown(page.storedListNote()), "the stored chart shows as the current one");
        expectTold(page.storedListNote().text(), failure, {});
        QVERIFY(page.storedListNote().text().contains(u"stored earlier"_s));
    }

    void searchPage(test::StoreFailure failure)
    {
        answerSearchesFailing(failure);
        SearchPage page(context());
        page.resize(1000, 700);
        page.show();
        QLineEdit& field = *page.searchField().lineEdit();
        QTest::keyClicks(&field, u"notes"_s);
        // The count of twelve has to be on screen before more is typed, so that the later check
        // for an empty count shows that the old one was taken away.
        QTRY_COMPARE_WITH_TIMEOUT(page.filterBar().countTexts(), QStringList{u"12 apps"_s}, test::kUnhurriedWaitMs);
        typeOn(field, u" pro"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page.area() == SearchPage::Area::error && !page.pipeline().isSearching(),
                                 test::kUnhurriedWaitMs);
        expectTold(page.currentStateView()->description(), failure, {});
        QVERIFY2(page.filterBar().countTexts().isEmpty(), qPrintable(page.filterBar().countTexts().join(u' ')));
        auto* tryAgain = page.currentStateView()->findChild<QPushButton*>(u"searchTryAgain"_s);
        QVERIFY(tryAgain != nullptr && isShown(*tryAgain));

        // Return on the same text asks the store again.
        const std::size_t asked = searchesFor("notes pro");
        QTest::keyClick(&field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(searchesFor("notes pro") > asked, test::kUnhurriedWaitMs);
        // The error area may still be the one from the first search, so this wait only means
        // something after the request count has grown.
        QTRY_VERIFY_WITH_TIMEOUT(page.area() == SearchPage::Area::error && !page.pipeline().isSearching(),
                                 test::kUnhurriedWaitMs);
    }

    void macSearchIOSApps(test::StoreFailure failure)
    {
        // The Mac apps are found; the check of the iPhone and iPad apps that run on the Mac fails.
        context().appState.setPlatform(Platform::mac);
        // Both searches use the same path and differ in their entity. Only the one for Mac apps is
        // answered, with three apps.
        m_web->answerWith("/search", [failure](const test::RecordedRequest& request) {
            return test::queryValue(request, "entity") == "macSoftware" ? appsFound(3) : test::failingReply(failure);
        });
        SearchPage page(context());
        page.resize(1000, 700);
        page.show();
        QTest::keyClicks(page.searchField().lineEdit(), u"notes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page.pipeline().hasSearched() && !page.pipeline().isSearching(),
                                 test::kUnhurriedWaitMs);
        // Half an answer is still an answer: the Mac apps stay listed, and the failure is told
        // beside them instead of replacing them with an error.
        QCOMPARE(page.area(), SearchPage::Area::results);
        QVERIFY2(isShown(page.iosCheckFailure()), "the iPhone and iPad apps read as none");
        expectTold(page.iosCheckFailure().text(), failure, {});
    }

    /// A Mac search whose results are found, with the catalog failing behind them.
    void searchOnTheMacWithTheCatalogFailing(SearchPage& page, test::StoreFailure failure)
    {
        // The page already exists when the platform changes, so it has to follow the change while
        // open. The replies are in place before the first key is typed, as typing is what starts
        // the searches.
        context().appState.setPlatform(Platform::mac);
        m_web->answerWith("/search", [](const test::RecordedRequest& request) {
            return test::queryValue(request, "entity") == "macSoftware" ? appsFoundOf(1, 3, true)
                                                                        : appsFoundOf(11, 2, false);
        });
        m_web->answer(kListFailureCatalogApps, test::failingReply(failure));
        page.resize(1000, 700);
        page.show();
        QTest::keyClicks(page.searchField().lineEdit(), u"notes"_s);
        // hasSearched() rules out the moment before the first search, when nothing is running
        // either. The catalog request is waited for too, because its failure is what the callers
        // check.
        QTRY_VERIFY_WITH_TIMEOUT(page.pipeline().hasSearched() && !page.pipeline().isSearching() &&
                                     !m_web->requestsFor(kListFailureCatalogApps).empty(),
                                 test::kUnhurriedWaitMs);
    }

    void macSearchRunsOnMacCheck(test::StoreFailure failure)
    {
        // The iPhone and iPad apps are found; the catalog cannot say which of them run on the Mac.
        SearchPage page(context());
        searchOnTheMacWithTheCatalogFailing(page, failure);
        // Both searches succeeded here, so the failure note can only come from the catalog
        // request, unlike in macSearchIOSApps().
        QCOMPARE(page.area(), SearchPage::Area::results);
        QVERIFY2(isShown(page.iosCheckFailure()), "the iPhone and iPad apps read as none that run on the Mac");
        expectTold(page.iosCheckFailure().text(), failure, {});
    }

    void macSearchRatings(test::StoreFailure failure)
    {
        // The Mac apps come without ratings counted; the catalog that has them cannot be asked.
        SearchPage page(context());
        searchOnTheMacWithTheCatalogFailing(page, failure);
        // Only Mac apps 1 to 3 are listed. Apps 11 and 12 were found too, but stay out while the
        // catalog can't say whether they run on the Mac.
        QCOMPARE(page.resultsView().model().rowCount(), 3);
        const QString help = ratingHelp(page.resultsView(), 0);
        expectTold(help, failure, {u"No ratings yet"_s});
        QVERIFY2(help.startsWith(u"Rating couldn't be loaded: "_s), qPrintable(help));
        test::keepScreenshot(page, u"search-ratings-failed"_s);

        // Asked again (Try Again under the failed check), the catalog's answer replaces the failure.
        m_web->answer(kListFailureCatalogApps,
                      test::FakeReply::json(R"({"data":[{"id":"1","attributes":{"userRating":{"value":4.5,)"
                                            R"("ratingCount":12},"platformAttributes":{"osx":{}}}}]})"));
        const std::size_t asked = m_web->requestsFor(kListFailureCatalogApps).size();
        page.iosCheckFailure().retryButton().click();
        QTRY_VERIFY_WITH_TIMEOUT(m_web->requestsFor(kListFailureCatalogApps).size() > asked &&
                                     !page.pipeline().isSearching(),
                                 test::kUnhurriedWaitMs);
        // Looks the row up by track id each time it is polled, since new results may move it. A
        // missing row gives no value instead of failing, so the wait simply tries again.
        const auto rated = [&page]() -> std::optional<int> {
            const auto row = page.resultsView().model().rowOf(1);
            return row ? page.resultsView().model().record(*row).userRatingCount : std::nullopt;
        };
        QTRY_COMPARE_WITH_TIMEOUT(rated(), std::optional<int>(12), test::kUnhurriedWaitMs);
        // The row can be dereferenced because the wait above ended with a rating count read from
        // it. Empty help means the failure text is gone now that the rating is known.
        QCOMPARE(ratingHelp(page.resultsView(), *page.resultsView().model().rowOf(1)), QString());
    }

    void macSearchMinRating(test::StoreFailure failure)
    {
        // Min rating 4+ over Mac apps whose ratings the catalog could not give: none is read as below it
        // without a word.
        SearchPage page(context());
        // The Mac apps arrive with an average of 0 and a count of 0. Read as real ratings these
        // would fall below 4, so the filter has to tell an unknown rating from a low one.
        searchOnTheMacWithTheCatalogFailing(page, failure);
        AppFilters fourPlus;
        fourPlus.minRating = 4;
        page.pipeline().setFilters(fourPlus);
        QTRY_COMPARE(page.area(), SearchPage::Area::noMatches);
        // Zero of the three apps pass the filter, and the same three are counted as unchecked, so
        // the reader can see that the empty list is not a verdict on their ratings.
        QCOMPARE(page.filterBar().countTexts(), QStringList{u"0 of 3 · 3 couldn't be checked"_s});
        auto* noMatches = page.findChild<NoMatchesView*>();
        QVERIFY(noMatches != nullptr);
        QVERIFY2(noMatches->description().contains(u"Apps whose ratings couldn't be checked are left out"_s),
                 qPrintable(noMatches->description()));
    }

    void addApps(test::StoreFailure failure)
    {
        // The text typed below is "fail", which is not the one term with an answer, so this sheet
        // has no earlier results and each step of the typing fails.
        answerSearchesFailing(failure);
        AddAppsSheet sheet(context(), AddDestination::watchlist(), [] {});
        sheet.show();
        QLineEdit& field = *sheet.searchField().lineEdit();
        QTest::keyClicks(&field, u"fail"_s);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.resultsStateTitle() == u"Search Failed"_s && !sheet.search().isSearching(),
                                 test::kUnhurriedWaitMs);
        expectTold(sheet.findChild<ContentUnavailableView*>()->description(), failure, {});
        auto* tryAgain = sheet.findChild<QPushButton*>(u"searchTryAgain"_s);
        QVERIFY(tryAgain != nullptr && isShown(*tryAgain));

        // Return on the same text asks the store again.
        const std::size_t asked = searchesFor("fail");
        QTest::keyClick(&field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(searchesFor("fail") > asked, test::kUnhurriedWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.resultsStateTitle() == u"Search Failed"_s && !sheet.search().isSearching(),
                                 test::kUnhurriedWaitMs);
    }

private slots:

    // Qt Test runs this before every row of a table. The fake store comes first because both
    // variables need its address; they share it, so replies are told apart by path and query
    // alone. Tests start on iPhone in "us", and the Mac ones switch the platform themselves.
    void init()
    {
        m_web = std::make_unique<test::FakeStore>();
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_web->baseUrl());
        m_pages = std::make_unique<test::ScopedEnv>("KORVANE_WEB_URL", m_web->baseUrl());
        m_harness = test::PageHarness::fresh("list-failures");
        m_harness->state->setCountry("us");
        m_harness->state->setPlatform(Platform::iphone);
    }

    // Takes things down in the reverse order of init(), so the harness and its clients are gone
    // before the store they send requests to.
    void cleanup()
    {
        m_harness.reset();
        m_pages.reset();
        m_search.reset();
        m_web.reset();
    }

    // A request that failed is told with its reason where the answer would stand, never as "none",
    // "all", "not sold there" or an earlier answer without a word.
    void aFailedRequestIsToldAsAFailure_data()
    {
        // The names and types here must match the QFETCH lines of the test, and the values
        // streamed into each row must follow the order of the columns.
        QTest::addColumn<ListPlace>("place");
        QTest::addColumn<test::StoreFailure>("failure");
        const std::pair<ListPlace, const char*> places[] = {
            {ListPlace::moveToStorefront, "Move to Storefront"},
            {ListPlace::loadMoreReviews, "All Reviews, Load 20 More"},
            {ListPlace::firstReviews, "All Reviews, the first page"},
            {ListPlace::quickSearch, "Quick Search, a new text"},
            {ListPlace::chartWithNothingStored, "Top Charts, nothing stored"},
            {ListPlace::chartStoredEarlier, "Top Charts, a chart stored earlier"},
            {ListPlace::searchPage, "Search, a new text"},
            {ListPlace::macSearchIOSApps, "Search on the Mac, the iPhone and iPad apps"},
            {ListPlace::macSearchRunsOnMacCheck, "Search on the Mac, which iPhone and iPad apps run on it"},
            {ListPlace::macSearchRatings, "Search on the Mac, the ratings of the results"},
            {ListPlace::macSearchMinRating, "Search on the Mac, Min rating over the ratings of the results"},
            {ListPlace::addApps, "Add Apps"},
        };
        // Every place is paired with every failure, and the row name joins both, so a failing row
        // tells which control and which kind of failure it was.
        for (const auto& [place, name] : places) {
            for (const test::StoreFailure failure : test::kStoreFailures) {
                const std::string row = std::string(name) + ", " + test::storeFailureName(failure);
                QTest::newRow(row.c_str()) << place << failure;
            }
        }
    }

    void aFailedRequestIsToldAsAFailure()
    {
        QFETCH(ListPlace, place);
        QFETCH(test::StoreFailure, failure);
        // A named local and not a temporary, so it lives until the row ends and covers all the
        // waiting done inside the switch.
        const test::ShortStoreWaits waits;
        // There is no default case: a new ListPlace needs a case here as well as a line in the
        // table, or its rows would pass without checking anything.
        switch (place) {
        case ListPlace::moveToStorefront:
            moveToStorefront(failure);
            break;
        case ListPlace::loadMoreReviews:
            loadMoreReviews(failure);
            break;
        case ListPlace::firstReviews:
            firstReviews(failure);
            break;
        case ListPlace::quickSearch:
            quickSearch(failure);
            break;
        case ListPlace::chartWithNothingStored:
            chartWithNothingStored(failure);
            break;
        case ListPlace::chartStoredEarlier:
            chartStoredEarlier(failure);
            break;
        case ListPlace::searchPage:
            searchPage(failure);
            break;
        case ListPlace::macSearchIOSApps:
            macSearchIOSApps(failure);
            break;
        case ListPlace::macSearchRunsOnMacCheck:
            macSearchRunsOnMacCheck(failure);
            break;
        case ListPlace::macSearchRatings:
            macSearchRatings(failure);
            break;
        case ListPlace::macSearchMinRating:
            macSearchMinRating(failure);
            break;
        case ListPlace::addApps:
            addApps(failure);
            break;
        }
    }

    void aShowcasePreviewWhosePageFailedSaysSo_data()
    {
        QTest::addColumn<test::StoreFailure>("failure");
        for (const test::StoreFailure failure : test::kStoreFailures) {
            QTest::newRow(test::storeFailureName(failure).c_str()) << failure;
        }
    }

    // A showcase row on the Mac reads the app's page for its Mac screenshots: a page that failed is not a
    // page without them, and the row asks for it again once the pause has passed.
    void aShowcasePreviewWhosePageFailedSaysSo()
    {
        QFETCH(test::StoreFailure, failure);
        const test::ShortStoreWaits waits;
        context().appState.setPlatform(Platform::mac);
        StoreScraper& scraper = context().clients.scraper;
        ShowcaseRowStates states(
            context().appState,
            [&scraper](std::int64_t trackId, const std::string& country, const CancelToken& cancel) {
                return scraper.productPage(trackId, country, cancel).screenshots;
            },
            context().images);
        ITunesApp app = test::appRecord(7, "Notes");
        // The kind the search replies above give to iPhone and iPad apps, as opposed to
        // "mac-software".
        app.kind = "software";
        m_web->answer(kListFailureProductPage, test::failingReply(failure));
        states.rowShown(app);
        // Waits only for the preview to leave the pending state and compares the kind afterwards,
        // so a wrong outcome is reported by its value instead of as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(states.preview(app).kind != ShowcasePreview::Kind::pending, test::kUnhurriedWaitMs);
        QCOMPARE(states.preview(app).kind, ShowcasePreview::Kind::failed);
        QCOMPARE(AppShowcaseDelegate::previewText(states.preview(app).kind), u"Preview couldn't be loaded"_s);

        // Within the pause the row does not ask again; after it, it does, and shows the page's screenshot.
        const std::size_t asked = m_web->requestsFor(kListFailureProductPage).size();
        // This call comes right after the failure, so it relies on the usual pause being longer
        // than the few steps between them. The reply is swapped only after the count has been
        // compared.
        states.rowShown(app);
        QCOMPARE(m_web->requestsFor(kListFailureProductPage).size(), asked);
        m_web->answer(kListFailureProductPage,
                      test::FakeReply::html(test::readOwnFixture("catalog/product-page.html")));
        // A pause of zero counts as already over, which saves the test from waiting out the real
        // one.
        states.setRetryPause(std::chrono::milliseconds(0));
        states.rowShown(app);
        QTRY_COMPARE_WITH_TIMEOUT(states.preview(app).kind, ShowcasePreview::Kind::landscape, test::kUnhurriedWaitMs);
        // Exactly one more request: the row asked again once, and not on each look at its preview.
        QCOMPARE(m_web->requestsFor(kListFailureProductPage).size(), asked + 1);
    }

    void aScreenshotThatCannotBeLoadedSaysSo_data()
    {
        QTest::addColumn<test::StoreFailure>("failure");
        for (const test::StoreFailure failure : test::kStoreFailures) {
            QTest::newRow(test::storeFailureName(failure).c_str()) << failure;
        }
    }

    // The picture host gives no reason, but the window no longer spins on as if the picture were coming.
    void aScreenshotThatCannotBeLoadedSaysSo()
    {
        QFETCH(test::StoreFailure, failure);
        const test::ShortStoreWaits waits;
        ArtworkFetcher::Options options;
        // The picture comes from the fake store on this machine, so the fetcher has to accept
        // loopback HTTP. That is why the test builds its own loader instead of using the one in
        // the context.
        options.allowLoopbackHttp = true;
        ImageLoader images(std::make_shared<ArtworkFetcher>(options));
        m_web->answerPrefix("/shots/", test::failingReply(failure));
        // The pointer turns null if the window is destroyed on its own, and deleting null does
        // nothing, so the cleanup below can't delete it twice.
        QPointer<ScreenshotViewer> shown =
            ScreenshotWindows::open({0, {m_web->url("/shots/1/392x696bb.png")}, "Notes"}, images);
        // The window goes before the loader it draws from, however the test ends.
        const auto closing = qScopeGuard([&shown] { delete shown.data(); });
        auto* canvas = shown->findChild<ScreenshotCanvas*>();
        // The failure's words are not looked for here, only that the canvas knows the load has
        // failed and holds no picture.
        QTRY_VERIFY_WITH_TIMEOUT(canvas->loadFailed(), test::kUnhurriedWaitMs);
        QVERIFY(!canvas->hasImage());
    }
};

// The test class is declared in this .cpp file, so the code moc generates for it is included
// below, after the full class definition.
KORVANE_QTEST_MAIN(ListStoreFailuresTest)
#include "ListStoreFailuresTest.moc"
