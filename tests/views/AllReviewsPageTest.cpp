/*
 * Drives the all-reviews page against an in-process fake store and checks what it shows, requests
 * and exports. Each test first sets the reply for the reviews path, then opens the page, waits
 * with QTRY macros while the reply arrives, and compares the widgets with the loaded state. init()
 * builds a new locale guard, fake store and harness before each test and each data row, and
 * cleanup() takes them down in the opposite order. The pages borrow the harness's context, so a
 * page has to be gone before cleanup() runs.
 */
#include "views/reviews/AllReviewsPage.h"

#include "components/ContentUnavailableView.h"
#include "components/LineLimitedLabel.h"
#include "components/ReviewCard.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "services/ReviewExporter.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/SaveDialogs.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/ReviewsSection.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/PushedPages.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// The storefront and app id in this path have to match the ReviewsRef in openPage(); otherwise the
// page would ask for a path that has no prepared reply.
const std::string kReviewsPath = "/api/apps/v1/catalog/us/apps/7/reviews";

/// Reviews r<first> … r<first + count - 1>; review n has n % 5 + 1 stars.
std::string reviewsPage(int first, int count, bool hasNext)
{
    // Builds the JSON by hand, with a comma before each entry except the first; a count of 0
    // leaves an empty array. Review 2 gets 2 % 5 + 1 = 3 stars, review 5 gets 1.
    std::string data;
    for (int n = first; n < first + count; ++n) {
        data += std::string(n == first ? "" : ",") + R"({"id":"r)" + std::to_string(n) +
                R"(","attributes":{"date":"2024-03-05T14:22:10Z","rating":)" + std::to_string(n % 5 + 1) +
                R"(,"title":"Title )" + std::to_string(n) + R"(","review":"Body, )" + std::to_string(n) +
                R"(","userName":"user)" + std::to_string(n) + R"(","isEdited":false}})";
    }
    // The link's offset is "x", on which offsetOf() would throw, so the offsets 20 and 40 that the
    // tests expect can't be copied from it. Without the link, the page is the last one.
    return std::string("{") + (hasNext ? R"("next":"/v1/catalog/us/apps/7/reviews?offset=x",)" : "") + R"("data":[)" +
           data + "]}";
}

// Gives -1 when the request has no offset, which keeps that case apart from an explicit offset of
// 0. A value that is not a number makes std::stoi throw.
int offsetOf(const RecordedRequest& request)
{
    for (const auto& [name, value] : request.queryItems) {
        if (name == "offset") {
            return std::stoi(value);
        }
    }
    return -1;
}

} // namespace

class AllReviewsPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;
    std::unique_ptr<FakeStore> m_fake;
    std::unique_ptr<PageHarness> m_app;

    // Opens the page for app 7 in the us storefront and shows it, because isVisible() stays false
    // on children of a hidden page. The default name holds a "/" so that the export test can see
    // what becomes of it in a file name.
    std::unique_ptr<AllReviewsPage> openPage(std::string name = "Foo/Bar")
    {
        auto page =
            std::make_unique<AllReviewsPage>(ReviewsRef{7, std::move(name), "us", Platform::iphone}, *m_app->context);
        page->resize(900, 700);
        page->show();
        return page;
    }

    // Lists the offsets in the order the store recorded the requests, so a comparison catches a
    // repeated request as well as a wrong offset.
    std::vector<int> askedOffsets() const
    {
        std::vector<int> offsets;
        for (const auto& request : m_fake->requestsFor(kReviewsPath)) {
            offsets.push_back(offsetOf(request));
        }
        return offsets;
    }

private slots:

    void init()
    {
        // Set before anything else and released last, so all that is built in between sees the
        // same language and time zone; the expected texts are English.
        m_locale = std::make_unique<LocaleGuard>("en_US.UTF-8", "UTC");
        m_fake = std::make_unique<FakeStore>();
        // Each test has its own fake store, so both addresses are set anew, and before the harness
        // is built.
        Environment::overrideValue("KORVANE_SEARCH_URL", m_fake->baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", m_fake->baseUrl());
        // The counter gives each run of init() its own store file, reviews-1.store,
        // reviews-2.store and so on, so no test reads what an earlier one saved.
        static int opened = 0;
        m_app = std::make_unique<PageHarness>(AppPaths::dataDir() / ("reviews-" + std::to_string(++opened) + ".store"));
    }

    void cleanup()
    {
        // The harness goes first, while the store its requests are sent to still exists.
        m_app.reset();
        m_fake.reset();
        m_locale.reset();
    }

    // One page is taken through its whole life: two loads, a filter, an export, the filter cleared
    // and a last load. Each step relies on the state the one before it left.
    void loadsPagesOfTwentyFiltersAndExports()
    {
        // Offsets 0 and 20 bring new reviews; offset 40 repeats the first page.
        m_fake->answerWith(kReviewsPath, [](const RecordedRequest& request) {
            const int offset = offsetOf(request);
            // The repeated page still carries a "next" link, so the list can end here only because
            // no review in it is new.
            return FakeReply::json(offset == 40 ? reviewsPage(0, 20, true) : reviewsPage(offset, 20, true));
        });
        auto page = openPage();
        QTRY_COMPARE(page->reviews().size(), std::size_t{20});
        QCOMPARE(page->shownCards().size(), std::size_t{20});
        QCOMPARE(page->subtitleLabel().text(), QStringLiteral("Foo/Bar · 20 loaded"));
        QVERIFY(page->loadMoreButton().isVisible());
        QCOMPARE(page->loadMoreButton().text(), QStringLiteral("Load 20 More"));

        // Two quick presses make one request.
        QTest::mouseClick(&page->loadMoreButton(), Qt::LeftButton);
        // Called straight after the click, while the click's request is still under way. A second
        // request would add a third entry to the offsets compared below.
        page->loadMore();
        QTRY_COMPARE(page->reviews().size(), std::size_t{40});
        QCOMPARE(askedOffsets(), (std::vector<int>{0, 20}));
        QCOMPARE(page->subtitleLabel().text(), QStringLiteral("Foo/Bar · 40 loaded"));

        // Three stars: reviews 2, 7, 12, … of the 40 loaded.
        page->filterButton().menu()->aboutToShow();
        // The menu is not popped up here, so its aboutToShow signal is raised by hand first;
        // whatever is connected to it has run before the entries are read.
        const auto items = page->filterButton().menu()->actions();
        QCOMPARE(items.size(), 7);
        // Of reviews 0 to 39, those with n % 5 == 2 have three stars: 2, 7, 12, 17, 22, 27, 32 and
        // 37, which makes eight. One star goes to 0, 5, … 35, also eight.
        QCOMPARE(items[4]->text(), QStringLiteral("3 stars (8)"));
        QCOMPARE(items[6]->text(), QStringLiteral("1 star (8)"));
        items[4]->trigger();
        // Compared without waiting: the filter works on the reviews already loaded, and the
        // offsets checked at the end show that it asked the store for nothing.
        QCOMPARE(page->shownCards().size(), std::size_t{8});
        QCOMPARE(page->subtitleLabel().text(), QStringLiteral("Foo/Bar · 8 of 40 loaded"));
        QCOMPARE(page->filterButton().text(), QStringLiteral("3★"));
        QVERIFY(!page->loadMoreButton().isVisible());

        // The export holds the filtered reviews only, under a name without "/".
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("out.csv"));
        QFileDialog* dialog = page->exportReviews(AllReviewsPage::ExportFormat::csv);
        QVERIFY(dialog);
        // The "/" is dropped, not replaced, so "Foo/Bar" becomes "FooBar". selectedFiles() gives
        // whole paths, hence the comparison of the ending only.
        QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("/FooBar Reviews.csv")));
        // Stands for the user's choice in the dialog. The file is read right after, so it has to
        // be written by the time the signal returns.
        emit dialog->fileSelected(path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const std::string csv = written.readAll().toStdString();
        // Compares with the exporter's own output, which checks that the page passes on the
        // filtered reviews rather than how the CSV is laid out.
        QCOMPARE(csv, ReviewExporter::csv(page->visibleReviews()));
        // A heading line and eight reviews make nine lines; eight line breaks mean that the last
        // line ends without one.
        QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), std::ptrdiff_t{8});
        dialog->close();
        QCOMPARE(page->exportFileName(AllReviewsPage::ExportFormat::markdown), QStringLiteral("FooBar Reviews.md"));
        QCOMPARE(page->exportFileName(AllReviewsPage::ExportFormat::json), QStringLiteral("FooBar Reviews.json"));

        // All ratings again: a page that adds nothing new ends the list.
        page->filterButton().menu()->actions().first()->trigger();
        QVERIFY(page->loadMoreButton().isVisible());
        QTest::mouseClick(&page->loadMoreButton(), Qt::LeftButton);
        // Waits for hasMore() and not for the number of reviews, which stays at 40 and so would
        // not tell when the reply has been handled.
        QTRY_VERIFY(!page->hasMore());
        QCOMPARE(askedOffsets(), (std::vector<int>{0, 20, 40}));
        // The twenty repeated reviews are dropped by the page; otherwise there would be 60.
        QCOMPARE(page->reviews().size(), std::size_t{40});
        QVERIFY(!page->loadMoreButton().isVisible());
        QVERIFY(page->endLabel().isVisible());
        QCOMPARE(page->subtitleLabel().text(), QStringLiteral("Foo/Bar · 40 loaded · all"));
    }

    // An empty "typed" keeps the name the dialog proposes. "opening" is the start of the written
    // file and tells which format was used.
    void anExportIsWrittenUnderTheNameItsDialogShows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("opening");
        // The proposed name turns straight quotes into curly ones, drops the "/" and keeps the
        // colon. The 2 belongs to the app's name and is no count: three reviews are loaded.
        const QString shown = QStringLiteral("\u201CBest\u201D NotesPro: 2 Reviews");
        // Only the file name is altered: the heading inside the file keeps the straight quotes and
        // the "/".
        QTest::newRow("markdown") << "Markdown\u2026" << QString() << shown + ".md"
                                  << "# \"Best\" Notes/Pro: 2";
        QTest::newRow("csv") << "CSV\u2026" << QString() << shown + ".csv"
                             << "rating,title,";
        QTest::newRow("json") << "JSON\u2026" << QString() << shown + ".json"
                              << "[";
        QTest::newRow("markdown typed without extension") << "Markdown\u2026"
                                                          << "notes"
                                                          << "notes.md"
                                                          << "# ";
    }

    // Export › a format, saved with the name its dialog proposes or one typed over it: the file on
    // disk has the name the field showed and the format's extension.
    void anExportIsWrittenUnderTheNameItsDialogShows()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, opening);
        m_fake->answer(kReviewsPath, FakeReply::json(reviewsPage(0, 3, false)));
        auto page = openPage("\"Best\" Notes/Pro: 2");
        // The button stays disabled while there is nothing to export, so this also waits for the
        // first page.
        QTRY_VERIFY(page->exportButton().isEnabled());
        QTemporaryDir folder;
        // Has to be set up before the entry below is triggered, since that opens the dialog it
        // acts on.
        const auto save = saveInNextDialog(folder.path(), typed);
        actionNamed(*page->exportButton().menu(), item)->trigger();
        // Compares the whole folder, so a stray second file, such as "notes" beside "notes.md",
        // would fail the test too.
        QTRY_COMPARE(fileNamesIn(folder.path()), QStringList{written});
        QFile file(folder.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(opening.toUtf8()));
    }

    void aShortLastPageEndsTheList()
    {
        // Three reviews and no "next" link: the list is complete after its first page.
        m_fake->answer(kReviewsPath, FakeReply::json(reviewsPage(0, 3, false)));
        auto page = openPage("Foo");
        QTRY_COMPARE(page->reviews().size(), std::size_t{3});
        QVERIFY(!page->hasMore());
        QVERIFY(page->endLabel().isVisible());
        QCOMPARE(page->endLabel().text(), QStringLiteral("That's every review Apple will serve."));
    }

    // The pushed page, as the app page's "See All" makes it: a drag over a review's body or the
    // developer's response selects its text, and Ctrl+C copies it.
    void reviewBodiesAndResponsesCanBeSelectedAndCopied()
    {
        // Written out here because reviewsPage() makes no developer's response. The review has no
        // date either and still has to give one card.
        m_fake->answer(kReviewsPath,
                       FakeReply::json(R"({"data":[{"id":"r1","attributes":{"rating":2,"title":"Slow",)"
                                       R"("review":"It crashes on launch.","userName":"ann","isEdited":false,)"
                                       R"("developerResponse":{"body":"Fixed in 2.1.","modified":)"
                                       R"("2024-03-06T10:00:00Z"}}}]})"));
        // The caller owns the page that is returned. It is known only as a Page, so its cards are
        // looked up among its children.
        std::unique_ptr<Page> page(makePushedPage(ReviewsRef{7, "Foo", "us", Platform::iphone}, *m_app->context));
        page->resize(900, 700);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        QTRY_COMPARE(page->findChildren<ReviewCard*>().size(), 1);
        ReviewCard* card = page->findChildren<ReviewCard*>().front();
        // The drag below uses the labels' sizes, so the card has to be on screen first.
        QTRY_VERIFY(card->isVisible());
        QVERIFY(card->response() != nullptr);
        const std::pair<LineLimitedLabel*, QString> texts[] = {{&card->body(), QStringLiteral("It crashes on launch.")},
                                                               {card->response(), QStringLiteral("Fixed in 2.1.")}};
        for (const auto& [label, text] : texts) {
            QCOMPARE(label->text(), text);
            // Drags along the middle of the label from its left edge to its right. This covers the
            // whole text only while it fits on one line, so keep the texts short.
            QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, label->height() / 2));
            QTest::mouseMove(label, QPoint(label->width() - 1, label->height() / 2));
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() / 2));
            QCOMPARE(label->selectedText(), text);
            // Cleared so that the text found afterwards can only come from this key press and not
            // from the label before.
            QApplication::clipboard()->clear();
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), text);
        }
    }

    void seeAllOnTheAppPagePushesItsReviews()
    {
        // Every destination is an empty page: only the pushed value is checked, and no reviews are
        // requested.
        NavigationStack stack([](const NavigationValue&) { return new Page; });
        // gb and ipad differ from the us and iphone of the other tests, so the pushed value shows
        // that the page's own storefront and platform are handed on.
        auto* page = new AppDetailPage(appRecord(7, "Foo"), std::string("gb"), Platform::ipad, *m_app->context);
        stack.setRoot(page);
        AppEnrichment enrichment;
        AppReview review;
        review.id = "r1";
        review.rating = 4;
        // One review is put straight into the page's state, which is enough to enable "See All"
        // without a reply for the reviews.
        enrichment.reviews = {review};
        page->state().setEnrichment(enrichment);
        auto* section = page->findChild<ReviewsSection*>();
        QVERIFY(section != nullptr);
        QVERIFY(section->seeAllButton()->isEnabled());
        section->seeAllButton()->click();
        QCOMPARE(stack.path().size(), std::size_t{1});
        QCOMPARE(std::get<ReviewsRef>(stack.path().back()), (ReviewsRef{7, "Foo", "gb", Platform::ipad}));
    }

    // Three ways to end up without reviews: a valid empty list, an HTTP error, and a reply with
    // status 200 that is not JSON.
    void emptyOrFailedFirstPagesShowNoReviews_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("no reviews") << 200 << QStringLiteral(R"({"data":[]})") << QStringLiteral("No Reviews")
                                    << QStringLiteral("Apple returned no reviews for this app on this storefront.");
        QTest::newRow("server error") << 404 << QString() << QStringLiteral("Couldn't Load Reviews")
                                      << QStringLiteral("Apple's server returned an error (HTTP 404).");
        QTest::newRow("unreadable page") << 200 << QStringLiteral("<html>Busy</html>")
                                         << QStringLiteral("Couldn't Load Reviews")
                                         << QStringLiteral("Apple's reply could not be read.");
    }

    void emptyOrFailedFirstPagesShowNoReviews()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, title);
        QFETCH(QString, description);
        m_fake->answer(kReviewsPath,
                       status == 200 ? FakeReply::json(body.toStdString()) : FakeReply::withStatus(status));
        auto page = openPage("Foo");
        // Both have to hold at the same moment, so that the checks below don't run during a load.
        QTRY_VERIFY(page->unavailableView().isVisible() && !page->isLoading());
        QCOMPARE(page->unavailableView().title(), title);
        // The description may go on after the expected sentence, so only its start is compared.
        QVERIFY2(page->unavailableView().description().startsWith(description),
                 qPrintable(page->unavailableView().description()));
        // Only a failure is asked again; the store's answer of none is no failure.
        const bool failed = title != QStringLiteral("No Reviews");
        QCOMPARE(page->retryFirstButton().isVisible(), failed);
        // After a failure more may still come, since the first page was never read; an empty
        // answer ends the list.
        QCOMPARE(page->hasMore(), failed);
        QVERIFY(!page->exportButton().isEnabled());
        // With no reviews there is no dialog either: the result is null.
        QVERIFY(!page->exportReviews(AllReviewsPage::ExportFormat::json));
        if (failed) {
            // The new reply has to be in place before the click, which sends the same request
            // again.
            m_fake->answer(kReviewsPath, FakeReply::json(reviewsPage(0, 3, false)));
            page->retryFirstButton().click();
            QTRY_COMPARE(page->reviews().size(), std::size_t{3});
            QCOMPARE(page->subtitleLabel().text(), QStringLiteral("Foo · 3 loaded · all"));
        }
    }
};

// The Q_OBJECT class is declared in a .cpp, so the output of moc is included after it.
KORVANE_QTEST_MAIN(AllReviewsPageTest)
#include "AllReviewsPageTest.moc"
