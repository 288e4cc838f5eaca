/*
 * Drives the app detail page and its loader page with Qt Test against one fake store, and checks
 * what the user sees, what the shared state records and how many requests went out. Both store
 * addresses are redirected once for the whole run. Around each test, fresh folders and a fresh
 * harness are set up and torn down, and the harness supplies the context every page is built with.
 * Tests set the "/lookup" answer before opening a page, then poll with QTRY macros, because
 * results arrive through the event loop. Request counts start at zero in each test, so they can be
 * compared as exact numbers.
 */
#include "views/detail/AppDetailPage.h"

#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/StorefrontComparisons.h"
#include "components/ContentUnavailableView.h"
#include "components/LinkButton.h"
#include "models/DetailLayout.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "support/ContextMenus.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/PdfPages.h"
#include "support/QtTestMain.h"
#include "support/ReportFixtures.h"
#include "support/RowFolders.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/DetailToolbar.h"
#include "views/detail/loaders/AppDetailLoader.h"
#include "views/detail/loaders/DetailTaskRunner.h"
#include "views/detail/sections/DetailSections.h"
#include "views/menus/PrintReportCommand.h"
#include "views/reports/AppReportPage.h"
#include "views/reports/AppReportPdf.h"
#include "views/reports/PrintReportAction.h"
#include "views/shell/Page.h"
#include "views/shell/PushedPages.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// A successful lookup holding one record. Its name, "Found Weather", differs from the "Weather"
// that references carry, so a page titled "Found Weather" must have taken the name from the
// store's reply.
const char* const kFoundApp = R"({"resultCount":1,"results":[{"trackId":77,"trackName":"Found Weather",
"kind":"software","price":0,"currency":"USD","artistId":9,"sellerName":"Skies Ltd","description":"Rain.",
"trackViewUrl":"https://apps.example.com/us/app/id77"}]})";
// A well-formed reply with no results. The request itself succeeds, yet the loader page has to
// treat it as a failed load.
const char* const kNothing = R"({"resultCount":0,"results":[]})";

/// Requests whose path holds `part`, less the lookups of a developer's other apps.
int requestsTo(const test::FakeStore& store, const std::string& part)
{
    // Counts over everything recorded since the last clearRequests(), so a caller after a
    // difference takes a baseline first.
    int count = 0;
    for (const auto& request : store.requests()) {
        // Developer lookups are recognised by "entity=" in the query, since the path alone does
        // not tell them apart.
        const bool developerApps = request.query.find("entity=") != std::string::npos;
        // The conditional binds loosest on the right-hand side: path match and not a developer
        // lookup give 1, anything else 0. For "/lookup", a query with "entity=" adds 0 and one
        // without it adds 1.
        count += request.path.find(part) != std::string::npos && !developerApps ? 1 : 0;
    }
    return count;
}

} // namespace

/// The page against the fake store, through the application's own services.
class AppDetailPageTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    // Shared by all the tests, so its address stays the same for the whole run, while init()
    // empties its request log.
    test::FakeStore m_fake;
    // Remade for each test. Pages are locals of the test functions and hold references into its
    // context, so they must be gone before cleanup() resets it.
    std::unique_ptr<test::PageHarness> m_harness;

private slots:

    // Qt Test runs this once before the first test. The fake store is a member and already
    // constructed, so its address is known here.
    void initTestCase()
    {
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL"}) {
            Environment::overrideValue(variable, m_fake.baseUrl());
        }
    }

    void init()
    {
        // The folders begin before the harness exists and end after it is gone, so the harness's
        // whole life falls between the two calls.
        m_folders.begin();
        m_fake.clearRequests();
        m_harness = test::PageHarness::fresh("detail");
        // Pages built without a country of their own fall back on this one: the task key expected
        // further down contains "us" although no country was passed.
        m_harness->state->setCountry("us");
    }

    void cleanup()
    {
        // The harness has to go first. What it still holds open would otherwise be reported by the
        // check below.
        m_harness.reset();
        const std::string leftOpen = m_folders.end();
        // A non-empty string fails the test that has just run and is printed as the message.
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void aReferenceFailsThenLoadsOnTryAgain()
    {
        // The first lookup gets the empty reply and the second the record, so the page can only
        // succeed by asking a second time.
        m_fake.answerInTurn("/lookup", {test::FakeReply::json(kNothing), test::FakeReply::json(kFoundApp)});
        AppDetailLoaderPage page(AppRef{77, "us", Platform::iphone, "Weather"}, *m_harness->context);
        page.show();
        // Looked up before anything has loaded and used without a null check, so the failure view
        // must exist as a child from construction on, with only its visibility changing.
        auto* failure = page.findChild<ContentUnavailableView*>(u"loadFailure"_s);
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->title(), u"Couldn't Load App"_s);
        QCOMPARE(failure->description(), AppDetailLoader::failureDescription(u"Weather"_s));

        QTest::mouseClick(page.findChild<QPushButton*>(u"tryAgain"_s), Qt::LeftButton);
        QTRY_VERIFY(page.detailPage() != nullptr);
        QCOMPARE(page.title(), u"Found Weather"_s);
        // The platform comes from the reference; the reply does not name one.
        QCOMPARE(page.detailPage()->state().platform(), Platform::iphone);
        // One lookup for the failed load and one for the retry.
        QCOMPARE(requestsTo(m_fake, "/lookup"), 2);

        // The record was kept: the same reference opens again without asking the store.
        AppDetailLoaderPage again(AppRef{77, "us", Platform::iphone, "Weather"}, *m_harness->context);
        again.show();
        QTRY_VERIFY(again.detailPage() != nullptr);
        QCOMPARE(requestsTo(m_fake, "/lookup"), 2);
    }

    void aFailedReferenceLoadsAgainWhenThePageComesBackOnScreen()
    {
        m_fake.answerInTurn("/lookup", {test::FakeReply::json(kNothing), test::FakeReply::json(kFoundApp)});
        AppDetailLoaderPage page(AppRef{78, "us", Platform::iphone, "Weather"}, *m_harness->context);
        page.show();
        QTRY_VERIFY(page.findChild<ContentUnavailableView*>(u"loadFailure"_s)->isVisible());
        // Hiding and showing again is the only trigger here. Nothing presses the Try Again button,
        // so the second lookup must come from the page being shown.
        page.hide();
        page.show();
        QTRY_VERIFY(page.detailPage() != nullptr);
        QCOMPARE(requestsTo(m_fake, "/lookup"), 2);
    }

    void theOpenPageMarksTheViewAndHiddenSectionsAskNothing()
    {
        m_fake.answer("/lookup", test::FakeReply::json(kFoundApp));
        // The first list is the order and the second the hidden sections. It is stored before the
        // page is built, so the page finds it when it first reads its layout.
        m_harness->defaults->set("detailSectionLayout",
                                 DetailLayout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                              {DetailSection::featuredIn, DetailSection::moreByDeveloper})
                                     .encoded());
        ITunesApp app;
        app.trackId = 77;
        app.trackName = "Found Weather";
        // Taken before the page opens, so the check below measures just this page's visit.
        const int revision = m_harness->state->historyRevision();
        AppDetailPage page(app, std::nullopt, std::nullopt, *m_harness->context);
        page.show();
        // A plain comparison without polling: the current app must be set by the time show()
        // returns, while the history entry may follow later.
        QCOMPARE(m_harness->state->currentApp()->trackId, 77);
        QTRY_COMPARE(m_harness->state->historyRevision(), revision + 1);
        // Waiting for the task to have started gives the zero count below its meaning; without it
        // the count could be zero merely because nothing had run yet. With the featured section
        // hidden, the key ends in "false".
        QTRY_COMPARE(page.tasks().startedKey(DetailTask::stories), u"stories--us-false"_s);
        QCOMPARE(requestsTo(m_fake, "/editorial-items"), 0);
        QCOMPARE(page.title(), u"Found Weather"_s);
        // Hiding must clear the current app and stop the tasks before it returns, as neither check
        // after it polls.
        page.hide();
        QVERIFY(!m_harness->state->currentApp());
        QVERIFY(!page.tasks().isRunning());
    }

    // The page draws the sections in the user's order, leaves out the hidden ones and those with nothing
    // to show, and the loaders of hidden sections ask the store nothing.
    void sectionsFollowTheUsersOrderAndHiddenOnesAskNothing()
    {
        m_fake.answer("/lookup", test::FakeReply::json(kFoundApp));
        // All fourteen sections in a shuffled order. Two are hidden and bundles has nothing to
        // show, which leaves the eleven expected below, in the same relative order.
        const std::vector<DetailSection> order = {DetailSection::information,
                                                  DetailSection::description,
                                                  DetailSection::moreByDeveloper,
                                                  DetailSection::screenshots,
                                                  DetailSection::priceHistory,
                                                  DetailSection::reviews,
                                                  DetailSection::ratings,
                                                  DetailSection::featuredIn,
                                                  DetailSection::whatsNew,
                                                  DetailSection::versionHistory,
                                                  DetailSection::inAppPurchases,
                                                  DetailSection::rankHistory,
                                                  DetailSection::storefrontComparison,
                                                  DetailSection::bundles};
        m_harness->defaults->set(
            "detailSectionLayout",
            DetailLayout(order, {DetailSection::featuredIn, DetailSection::moreByDeveloper}).encoded());
        // A section added to the list without a builder fails here under its own name, rather than
        // as a puzzling gap in the drawn order.
        for (DetailSection section : kAllDetailSections) {
            QVERIFY2(static_cast<bool>(detailSectionBuilder(section)), rawValue(section).data());
        }
        ITunesApp app;
        app.trackId = 77;
        app.trackName = "Found Weather";
        // With an artist id set, the missing developer lookup is down to the hidden section and
        // not to an app without a developer.
        app.artistId = 9;
        app.sellerName = "Skies Ltd";
        app.description = "Rain.";
        // The picture address points at the fake store, so showing the section stays off the
        // network.
        app.screenshotUrls = std::vector<std::string>{m_fake.url("/a/392x696bb.png")};
        AppDetailPage page(app, std::string("us"), Platform::iphone, *m_harness->context);
        page.show();
        // An iPhone app has no bundles; the featured and developer sections are hidden.
        const std::vector<DetailSection> expected = {DetailSection::information,
                                                     DetailSection::description,
                                                     DetailSection::screenshots,
                                                     DetailSection::priceHistory,
                                                     DetailSection::reviews,
                                                     DetailSection::ratings,
                                                     DetailSection::whatsNew,
                                                     DetailSection::versionHistory,
                                                     DetailSection::inAppPurchases,
                                                     DetailSection::rankHistory,
                                                     DetailSection::storefrontComparison};
        QTRY_VERIFY(page.drawnSections() == expected);
        QTRY_VERIFY(page.tasks().startedKey(DetailTask::stories).endsWith(u"-false"_s));
        // Lets background work finish, and then the next line delivers what it queued for this
        // thread. Only after both does a count of zero show that no request was still on its way.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(requestsTo(m_fake, "/editorial-items"), 0);
        // Counted by hand because requestsTo() leaves out exactly these requests.
        int developerLookups = 0;
        for (const auto& request : m_fake.requests()) {
            developerLookups += request.query.find("entity=") != std::string::npos ? 1 : 0;
        }
        QCOMPARE(developerLookups, 0);
    }

    // A comparison asked for on one page shows there when done, and on a later page of the same app
    // in another storefront without asking the store again.
    void aStorefrontComparisonIsMadeOnceAndShownOnEveryPageOfTheApp()
    {
        m_fake.answer("/lookup", test::FakeReply::json(kFoundApp));
        ITunesApp app;
        app.trackId = 77;
        app.trackName = "Found Weather";
        AppDetailPage first(app, std::string("us"), std::nullopt, *m_harness->context);
        QVERIFY(!first.state().comparison());
        // The comparison starts only on request; building the page has not begun one, as the check
        // above shows.
        first.state().requestComparison();
        QTRY_VERIFY(first.state().comparison().has_value());
        QCOMPARE(first.state().comparison()->prices.size(), std::size_t{12});
        // Polled separately, since the result may be visible a moment before the comparing flag
        // drops.
        QTRY_VERIFY(!first.state().isComparing());
        QVERIFY(!first.state().comparisonProgress());
        // Twelve lookups for twelve prices. The pages in this test are never shown, and the exact
        // count relies on nothing else asking.
        const int lookups = requestsTo(m_fake, "/lookup");
        QCOMPARE(lookups, 12);

        AppDetailPage second(app, std::string("de"), std::nullopt, *m_harness->context);
        // Present as soon as the page is built, with no polling, so it comes from the kept result
        // and not from a new request.
        QVERIFY(second.state().comparison().has_value());
        QCOMPARE(second.state().comparison()->prices.size(), std::size_t{12});
        // The same app under another id must find nothing, which shows that the kept comparison
        // belongs to the track id.
        ITunesApp other = app;
        other.trackId = 78;
        AppDetailPage unrelated(other, std::string("us"), std::nullopt, *m_harness->context);
        QVERIFY(!unrelated.state().comparison());
        QCOMPARE(requestsTo(m_fake, "/lookup"), lookups);
    }

    // The page the navigation stack makes for an app found in a storefront: between the watch toggle
    // and the share menu, "Add to Collection" lists the collections oldest first, checks the one that
    // holds the app in this storefront, files the app or takes it out, and asks for a new collection.
    void theToolbarFilesTheAppIntoCollections()
    {
        m_fake.answer("/lookup", test::FakeReply::json(kNothing));
        CollectionsLibrary& library = m_harness->context->collections;
        ITunesApp app;
        app.trackId = 77;
        app.trackName = "Weather";
        // Travel holds the app in "gb", the storefront the page is opened for. Elsewhere holds the
        // same app in "us", so a check that ignored the storefront would confuse the two.
        library.create("Travel", FirstEntry{app, Platform::iphone, "gb"});
        library.create("Tools", std::nullopt);
        library.create("Elsewhere", FirstEntry{app, Platform::iphone, "us"});
        // The page below is given no platform, so the entry it files takes this one; the iPad
        // check after filing depends on it.
        m_harness->state->setPlatform(Platform::ipad);
        // The list is optional until it has loaded. Treating an absent list as empty lets the poll
        // go on, and the ids below can be read safely only after it has passed.
        QTRY_COMPARE(library.collections().value_or(std::vector<FiledCollection>{}).size(), std::size_t{3});
        const RecordId travel = library.collections()->at(0).collection.id;
        const RecordId tools = library.collections()->at(1).collection.id;

        std::unique_ptr<Page> page(makePushedPage(StorefrontApp{app, "gb", std::nullopt}, *m_harness->context));
        page->resize(900, 700);
        page->show();
        auto* button = page->findChild<QToolButton*>(u"addToCollectionMenu"_s);
        QVERIFY(button != nullptr);
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), u"Add to Collection"_s);
        QCOMPARE(button->toolTip(), u"Add to a collection"_s);
        auto* share = page->findChild<QToolButton*>(u"shareMenu"_s);
        QVERIFY(share != nullptr);
        // Positions settle only when the layout has run, hence the polling. The two rectangles are
        // comparable as long as both buttons share a parent.
        QTRY_VERIFY(button->geometry().right() < share->geometry().left());

        // A failing QCOMPARE in this callback returns from the callback alone, so Tools would not
        // be triggered and the poll below would fail as well. The empty text is the gap before
        // "New Collection…".
        QVERIFY(test::inspectButtonMenu(*button, [](QMenu& menu) {
            QCOMPARE(test::actionTexts(menu),
                     (QStringList{u"Travel"_s, u"Tools"_s, u"Elsewhere"_s, QString(), u"New Collection…"_s}));
            test::actionNamed(menu, u"Tools"_s)->trigger();
        }));
        // Compared with a filled optional, so an answer that is not known yet does not pass as
        // either true or false.
        QTRY_COMPARE(library.contains(tools, 77, "gb"), std::optional<bool>(true));
        QCOMPARE(library.find(tools)->entries.front().platform(), Platform::ipad);

        // Travel already holds the app in this storefront, so the same kind of menu action now
        // takes it out.
        QVERIFY(test::inspectButtonMenu(*button, [](QMenu& menu) { test::actionNamed(menu, u"Travel"_s)->trigger(); }));
        QTRY_COMPARE(library.contains(travel, 77, "gb"), std::optional<bool>(false));

        QVERIFY(test::inspectButtonMenu(*button,
                                        [](QMenu& menu) { test::actionNamed(menu, u"New Collection…"_s)->trigger(); }));
        // The menu action only records in the shared state which app the prompt is for; no
        // collection is made here.
        QVERIFY(m_harness->state->collectionPromptApp().has_value());
        QCOMPARE(m_harness->state->collectionPromptApp()->trackId, 77);
    }

    // When no storefront answers, nothing is kept: the section says so and offers the comparison
    // again, and pressing it asks the storefronts anew.
    void aComparisonNoStorefrontAnsweredIsOfferedAgain()
    {
        // Not JSON at all, so every lookup fails to parse, unlike the valid but empty reply used
        // elsewhere.
        m_fake.answer("/lookup", test::FakeReply::json("not a reply"));
        ITunesApp app;
        app.trackId = 77;
        app.trackName = "Found Weather";
        app.description = "Rain.";
        std::unique_ptr<Page> page(makePushedPage(NavigationValue{app}, *m_harness->context));
        page->show();
        // Searches again on each call, because the section may be rebuilt between states and a
        // kept pointer could then dangle.
        const auto compareButton = [&page] {
            return page->findChild<LinkButton*>(u"compareStorefronts"_s);
        };
        QTRY_VERIFY(compareButton() != nullptr);
        compareButton()->click();
        QLabel* failure = nullptr;
        // The extra parentheses keep the assignment inside the macro's condition. Each poll
        // assigns anew, so the pointer used below is the one that ended the wait.
        QTRY_VERIFY((failure = page->findChild<QLabel*>(u"comparisonFailure"_s)) != nullptr);
        QCOMPARE(failure->text(), u"Couldn't compare storefronts: none of them answered. Try again."_s);
        // A lower bound and not an exact count, because the page is shown here and may look things
        // up on its own account.
        QVERIFY(requestsTo(m_fake, "/lookup") >= 12);
        QVERIFY(!m_harness->services->comparisons().cached(77));
        QVERIFY(compareButton() != nullptr && compareButton()->isEnabled());

        m_fake.answer("/lookup", test::FakeReply::json(kFoundApp));
        // Read just before the click, so that any growth can be put down to the second comparison.
        const int asked = requestsTo(m_fake, "/lookup");
        compareButton()->click();
        QTRY_VERIFY(requestsTo(m_fake, "/lookup") > asked);
        QVERIFY(!page->findChild<QLabel*>(u"comparisonFailure"_s));
    }

    // Print to File writes the report as text and shapes: a reader finds the app's name and every section
    // heading inside the printed area, and the file is about as small as the shared PDF of the report.
    void printingToAFileWritesTheReportAsText()
    {
        m_fake.answer("/lookup", test::FakeReply::json(kNothing));
        const AppReportExporter::Input input = test::fullReportInput();
        AppDetailPage page(input.app, input.country, Platform::mac, *m_harness->context);
        // The report's data is put straight into the page's state, so its content does not depend
        // on the empty store reply.
        page.state().setEnrichment(input.enrichment);
        page.state().setPriceHistory(input.priceHistory, {});
        QTemporaryDir dir;
        const QString printed = dir.filePath(u"printed.pdf"_s);
        const QString shared = dir.filePath(u"shared.pdf"_s);
        // Stands in for the print dialog: it points the printer at a PDF file and returns true, as
        // if the user had accepted.
        page.reportActions().setPrintDialog([&printed](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        page.reportActions().setSaveDialog(
            [&shared](QWidget*, const QString&, AppReportExporter::Format) { return shared; });
        QMenu& share = page.toolbar().shareMenu();
        test::actionNamed(share, u"PDF (.pdf)"_s)->trigger();
        // No wait follows either action, so both files must be complete when trigger() returns.
        test::actionNamed(share, u"Print\u2026"_s)->trigger();

        const auto pages = test::readPdfPages(printed);
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the printed file");
        const double margin = AppReportExporter::kPrintMargin;
        // A checklist emptied page by page. The app's name contains "&" and "<", so it is found
        // only if those characters are printed literally and not taken as markup.
        QStringList missing{u"R&D <Pro>"_s,     u"Overview"_s,        u"Description"_s, u"In-App Purchases"_s,
                            u"Price History"_s, u"Version History"_s, u"Reviews"_s};
        for (const test::PdfPage& each : *pages) {
            const QRectF printable = each.printable(margin);
            for (const test::PdfWord& word : each.words) {
                // Every word must lie inside the margins and also have ink where the text layer
                // places it, so text that is present but not drawn fails.
                QVERIFY2(printable.contains(word.box) && each.inked(word.box), qPrintable(word.text));
            }
            // Strikes off what this page contains; whatever survives the last page is reported as
            // missing.
            missing.removeIf([&each](const QString& text) { return !each.readings(text).empty(); });
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
        // The first page reads as the report's page drawn as a document, word for word and place for place.
        const QSizeF paper = AppReportExporter::defaultPaperSize().size(QPageSize::Point);
        const auto drawn =
            AppReportExporter::renderPage(AppReportExporter::pdfPage(DetailReportActions::reportInput(page.state())),
                                          AppReportExporter::printGeometry(paper), m_harness->context->images);
        QFile drawnFile(dir.filePath(u"drawn.pdf"_s));
        // The write must return the full byte count, and the file is closed before it is read so
        // that buffered data reaches the disk.
        QVERIFY(drawn && drawnFile.open(QIODevice::WriteOnly) && drawnFile.write(*drawn) == drawn->size());
        drawnFile.close();
        const auto drawnPages = test::readPdfPages(drawnFile.fileName());
        QVERIFY(drawnPages && !drawnPages->empty());
        const auto& expected = drawnPages->front().words;
        const auto& words = pages->front().words;
        // Equal counts come first because the loop uses one index for both lists.
        QCOMPARE(words.size(), expected.size());
        for (std::size_t index = 0; index < words.size(); ++index) {
            // Packs two differences into one rectangle: the shift in position as its corner, the
            // change in size as its width and height. A word moved by 0.2 across and 0.1 down has
            // a distance of 0.3 and passes the 0.5 limit; 0.3 and 0.3 make 0.6 and fail.
            const QRectF offset(words[index].box.topLeft() - expected[index].box.topLeft(),
                                words[index].box.size() - expected[index].box.size());
            QVERIFY2(
                words[index].text == expected[index].text && offset.topLeft().manhattanLength() < 0.5 &&
                    qAbs(offset.width()) + qAbs(offset.height()) < 0.5,
                qPrintable(
                    u"%1 at %2,%3"_s.arg(words[index].text).arg(words[index].box.left()).arg(words[index].box.top())));
        }
        const qint64 size = QFileInfo(printed).size();
        const qint64 sharedSize = QFileInfo(shared).size();
        // If the shared file has 40,000 bytes, the printed one must stay below 120,000. An empty
        // shared file fails outright.
        QVERIFY2(sharedSize > 0 && size < 3 * sharedSize,
                 qPrintable(u"%1 bytes printed, %2 shared"_s.arg(size).arg(sharedSize)));
    }

    void ctrlPPrintsTheReportOfThePageInTheActiveWindow()
    {
        m_fake.answer("/lookup", test::FakeReply::json(kNothing));
        // Declared before the windows, so it is destroyed after the pages whose callbacks write to
        // it.
        QStringList printed;
        std::vector<std::unique_ptr<QMainWindow>> windows;
        for (const auto& [id, name] : {std::pair{71, "First App"}, std::pair{72, "Second App"}}) {
            ITunesApp app;
            app.trackId = id;
            app.trackName = name;
            auto window = std::make_unique<QMainWindow>();
            // Each window gets its own print command, so the shortcut has to find the page of the
            // window that is active.
            new PrintReportCommand(*window->menuBar()->addMenu(u"File"_s));
            auto* page = new AppDetailPage(app, std::string("us"), Platform::mac, *m_harness->context);
            // Notes the document name and declines, so nothing is printed. The name must already
            // be set on the printer when the dialog is asked for.
            page->reportActions().setPrintDialog([&printed](QPrinter& printer, QWidget*) {
                printed << printer.docName();
                return false;
            });
            // The catalog is not answered here: the page asks before printing without it, and prints.
            QObject::connect(&page->reportActions(), &DetailReportActions::partialReportPromptShown,
                             [](QMessageBox* prompt) { prompt->findChild<QPushButton*>(u"exportPartial"_s)->click(); });
            // The window takes ownership of the page, which is why the page was made with a bare
            // new.
            window->setCentralWidget(page);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get(), korvane::test::kUnhurriedWaitMs));
            windows.push_back(std::move(window));
        }
        // The second window goes first, so the expected order differs from the order of creation.
        for (std::size_t index : {1, 0}) {
            windows[index]->activateWindow();
            // The shortcut depends on the active window, and activation is asynchronous, so the
            // key is pressed only once it has taken effect.
            QTRY_COMPARE(QApplication::activeWindow(), windows[index].get());
            QTest::keyClick(windows[index].get(), Qt::Key_P, Qt::ControlModifier);
        }
        QCOMPARE(printed, (QStringList{u"Second App"_s, u"First App"_s}));

        // The share menu's Print… prints the same report.
        QMenu share;
        auto* first = qobject_cast<AppDetailPage*>(windows[0]->centralWidget());
        first->reportActions().addMenuItems(share);
        share.findChild<QAction*>(u"printReport"_s)->trigger();
        QCOMPARE(printed.last(), u"First App"_s);

        // A window whose page is gone has nothing to print.
        delete windows[0]->takeCentralWidget();
        QTRY_VERIFY(!PrintReportActions::shared().focused());
        QTest::keyClick(windows[0].get(), Qt::Key_P, Qt::ControlModifier);
        // Still three: two key presses and one menu action. The last key press added nothing.
        QCOMPARE(printed.size(), 3);
    }
};

// The test class is declared in a source file with Q_OBJECT, so its generated meta-object code has
// to be included after it, as the last line does.
KORVANE_QTEST_MAIN(AppDetailPageTest)
#include "AppDetailPageTest.moc"
