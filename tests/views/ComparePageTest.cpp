/*
 * Drives the comparison page from staged apps to the written PDF. A test sets the answers of a
 * fake store, stages entries in AppState and opens the page, which asks for fresh records in a
 * lookup and for each app's purchases in the catalog. The answers and the selection have to be in
 * place first, because opening the page starts the requests. Results are read from the page, from
 * the requests the store recorded and from the PDF read back. What arrives later is awaited with
 * the QTRY macros, which keep the event loop running, and a Gate holds an answer back where a test
 * needs the moment before it.
 */
#include "views/compare/ComparePage.h"

#include "app/AppState.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "components/ContentUnavailableView.h"
#include "components/Contrast.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/FakeStore.h"
#include "support/FlagsPicture.h"
#include "support/FullDisk.h"
#include "support/Gate.h"
#include "support/InkedColumns.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/PdfPages.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/SaveDialogs.h"
#include "support/Screenshots.h"
#include "views/compare/CompareExporter.h"
#include "views/compare/CompareTable.h"
#include "views/shell/Destinations.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;

namespace {

// US Letter in points, 72 to the inch: 8.5 × 72 = 612 and 11 × 72 = 792. The tests set it on the
// page so that page sizes and page breaks do not depend on the machine's default paper.
const QSizeF kLetter(612, 792);

// Used both to set an answer and to count the requests for it, so the two cannot drift apart.
std::string catalogPath(std::int64_t id, const std::string& country = "us")
{
    return "/api/apps/v1/catalog/" + country + "/apps/" + std::to_string(id);
}

/// A catalog answer with a rating and `count` purchases: a monthly and a yearly subscription first.
std::string enrichmentReply(std::int64_t id, int count)
{
    std::string purchases;
    // Purchase 0 costs $4.99 a month, purchase 1 $39.99 a year, and those from 2 on are single
    // purchases of $4.99 without a period. A count of 1 gives the monthly one alone.
    for (int i = 0; i < count; ++i) {
        const bool monthly = i == 0;
        const bool yearly = i == 1;
        // The comma goes before every purchase but the first, so the array stays valid JSON for
        // any count; a count of 0 leaves it empty.
        purchases += std::string(i == 0 ? "" : ",") + R"({"attributes":{"name":"Purchase )" + std::to_string(i) +
                     R"(","isSubscription":)" + (monthly || yearly ? "true" : "false") +
                     R"(,"offers":[{"priceFormatted":")" + (yearly ? "$39.99" : "$4.99") + R"(","price":)" +
                     (yearly ? "39.99" : "4.99") + R"(,"currencyCode":"USD")" +
                     (monthly ? R"(,"recurringSubscriptionPeriod":"P1M")" : "") +
                     (yearly ? R"(,"recurringSubscriptionPeriod":"P1Y")" : "") + "}]}}";
    }
    return R"({"data":[{"id":")" + std::to_string(id) +
           R"(","type":"apps","attributes":{"userRating":{"value":4.5,"ratingCount":1234}},)" +
           R"("relationships":{"top-in-apps":{"data":[)" + purchases + "]}}}]}";
}

// Staged at $0.99 in USD, while the lookup answer set in init() says price 0, so a refreshed
// record differs from the staged one in price as well as in name.
CompareEntry entry(std::int64_t id, const std::string& name, const std::string& country = "us")
{
    ITunesApp app = appRecord(id, name, 0.99);
    app.formattedPrice = "$0.99";
    app.currency = "USD";
    app.kind = "software";
    return {app, Platform::iphone, country};
}

// The values it starts with, 0 pages and an invalid size, stand for a file that could not be read,
// and no expected page count or paper size matches them.
struct PdfFacts
{
    int pages = 0;
    QSizeF mediaBox;
};

PdfFacts readPdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Latin-1 turns every byte into one character, so the patterns can run over the binary parts
    // of the file without a decoding error.
    const QString text = QString::fromLatin1(file.readAll());
    PdfFacts facts;
    // The character after "Page" must not be an "s": this keeps the "/Type /Pages" nodes of the
    // page tree out of the count.
    facts.pages = static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    // match() stops at the first box, so the size is that of the first one in the file. It must
    // start at 0 0, as in "/MediaBox [0 0 612 792]".
    const auto box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")).match(text);
    if (box.hasMatch()) {
        facts.mediaBox = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
    }
    return facts;
}

/// What is wrong with the pages as a reader sees them: a word outside the printable area, a word of the
/// text with no ink where it lies, a word drawn over another.
QStringList misdrawnWords(const std::vector<PdfPage>& pages, double margin)
{
    QStringList faults;
    for (std::size_t number = 0; number < pages.size(); ++number) {
        const PdfPage& page = pages[number];
        const QRectF printable = page.printable(margin);
        const QString where = u"page %1: "_s.arg(number + 1);
        for (std::size_t index = 0; index < page.words.size(); ++index) {
            const PdfWord& word = page.words[index];
            // A word outside the area gets this fault only; whether it has ink is asked just for
            // words inside.
            if (!printable.contains(word.box)) {
                faults << where + word.text + u" lies outside the printable area"_s;
            } else if (!page.inked(word.box)) {
                faults << where + word.text + u" is in the text but not drawn"_s;
            }
            // Starting after the current word compares each pair once and no word with itself. The
            // boxes are made 1 smaller on every side first, so neighbours that merely touch do not
            // count as overlapping.
            for (std::size_t other = index + 1; other < page.words.size(); ++other) {
                if (word.box.adjusted(1, 1, -1, -1).intersects(page.words[other].box.adjusted(1, 1, -1, -1))) {
                    faults << where + word.text + u" is drawn over "_s + page.words[other].text;
                }
            }
        }
    }
    return faults;
}

/// Where what a widget draws starts, across, in its own coordinates.
double inkLeft(QWidget& widget)
{
    // The columns are counted in pixels of the picture, so they are divided by its ratio: at scale
    // 2, ink in column 12 starts at 6 in the widget.
    const InkedColumns ink = inkedColumns(widget);
    return ink.first / ink.ratio;
}

} // namespace

// The fake store, the harness and the locale guard are made anew in init() and dropped in
// cleanup() for every data row. Only the picture of the flags is taken once and kept for the whole
// run.
class ComparePageTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    std::unique_ptr<LocaleGuard> m_locale;
    std::unique_ptr<FakeStore> m_fake;
    std::unique_ptr<PageHarness> m_app;
    // Borrowed from m_app, so it may be used only between init() and cleanup().
    AppState* m_state = nullptr;
    /// The storefronts' flags as the window draws them before any document is written.
    QImage m_flags;

    // Builds the page directly from the harness's context. The page belongs to the caller and,
    // being a local of the test, is gone before cleanup() drops the harness under it.
    std::unique_ptr<ComparePage> openPage()
    {
        auto page = std::make_unique<ComparePage>(*m_app->context);
        page->setPaperSize(kLetter);
        page->resize(1100, 800);
        page->show();
        return page;
    }

    // A later answer for the same path replaces the earlier one; the test of Try Again turns a
    // failure into a success this way.
    void answerCatalog(std::int64_t id, int purchases, const std::string& country = "us")
    {
        m_fake->answer(catalogPath(id, country), FakeReply::json(enrichmentReply(id, purchases)));
    }

    /// The page as the sidebar makes it, with the first catalog request of app 1 held at the gate.
    std::unique_ptr<ComparePage> openWithHeldCatalog(Gate& gate)
    {
        // The counter lives in the lambda: request 0 waits and later ones are answered at once, so
        // a second request gets through even while the first is held. The gate is captured by
        // reference, so callers declare it before the page and it outlives the page.
        m_fake->answerWith(catalogPath(1), [&gate, asked = 0](const RecordedRequest&) mutable {
            if (asked++ == 0) {
                gate.wait();
            }
            return FakeReply::json(enrichmentReply(1, 2));
        });
        m_state->setCompareSelection({entry(1, "One")});
        return openDestination(QSize(1100, 800));
    }

    /// The page as the sidebar makes it, shown at `size`.
    std::unique_ptr<ComparePage> openDestination(QSize size)
    {
        // The cast gives null if the sidebar's row makes some other kind of page, so callers check
        // the result before they use it.
        std::unique_ptr<Page> made(Destinations::standard().row(SidebarItem::compare).makePage(*m_app->context));
        std::unique_ptr<ComparePage> page(qobject_cast<ComparePage*>(made.release()));
        if (page) {
            page->setPaperSize(kLetter);
            page->resize(size);
            page->show();
        }
        return page;
    }

    /// Export PDF saved as `path` through the page's dialog; the written file is kept as `keptName`.
    static void exportThroughTheDialog(ComparePage& page, const QString& path, const QString& keptName)
    {
        // The click returns with the dialog still open, so the dialog can be found by its object
        // name and filled in from here.
        page.exportButton().click();
        auto* dialog = page.findChild<QFileDialog*>(u"exportPdfDialog"_s);
        // A failing check returns from this helper only, not from the test. Callers therefore ask
        // QTest::currentTestFailed() before they go on to read the file.
        QVERIFY(dialog != nullptr);
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so it
        // still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(QFileInfo::exists(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        keepDocument(written.readAll(), keptName);
    }

private slots:

    void initTestCase()
    {
        // The prompt signal carries the question itself, which the spies keep.
        qRegisterMetaType<QMessageBox*>();
        // Taken before the first test can write a PDF; the emoji test draws the flags again after
        // an export and compares the two pictures.
        m_flags = storefrontFlagsPicture(u"comparison flags before"_s);
    }

    void init()
    {
        m_folders.begin();
        m_locale = std::make_unique<LocaleGuard>("en_US.UTF-8", "UTC");
        m_fake = std::make_unique<FakeStore>();
        // Both addresses lead to the fake store, and they are set before the harness is built, so
        // whatever the harness makes finds them in place.
        Environment::overrideValue("KORVANE_SEARCH_URL", m_fake->baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", m_fake->baseUrl());
        // Answers any id with the name "Fresh" and the id, so an entry staged as "One" that now
        // reads "Fresh 1" proves the refresh arrived. Tests that need other records set their own
        // answer over this one.
        m_fake->answerWith("/lookup", lookupAnswer([](std::int64_t id) {
                               return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"Fresh )" +
                                      std::to_string(id) + R"(","kind":"software","price":0})";
                           }));
        // The counter outlives the single test and gives each data row its own store file,
        // compare-1.store, compare-2.store and so on, so no row starts with what another stored.
        static int opened = 0;
        m_app = std::make_unique<PageHarness>(AppPaths::dataDir() / ("compare-" + std::to_string(++opened) + ".store"));
        m_state = m_app->state.get();
    }

    void cleanup()
    {
        // The harness goes first, while the store it talks to still stands. The folders are closed
        // last, once nothing made in init() is left, and a text returned by end() fails the test
        // with that text as its message.
        m_app.reset();
        m_fake.reset();
        m_locale.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void nothingStagedShowsTheEmptyStateAndAsksNothing()
    {
        auto page = openPage();
        QCOMPARE(page->unavailableView().title(), QStringLiteral("Nothing to Compare"));
        QVERIFY(page->unavailableView().description().endsWith(QStringLiteral("up to 4 apps at once.")));
        QVERIFY(page->subtitleLabel().text().isEmpty());
        QVERIFY(page->exportButton().isHidden());
        QVERIFY(page->clearButton().isHidden());
        // Checked at once and without waiting: with nothing staged there is no request to wait
        // for.
        QCOMPARE(m_fake->requestCount(), std::size_t{0});
        QVERIFY(!page->isLoadingPurchases());
    }

    void stagedAppsAreRefreshedAndCompletedWithPurchasesOncePerKey()
    {
        answerCatalog(1, 2);
        answerCatalog(2, 0);
        m_state->setCompareSelection({entry(1, "One"), entry(2, "Two")});
        auto page = openPage();
        // On screen the subtitle gives the count alone; the storefront is part of the printed
        // subtitle only.
        QCOMPARE(page->subtitleLabel().text(), QStringLiteral("2 apps"));
        // App 2 has no purchases and still gets a key in the map. An empty answer counts as an
        // answer, so the size reaches 2.
        QTRY_VERIFY(page->purchases().size() == 2 && !page->isLoadingPurchases());
        // The lookup's fresh records replace the staged ones; the catalog's rating is written in.
        const auto& staged = m_state->compareSelection();
        QCOMPARE(staged[0].app.trackName, std::string("Fresh 1"));
        QCOMPARE(staged[0].app.userRatingCount, std::optional<int>(1234));
        // One lookup serves both staged apps, while the catalog is asked for each app by itself.
        QCOMPARE(m_fake->requestsFor("/lookup").size(), std::size_t{1});

        const auto rows = CompareExporter::rows(staged, page->purchases(), QStringLiteral("…"));
        // An unknown label gives an empty list, which fails the comparisons below, as each expects
        // two values.
        const auto row = [&rows](const char* label) {
            for (const auto& each : rows) {
                if (each.label == QLatin1String(label)) {
                    return each.values;
                }
            }
            return QStringList();
        };
        QCOMPARE(row("Purchases"),
                 (QStringList{QStringLiteral("Has subscription"), QStringLiteral("No in-app purchases")}));
        // For app 1, 12 × 4.99 = 59.88 is more than the yearly 39.99. App 2 has nothing to compare
        // and gets a dash.
        QCOMPARE(row("Cheapest / year"), (QStringList{QStringLiteral("$39.99"), QStringLiteral("—")}));
        QCOMPARE(row("Rating"), (QStringList{QStringLiteral("★ 4.5"), QStringLiteral("★ 4.5")}));

        // Removing one column restarts the loading; the other key is not asked for again.
        m_fake->clearRequests();
        page->removeEntry(staged[1]);
        QCOMPARE(m_state->compareSelection().size(), std::size_t{1});
        QTRY_COMPARE(m_fake->requestsFor("/lookup").size(), std::size_t{1});
        QTRY_VERIFY(!page->isLoadingPurchases());
        // By now the new lookup has been seen and loading is over, so zero means that the
        // purchases already held were kept and not merely that the request had yet to come.
        QCOMPARE(m_fake->requestsFor(catalogPath(1)).size(), std::size_t{0});
        QCOMPARE(page->subtitleLabel().text(), QStringLiteral("1 app"));
    }

    // The library that cannot keep the fresh records (its disk full) fails no refresh: the store
    // answered, and the page compares what it answered.
    void aRefreshTheLibraryCannotKeepIsComparedAllTheSame()
    {
        answerCatalog(1, 0);
        m_state->setCompareSelection({entry(1, "One")});
        // Made only after the app is staged, so it is the refreshed record that finds the disk
        // full and not the staging. It lasts until the test returns.
        const FullDisk full(m_app->store->file());
        // Has to come before the page opens. It is a check as well: QTest fails the test if the
        // announced warning never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"the compared apps could not be recorded"_s));
        auto page = openPage();
        QTRY_COMPARE(m_state->compareSelection().front().app.trackName, std::string("Fresh 1"));
        QVERIFY(page->refreshFailures().empty());
        QVERIFY2(page->failureNote().text().isEmpty(), qPrintable(page->failureNote().text()));
    }

    void aMacAppStagedOnTheIPhoneAsksTheCatalogForItsMacRecord()
    {
        // The entry says iPhone, as entry() makes it, but the record's kind says Mac. The test
        // shows that the kind decides which platform the catalog is asked for.
        CompareEntry mac = entry(4, "Mac App");
        mac.app.kind = "mac-software";
        // The lookup must repeat the Mac kind, because the fresh record replaces the staged one.
        const auto kindOf = [](std::int64_t id) {
            return std::string(id == 4 ? "mac-software" : "software");
        };
        m_fake->answerWith("/lookup", lookupAnswer([kindOf](std::int64_t id) {
                               return "{\"trackId\":" + std::to_string(id) + ",\"trackName\":\"Fresh\",\"kind\":\"" +
                                      kindOf(id) + "\"}";
                           }));
        answerCatalog(4, 0);
        answerCatalog(5, 0);
        m_state->setCompareSelection({mac, entry(5, "Phone App")});
        auto page = openPage();
        QTRY_VERIFY(page->purchases().size() == 2 && !page->isLoadingPurchases());
        // Reads the platform from the first catalog request for the app. A request without that
        // item gives an empty text, which matches neither expectation.
        const auto platformOf = [this](std::int64_t id) {
            const auto asked = m_fake->requestsFor(catalogPath(id));
            for (const auto& [name, value] : asked.at(0).queryItems) {
                if (name == "platform") {
                    return value;
                }
            }
            return std::string();
        };
        QCOMPARE(platformOf(4), std::string("mac"));
        QCOMPARE(platformOf(5), std::string("ipad"));
    }

    void exportWaitsForTheAppsAndTheirPurchases_data()
    {
        // The two rows stop the loading at its two stages: at the lookup, or at the catalog
        // request that follows it.
        QTest::addColumn<bool>("holdRefresh");
        QTest::newRow("the apps' refresh under way") << true;
        QTest::newRow("their purchases under way") << false;
    }

    // A PDF made before the store answered would write purchases not asked yet as none: Export waits
    // from the refresh of the staged apps to the last purchases, and the table says they are coming.
    void exportWaitsForTheAppsAndTheirPurchases()
    {
        QFETCH(bool, holdRefresh);
        Gate gate;
        std::unique_ptr<ComparePage> page;
        if (holdRefresh) {
            answerCatalog(1, 2);
            m_fake->answerWith("/lookup", [&gate, answer = lookupAnswer([](std::int64_t id) {
                                                      return R"({"trackId":)" + std::to_string(id) +
                                                             R"(,"trackName":"Fresh One","kind":"software","price":0})";
                                                  })](const RecordedRequest& request) {
                // The store waits here while the test goes on and opens the gate later, so this
                // runs on another thread than the test.
                gate.wait();
                return answer(request);
            });
            m_state->setCompareSelection({entry(1, "One")});
            page = openDestination(QSize(1100, 800));
            // Waiting for the request to arrive makes sure the page is in the middle of loading;
            // checked any earlier, a disabled button could just mean that loading had not begun.
            QTRY_COMPARE(m_fake->requestsFor("/lookup").size(), std::size_t{1});
        } else {
            page = openWithHeldCatalog(gate);
            QTRY_COMPARE(m_fake->requestsFor(catalogPath(1)).size(), std::size_t{1});
        }
        QVERIFY(page != nullptr);
        QVERIFY(!page->exportButton().isEnabled());
        const auto labels = page->table()->findChildren<QLabel*>();
        // With the answer still held, a cell saying that there are no purchases would be a claim
        // nobody has confirmed.
        QVERIFY(std::none_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == u"None"_s || label->text() == u"No in-app purchases"_s;
        }));
        gate.open();
        QTRY_VERIFY(page->exportButton().isEnabled());
        // The key is the app's id and its storefront, "1-us", and the 2 are the purchases set in
        // the catalog's answer.
        QCOMPARE(page->purchases().at("1-us").size(), std::size_t{2});
    }

    // A catalog that could not be asked is no answer of "none": the page says so and asks again when
    // shown anew or on Try Again, and the answer then takes the failure's place.
    void aFailedCatalogRequestIsToldAndAskedAgain()
    {
        m_fake->answer(catalogPath(3), FakeReply::withStatus(404));
        m_state->setCompareSelection({entry(3, "Three")});
        auto page = openPage();
        // A failed request ends in purchaseFailures() under the same key that purchases() would
        // use, so the two maps together tell how each app's request came out.
        QTRY_VERIFY(page->purchaseFailures().contains("3-us") && !page->isLoadingPurchases());
        QVERIFY(!page->purchases().contains("3-us"));
        // A failure ends the wait: Export is held back only while answers are still to come.
        QVERIFY(page->exportButton().isEnabled());
        // The lookup refreshed the record's name.
        QVERIFY(page->failureNote().text().contains(u"Couldn't load the in-app purchases of Fresh 3."_s));
        QVERIFY(page->failureNote().text().contains(u"404"_s));
        const auto labels = page->table()->findChildren<QLabel*>();
        QVERIFY(std::none_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == u"None"_s || label->text() == u"No in-app purchases"_s;
        }));
        QCOMPARE(page->table()->findChildren<QLabel*>(u"comparePurchasesFailed"_s).size(), 1);

        // Hiding and showing counts as coming back to the page, which asks again for what failed.
        // The store still answers 404, so the failure stays.
        page->hide();
        page->show();
        QTRY_COMPARE(m_fake->requestsFor(catalogPath(3)).size(), std::size_t{2});
        QTRY_VERIFY(!page->isLoadingPurchases());

        // The working answer is set before the click, since the click is what sends the next
        // request.
        answerCatalog(3, 0);
        page->failureNote().retryButton().click();
        QTRY_VERIFY(page->purchases().contains("3-us") && !page->isLoadingPurchases());
        QVERIFY(page->purchaseFailures().empty());
        QVERIFY(page->failureNote().text().isEmpty());
        // The count runs from the start of the test: the opening, the second showing and Try
        // Again.
        QCOMPARE(m_fake->requestsFor(catalogPath(3)).size(), std::size_t{3});
    }

    void anExportSaysWhatCouldNotBeLoaded_data()
    {
        QTest::addColumn<bool>("catalogFails");
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<QStringList>("told");
        // The last column lists pieces of text the PDF must contain. A cancelled export writes no
        // PDF, so its list is empty.
        QTest::newRow("every request answered") << false << false << true << QStringList{};
        QTest::newRow("a catalog request failing, exported")
            << true << false << true
            << QStringList{u"Could not be loaded:"_s, u"Couldn't load the in-app purchases of Fresh 2."_s, u"404"_s};
        QTest::newRow("a catalog request failing, cancelled") << true << false << false << QStringList{};
        QTest::newRow("the refresh failing, exported")
            << false << true << true
            << QStringList{u"Could not be loaded:"_s,
                           u"Couldn't refresh One, Two from the App Store; the details shown may not be current."_s,
                           u"404"_s};
    }

    // Export PDF after every request answered or one failed, the PDF read back as a reader sees it: what
    // failed is said under the title and in its cells, never as "No in-app purchases"; the user is asked
    // first, and Cancel writes nothing.
    void anExportSaysWhatCouldNotBeLoaded()
    {
        QFETCH(bool, catalogFails);
        QFETCH(bool, lookupFails);
        QFETCH(bool, exported);
        QFETCH(QStringList, told);
        answerCatalog(1, 2);
        if (catalogFails) {
            m_fake->answer(catalogPath(2), FakeReply::withStatus(404));
        } else {
            answerCatalog(2, 2);
        }
        if (lookupFails) {
            m_fake->answerWith("/lookup", [](const RecordedRequest&) { return FakeReply::withStatus(404); });
        }
        m_state->setCompareSelection({entry(1, "One"), entry(2, "Two")});
        auto page = openPage();
        // Each app's request ends either as purchases or as a failure, so the two sizes add up to
        // 2 in every row: 2 + 0 when all is answered, 1 + 1 when the catalog fails for app 2.
        QTRY_VERIFY(page->purchases().size() + page->purchaseFailures().size() == 2 && !page->isLoadingPurchases());
        // The refresh fails apart from the purchases and is waited for by itself. In rows where
        // the lookup works the first half is true and the line passes at once.
        QTRY_VERIFY(!lookupFails || !page->refreshFailures().empty());

        QTemporaryDir folder;
        const QString path = folder.filePath(u"Comparison.pdf"_s);
        // The spy has to be there before the click, because the signal comes during it: the count
        // below is read without waiting.
        QSignalSpy asked(page.get(), &ComparePage::partialExportPromptShown);
        page->exportButton().click();
        const bool failing = catalogFails || lookupFails;
        QCOMPARE(asked.count(), failing ? 1 : 0);
        if (failing) {
            // The signal's one argument is the message box itself, taken out of the spy as a
            // pointer. This works because the type was registered in initTestCase().
            auto* prompt = asked.front().front().value<QMessageBox*>();
            QCOMPARE(prompt->windowTitle(), u"Export a Partial Comparison?"_s);
            QCOMPARE(prompt->text(), u"Export a Partial Comparison?"_s);
            // The prompt uses non-breaking hyphens (U+2011) where the note has plain ones, so they
            // are turned back before the two texts are compared.
            QVERIFY2(prompt->informativeText().replace(QChar(0x2011), u'-').startsWith(page->failureNote().text()),
                     qPrintable(prompt->informativeText()));
            // The file dialog must not open before the question is answered.
            QVERIFY(page->findChild<QFileDialog*>(u"exportPdfDialog"_s) == nullptr);
            if (!exported) {
                prompt->button(QMessageBox::Cancel)->click();
                QVERIFY(page->findChild<QFileDialog*>(u"exportPdfDialog"_s) == nullptr);
                QCOMPARE(fileNamesIn(folder.path()), QStringList{});
                // After Cancel there is no PDF to read, so the row ends here with the folder still
                // empty.
                return;
            }
            prompt->findChild<QPushButton*>(u"exportPartial"_s)->click();
        }
        auto* dialog = page->findChild<QFileDialog*>(u"exportPdfDialog"_s);
        QVERIFY(dialog != nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(QFileInfo::exists(path));

        // The result is empty when the two command-line tools cannot read the file, so a machine
        // without them fails here with a message that names them.
        const auto pages = readPdfPages(path);
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        QStringList words;
        for (const PdfPage& each : *pages) {
            for (const PdfWord& word : each.words) {
                words << word.text;
            }
        }
        // Joined with single spaces, a sentence that wraps over several lines in a cell can still
        // be found as one piece of text.
        const QString text = words.join(u' ');
        for (const QString& expected : told) {
            QVERIFY2(text.contains(expected), qPrintable(u"\u201C"_s + expected + u"\u201D is not in: "_s + text));
        }
        // The line under the title, then the app's Purchases and Cheapest / year cells and its purchase list.
        QVERIFY2(text.count(u"Couldn't load"_s) == (catalogFails ? 4 : 0), qPrintable(text));
        // Holds in both directions: the heading is there when something failed and absent when
        // everything was answered.
        QVERIFY2(failing == text.contains(u"Could not be loaded"_s), qPrintable(text));
        QVERIFY2(!text.contains(u"No in-app purchases"_s), qPrintable(text));
    }

    // Minimising the window hides the page without leaving it: the purchases still arrive.
    void minimisingTheWindowKeepsThePurchasesLoading()
    {
        Gate gate;
        auto page = openWithHeldCatalog(gate);
        QVERIFY(page != nullptr);
        QTRY_COMPARE(m_fake->requestsFor(catalogPath(1)).size(), std::size_t{1});
        // A hide event marked spontaneous comes from the window system, as on minimising, whereas
        // page->hide() sends an unmarked one. The mark is how the page can tell being minimised
        // from being left.
        QHideEvent minimised;
        QSpontaneKeyEvent::setSpontaneous(&minimised);
        // As the window system sends it: sendEvent() would clear the spontaneous mark.
        QApplication::instance()->notify(page.get(), &minimised);
        // Checked while the gate is still closed, so the loading is the original request still
        // running and not one that has finished.
        QVERIFY(page->isLoadingPurchases());
        gate.open();
        QTRY_VERIFY(!page->isLoadingPurchases());
        QCOMPARE(page->purchases().at("1-us").size(), std::size_t{2});
    }

    // A request cut short by leaving the page is not "no purchases": coming back asks again.
    void aCancelledPurchaseRequestIsAskedAgainWhenThePageIsShownAgain()
    {
        Gate gate;
        auto page = openWithHeldCatalog(gate);
        QVERIFY(page != nullptr);
        QTRY_COMPARE(m_fake->requestsFor(catalogPath(1)).size(), std::size_t{1});
        // This hide is not spontaneous, so the page takes it as being left and cuts its request
        // short.
        page->hide();
        // The cut-short request comes back to the page, which then shows what it holds.
        QSignalSpy shown(page.get(), &ComparePage::shownChanged);
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY(!page->purchases().contains("1-us"));
        // Releases the store's handler that still waits on the first request. The second is not
        // held, as only the first one waits at the gate.
        gate.open();
        page->show();
        // Two in all: the request that was cut short and the new one.
        QTRY_COMPARE(m_fake->requestsFor(catalogPath(1)).size(), std::size_t{2});
        QTRY_VERIFY(!page->isLoadingPurchases());
        QCOMPARE(page->purchases().at("1-us").size(), std::size_t{2});
        const auto rows = CompareExporter::rows(m_state->compareSelection(), page->purchases(), QStringLiteral("…"));
        const auto purchasesRow = std::find_if(
            rows.begin(), rows.end(), [](const auto& row) { return row.label == QStringLiteral("Purchases"); });
        QVERIFY(purchasesRow != rows.end());
        QCOMPARE(purchasesRow->values, QStringList{QStringLiteral("Has subscription")});
    }

    void theRemoveButtonIsACircleInTheTertiaryLevel_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // A filled circle in the tertiary level with its cross cut out: no black (or white) disc.
    void theRemoveButtonIsACircleInTheTertiaryLevel()
    {
        QFETCH(bool, dark);
        // Set before the page is made, so its widgets take their colours from it. The light row
        // sets the current palette again and so takes the same path as the dark one.
        const ApplicationPaletteScope palette(dark ? darkDesktopPalette() : QApplication::palette());
        answerCatalog(1, 0);
        m_state->setCompareSelection({entry(1, "One")});
        auto page = openDestination(QSize(900, 600));
        QVERIFY(page != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        QTRY_VERIFY(page->table() != nullptr);
        auto* remove = page->table()->findChild<QToolButton*>(QStringLiteral("removeCompareEntry"));
        QVERIFY(remove != nullptr);
        QCOMPARE(remove->accessibleName(), QStringLiteral("Remove One from Compare"));

        // Drawn over the window's colour, as the page shows it.
        const QColor ground = remove->palette().color(QPalette::Window);
        // Filled with the window's colour first, because the button paints only its own shape and
        // what it leaves open has to show the ground, as on the page.
        QImage drawn(remove->size(), QImage::Format_RGB32);
        drawn.fill(ground);
        remove->render(&drawn);
        QColor farthest = ground;
        // The distance is the sum over the three channels: (255, 255, 255) and (250, 245, 240) are
        // 5 + 10 + 15 = 30 apart.
        const auto apart = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // Finds the pixel farthest from the ground. The smoothed edge of the circle mixes both
        // colours and lies nearer, so the solid fill wins.
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (apart(drawn.pixelColor(x, y), ground) > apart(farthest, ground)) {
                    farthest = drawn.pixelColor(x, y);
                }
            }
        }
        const QColor tertiary = Theme::composed(Theme::tertiary(remove->palette()), ground);
        // 24 over all three channels leaves room for rounding, about 8 for each, but not for a
        // black or white disc.
        QVERIFY2(apart(farthest, tertiary) <= 24,
                 qPrintable(QStringLiteral("the circle draws %1 on %2, tertiary is %3")
                                .arg(farthest.name(), ground.name(), tertiary.name())));
        // The cross at the middle stands 3:1 out of the circle.
        const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        QVERIFY2(Theme::contrast(middle, tertiary) >= Theme::kControlContrast,
                 qPrintable("the cross draws " + middle.name() + " on " + tertiary.name()));

        // The only entry goes with this click, so the stored selection has to end up empty.
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(m_state->compareSelection().empty());
    }

    void thePurchasesLineUpUnderTheirColumnsAndTheTableScrollsSidewaysOnlyWhenTooWide_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrollsSideways");
        // The same table must fit where there is room and scroll where there is not, so the rows
        // differ in both the number of apps and the width.
        QTest::newRow("two apps in a wide page") << 2 << 900 << false;
        QTest::newRow("four apps in a narrow page") << 4 << 700 << true;
    }

    void thePurchasesLineUpUnderTheirColumnsAndTheTableScrollsSidewaysOnlyWhenTooWide()
    {
        QFETCH(int, apps);
        QFETCH(int, width);
        QFETCH(bool, scrollsSideways);
        std::vector<CompareEntry> entries;
        for (int id = 1; id <= apps; ++id) {
            answerCatalog(id, 2);
            entries.push_back(entry(id, "App " + std::to_string(id)));
        }
        m_state->setCompareSelection(entries);
        auto page = openDestination(QSize(width, 600));
        QVERIFY(page != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        QTRY_VERIFY(page->purchases().size() == std::size_t(apps) && !page->isLoadingPurchases());

        CompareTable* table = page->table();
        QTRY_VERIFY(table != nullptr && table->isVisible());
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("compareGrid"));
        QVERIFY(scroll != nullptr);
        // Awaited, because the bar appears only after the layout has settled.
        QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), scrollsSideways);
        // The bar alone could be shown for another reason; this ties it to the table really being
        // wider than the view.
        QTRY_COMPARE(table->width() > scroll->viewport()->width(), scrollsSideways);

        auto* grid = qobject_cast<QGridLayout*>(table->layout());
        // findChildren() gives the blocks in the order they were added to the table, so index 0
        // belongs to the first app.
        const auto columns = table->findChildren<QWidget*>(QStringLiteral("comparePurchases"));
        QCOMPARE(columns.size(), apps);
        // Under their column, each block read from the column's leading edge, inside its inset; measured
        // once the layout has settled.
        const auto misplaced = [&]() -> QString {
            for (int column = 0; column < apps; ++column) {
                // Grid column 0 holds the row labels, hence the + 1. Only the left edge is used,
                // and that is the same in every grid row.
                const int left = grid->cellRect(2, column + 1).left();
                const double shown = columns[column]->x() + inkLeft(*columns[column]);
                // The block must start exactly at its column, and what it draws between 5 and 8
                // further in: for a column at 200, from 205 to 208.
                if (columns[column]->x() != left || shown < left + 5 || shown > left + 8) {
                    return QStringLiteral("column %1: the block at %2, its purchases start at %3, the column at %4")
                        .arg(column)
                        .arg(columns[column]->x())
                        .arg(shown)
                        .arg(left);
                }
            }
            return {};
        };
        QString fault;
        // QTRY evaluates the assignment anew on every attempt, so on failure the message describes
        // the last state measured.
        QTRY_VERIFY2((fault = misplaced()).isEmpty(), qPrintable(fault));
    }

    // Each header cell stacks the icon, the whole name, the price and the remove button without
    // overlap, for names of one line, of two and of many, in the page a window of 1100 px gives and in
    // the narrowest one; ctest runs this at scale 2 too.
    void theHeaderShowsEachNameBelowItsIcon_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("width");
        const QStringList ordinary{u"Notes"_s, u"Focus To-Do: Pomodoro Timer & Tasks"_s,
                                   u"Clear \u2013 Tasks, Reminders & To-Do Lists"_s};
        // This name holds markup, an entity, a change of writing direction, control characters and
        // a line break, and is long enough to wrap over many lines.
        const QString marked =
            u"Hname <b>BOLD</b> <a href=\"https://evil.example/\">LINK</a> "
            u"<img src=\"/tmp/korvane-walk.png\"> &amp; \u202EREV\u202C \x1B[31mESC\x7F BS\x08\nFORGED"_s;
        const QStringList long_{u"Notes"_s, marked, marked + u" "_s + marked};
        // The page beside the sidebar in a window of 1100 px and in the narrowest window, and alone.
        for (const int window : {1100, RootView::kMinimumWidth}) {
            const int width = window - SidebarList::kIdealWidth;
            QTest::addRow("names of one and two lines, window of %d px", window) << ordinary << width;
            QTest::addRow("names of many lines, window of %d px", window) << long_ << width;
        }
        QTest::newRow("names of many lines, page of 1100 px") << long_ << 1100;
    }

    void theHeaderShowsEachNameBelowItsIcon()
    {
        QFETCH(QStringList, names);
        QFETCH(int, width);
        std::vector<CompareEntry> entries;
        std::vector<std::string> shownNames;
        // The store answers each name with a seller and a genre as long, which wrap in the table's rows.
        m_fake->answerWith("/lookup", lookupAnswer([names](std::int64_t id) {
                               // Ids start at 1 and the list at 0. value() gives an empty text for
                               // an id beyond the list instead of stopping the test.
                               const std::string name = names.value(static_cast<int>(id) - 1).toStdString();
                               // Built with the JSON library, which escapes the quotes, the line
                               // break and the control characters in these names; pasted into a
                               // string they would break the answer.
                               return nlohmann::json{
                                   {"trackId", id},      {"trackName", name},         {"sellerName", name},
                                   {"artistName", name}, {"primaryGenreName", name},  {"kind", "software"},
                                   {"price", 0.99},      {"formattedPrice", "$0.99"}, {"currency", "USD"}}
                                   .dump();
                           }));
        std::int64_t id = 0;
        for (const QString& name : names) {
            answerCatalog(++id, 0);
            CompareEntry staged = entry(id, name.toStdString());
            // The staged record carries the same long texts as the answer, so the table is equally
            // hard to lay out before and after the refresh.
            staged.app.sellerName = staged.app.artistName = staged.app.primaryGenreName = name.toStdString();
            entries.push_back(staged);
            shownNames.push_back(name.toStdString());
        }
        m_state->setCompareSelection(entries);
        auto page = openDestination(QSize(width, 800));
        QVERIFY(page != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        QTRY_VERIFY(page->table() != nullptr && page->table()->isVisible() && !page->isLoadingPurchases());
        CompareTable* table = page->table();
        auto* grid = qobject_cast<QGridLayout*>(table->layout());
        QVERIFY(grid != nullptr);
        // Measured once the layout has settled: a name that wraps asks for another pass.
        QString fault;
        QTRY_VERIFY2((fault = headerFault(*grid, shownNames)).isEmpty(), qPrintable(fault));
    }

    /// Empty while each header cell stacks its parts without overlap and stays above the table.
    static QString headerFault(QGridLayout& grid, const std::vector<std::string>& names)
    {
        // Grid column 0 holds the row labels, so the apps are at 1 to names.size() and the name of
        // column 1 is names[0].
        for (int column = 1; column <= static_cast<int>(names.size()); ++column) {
            QWidget* cell =
                grid.itemAtPosition(0, column) != nullptr ? grid.itemAtPosition(0, column)->widget() : nullptr;
            const QString name = ShownText::lineFrom(names[static_cast<std::size_t>(column - 1)]);
            if (cell == nullptr) {
                return name + u": no header cell"_s;
            }
            QWidget* previous = nullptr;
            for (QObject* child : cell->children()) {
                auto* part = qobject_cast<QWidget*>(child);
                if (part == nullptr || part->isHidden()) {
                    continue;
                }
                // A wrapping label needs a height that depends on its width. With less than
                // heightForWidth() its last lines would be missing.
                if (auto* label = qobject_cast<QLabel*>(part);
                    label && label->wordWrap() && label->height() < label->heightForWidth(label->width())) {
                    return name + u": the text is cut"_s;
                }
                // The children come in the order they were added, which is taken as top to bottom.
                // QRect::bottom() is the last row inside, so + 1 gives the first free one: a part
                // at 10 with a height of 20 ends at 29, and the next may start at 30.
                if (previous != nullptr && part->y() < previous->geometry().bottom() + 1) {
                    return name + u": a part is drawn over the one above it"_s;
                }
                previous = part;
            }
            // Read in the table's coordinates, wherever the button stands.
            const auto inTable = [&grid](const QWidget& widget) {
                return QRect(widget.mapTo(grid.parentWidget(), QPoint()), widget.size());
            };
            for (const auto* price : cell->findChildren<QLabel*>()) {
                // Takes the remove buttons of the whole table and not just those of this cell, so
                // a button that reaches over from a neighbouring column is found too.
                for (const auto* remove : grid.parentWidget()->findChildren<QWidget*>(u"removeCompareEntry"_s)) {
                    if (remove->isVisible() && price->isVisible() && inTable(*remove).intersects(inTable(*price))) {
                        return name + u": a remove button is drawn over \"%1\""_s.arg(price->text());
                    }
                }
            }
            // The divider under the header row, as laid out (the grid's cell rectangles are those of its
            // last height-for-width question, not of its layout).
            const QWidget* divider =
                grid.itemAtPosition(2, 0) != nullptr ? grid.itemAtPosition(2, 0)->widget() : nullptr;
            // bottom() still belongs to the cell, so being equal to the divider's top already
            // means that they overlap.
            if (divider != nullptr && cell->geometry().bottom() >= divider->y()) {
                return name + u": the header runs into the table (%1 below %2)"_s.arg(cell->geometry().bottom())
                                  .arg(divider->y());
            }
            // Fails as well for a cell with no visible part. Positions inside the cell run from 0
            // to its height less 1, so a bottom equal to the height is one row too far.
            if (previous == nullptr || previous->geometry().bottom() >= cell->height()) {
                return name + u": the header cell cuts its last part"_s;
            }
        }
        return {};
    }

    void exportsPortraitOrLandscapePagesByAppCount_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<int>("purchases");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("minPages");
        QTest::addColumn<int>("maxPages");
        QTest::newRow("two short apps: one portrait page") << 2 << 0 << false << 1 << 1;
        // The upper bound of 20 is loose; what counts is the lower one, which shows that a long
        // list goes on to a second page. The paper stays upright for two apps and is turned for
        // four, however long the list.
        QTest::newRow("two apps with many purchases: portrait pages") << 2 << 60 << false << 2 << 20;
        QTest::newRow("four short apps: one landscape page") << 4 << 0 << true << 1 << 1;
        QTest::newRow("four apps with many purchases: landscape pages") << 4 << 60 << true << 2 << 20;
    }

    void exportsPortraitOrLandscapePagesByAppCount()
    {
        QFETCH(int, apps);
        QFETCH(int, purchases);
        QFETCH(bool, landscape);
        QFETCH(int, minPages);
        QFETCH(int, maxPages);
        std::vector<CompareEntry> entries;
        for (int id = 1; id <= apps; ++id) {
            answerCatalog(id, purchases);
            entries.push_back(entry(id, "App " + std::to_string(id)));
        }
        m_state->setCompareSelection(entries);
        auto page = openPage();
        QTRY_VERIFY(page->purchases().size() == static_cast<std::size_t>(apps) && !page->isLoadingPurchases());
        QVERIFY(page->exportButton().isEnabled());

        QTemporaryDir folder;
        const QString path = folder.filePath(CompareExporter::pdfFileName(m_state->compareSelection()));
        // Writes straight to the path without the dialog, so the checks below are about the
        // document alone.
        QVERIFY(page->writePDF(path));
        const PdfFacts pdf = readPdf(path);
        // A file that could not be opened reports 0 pages and fails here too, as every row asks
        // for at least 1.
        QVERIFY2(pdf.pages >= minPages && pdf.pages <= maxPages, qPrintable(QString::number(pdf.pages)));
        // Landscape is the same Letter paper with its sides swapped.
        QCOMPARE(pdf.mediaBox, landscape ? QSizeF(792, 612) : QSizeF(612, 792));
        if (purchases == 0) {
            QCOMPARE(pdf.pages, 1);
        }
    }

    void theExportIsWrittenUnderTheNameItsDialogShows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // An empty typed name keeps the proposed one. In that, the straight quotes have become
        // curly and the slash a dash, while the colon stays.
        QTest::newRow("proposed") << QString() << u"Quote \u201CSmart\u201D vs a-b: c \u2014 Korvane Comparison.pdf"_s;
        QTest::newRow("typed without extension") << u"mine"_s << u"mine.pdf"_s;
    }

    // Export PDF, saved with the name its dialog proposes or one typed over it: the PDF on disk has
    // the name the field showed.
    void theExportIsWrittenUnderTheNameItsDialogShows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        const std::vector<std::string> names = {R"(Quote "Smart")", "a/b: c"};
        m_fake->answerWith("/lookup", lookupAnswer([names](std::int64_t id) {
                               // Built with the JSON library because the first name contains
                               // quotes, which have to be escaped.
                               return nlohmann::json{{"trackId", id},
                                                     {"trackName", names.at(static_cast<std::size_t>(id - 1))},
                                                     {"kind", "software"},
                                                     {"price", 0}}
                                   .dump();
                           }));
        answerCatalog(1, 0);
        answerCatalog(2, 0);
        m_state->setCompareSelection({entry(1, names[0]), entry(2, names[1])});
        auto page = openPage();
        QTRY_VERIFY(page->purchases().size() == 2 && !page->isLoadingPurchases());
        QTemporaryDir folder;
        // Prepared before the click, since the click opens the dialog it is to answer.
        const auto save = saveInNextDialog(folder.path(), typed);
        page->exportButton().click();
        QTRY_COMPARE(fileNamesIn(folder.path()), QStringList{written});
        QFile file(folder.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The right name is not enough: a PDF starts with these four bytes, so an empty or foreign
        // file fails.
        QVERIFY(file.readAll().startsWith("%PDF"));
    }

    void theExportedPdfShowsTheWholeTable_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("purchases");
        QTest::addColumn<int>("minPages");
        QTest::newRow("two apps") << QStringList{u"Alpha"_s, u"Bravo"_s} << 2 << 1;
        QTest::newRow("three apps, landscape") << QStringList{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s} << 2 << 1;
        QTest::newRow("four apps, landscape")
            << QStringList{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s, u"Delta"_s} << 2 << 1;
        QTest::newRow("a name of three lines")
            << QStringList{u"Alpha"_s, u"Clear – Tasks, Reminders & To-Do Lists"_s, u"Charlie"_s} << 2 << 1;
        QTest::newRow("more rows than a page holds") << QStringList{u"Alpha"_s, u"Bravo"_s} << 40 << 2;
    }

    // Compare › Export PDF, read back as a reader sees it: every word is drawn inside the printable area
    // where the text says it is and over no other word; the title, each row label, each app's column and
    // the footer are there once, and the header ends above the first row.
    void theExportedPdfShowsTheWholeTable()
    {
        QFETCH(QStringList, names);
        QFETCH(int, purchases);
        QFETCH(int, minPages);
        // The refreshed records keep the names, priced as staged; the developers' names take two lines
        // in their row.
        m_fake->answerWith("/lookup", lookupAnswer([names](std::int64_t id) {
                               // Price and formatted price repeat the staged ones, so the count of
                               // "$0.99" further down does not depend on which record was printed.
                               return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":")" +
                                      names.value(id - 1).toStdString() + R"(","sellerName":"Maker )" +
                                      std::to_string(id) + " Software Studio Limited" +
                                      R"(","kind":"software","price":0.99,"formattedPrice":"$0.99","currency":"USD"})";
                           }));
        std::vector<CompareEntry> entries;
        for (qsizetype index = 0; index < names.size(); ++index) {
            const std::int64_t id = index + 1;
            answerCatalog(id, purchases);
            CompareEntry staged = entry(id, names[index].toStdString());
            staged.app.sellerName = "Maker " + std::to_string(id) + " Software Studio Limited";
            entries.push_back(staged);
        }
        m_state->setCompareSelection(entries);
        auto page = openDestination(QSize(1100, 800));
        QVERIFY(page);
        QTRY_COMPARE(QString::fromStdString(m_state->compareSelection().front().app.trackName), names.front());
        QTRY_VERIFY(page->purchases().size() == entries.size() && !page->isLoadingPurchases());
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Comparison.pdf"_s);
        // The kept copy is named after the data row, so the rows do not overwrite each other's
        // files.
        exportThroughTheDialog(*page, path, u"comparison-%1.pdf"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        // The helper's checks end only the helper; without this the test would go on to read a
        // file that may not exist.
        if (QTest::currentTestFailed()) {
            return;
        }

        const auto pages = readPdfPages(path);
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        QVERIFY(static_cast<int>(pages->size()) >= minPages);
        const QStringList faults = misdrawnWords(*pages, ComparePage::kMargin);
        // Names the first eight faults at most, because one shifted column can produce a great
        // many.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join(u"; "_s)));

        QCOMPARE(readingsOf(*pages, u"App Comparison"_s).size(), std::size_t{1});
        const auto footer = readingsOf(*pages, u"Exported from Korvane on"_s);
        QCOMPARE(footer.size(), std::size_t{1});
        // Pages are counted from 0, so the footer has to stand on the last one.
        QCOMPARE(footer.front().page, pages->size() - 1);
        // A word that starts within 24 of the left margin counts as standing in the label column.
        // This keeps apart the same word in the label column and in an app's cell.
        const double labelColumn = ComparePage::kMargin + 24;
        // The "In-App Purchases" heading below the rows may wrap, its second line reading "Purchases".
        const auto heading = readingsOf(*pages, u"In-App Purchases"_s);
        // On one line, the heading's last word stands too far right to count. Wrapped, that word
        // starts in the label column and reads just like the "Purchases" row label, so each
        // wrapped heading adds one to the number expected below.
        const auto wrappedHeadings = std::count_if(heading.begin(), heading.end(), [labelColumn](const auto& reading) {
            return reading.words.back().box.left() < labelColumn;
        });
        for (const auto& row : CompareExporter::rows(m_state->compareSelection(), page->purchases(), u"—"_s)) {
            const auto labels = readingsOf(*pages, row.label);
            const auto inLabelColumn = std::count_if(labels.begin(), labels.end(), [labelColumn](const auto& label) {
                return label.words.front().box.left() < labelColumn;
            });
            const auto expected = row.label == u"Purchases"_s ? 1 + wrappedHeadings : 1;
            QVERIFY2(inLabelColumn == expected, qPrintable(row.label + u" is not once in the label column"_s));
        }
        // The names head their columns, left to right, on the first page.
        double previous = labelColumn;
        for (const QString& name : names) {
            // Looks for the first word only, since a long name wraps: "Clear" stands for the name
            // that takes three lines. One reading on page 0 means the name is not repeated
            // elsewhere.
            const auto headers = readingsOf(*pages, name.section(u' ', 0, 0));
            QVERIFY2(headers.size() == 1 && headers.front().page == 0, qPrintable(name));
            QVERIFY2(headers.front().words.front().box.left() > previous, qPrintable(name + u" is out of place"_s));
            // The next name has to start right of where this one's first word ends, which checks
            // both the order of the columns and that the names keep apart.
            previous = headers.front().words.front().box.right();
        }
        // Each column's price once in its header, above the first row, and once on the Price row.
        const auto priceLabel = readingsOf(*pages, u"Price"_s);
        QCOMPARE(priceLabel.size(), std::size_t{1});
        const QRectF priceRow = priceLabel.front().words.front().box;
        int inHeader = 0;
        int onRow = 0;
        // Only the page with the Price label is searched, because positions on different pages
        // cannot be compared.
        for (const PdfWord& word : (*pages)[priceLabel.front().page].words) {
            if (word.text == u"$0.99"_s) {
                // The comparisons add 0 or 1. With the Price row from 200 to 212, a price from 150
                // to 162 counts as in the header, and one from 201 to 211 as on the row.
                inHeader += word.box.bottom() <= priceRow.top();
                onRow += word.box.top() < priceRow.bottom() && word.box.bottom() > priceRow.top();
            }
        }
        QCOMPARE(inHeader, static_cast<int>(names.size()));
        QCOMPARE(onRow, static_cast<int>(names.size()));
        // Each purchase once in each column, over all pages.
        for (int purchase = 0; purchase < purchases; ++purchase) {
            QCOMPARE(readingsOf(*pages, u"Purchase %1"_s.arg(purchase)).size(), static_cast<std::size_t>(names.size()));
        }
    }

    // An emoji in an app's name is drawn on the exported page in its own colours, as the window draws
    // it, right of the words before it.
    void theExportedPdfDrawsAnEmojiOfANameInColour()
    {
        // Static, so the lambda below can use it without capturing it. The name ends in a tick and
        // an emoji: the tick is found as text, the emoji by its colours.
        static const std::string kEmojiName = "Launch \u2713 \U0001F389";
        m_fake->answerWith("/lookup", lookupAnswer([](std::int64_t id) {
                               return R"({"trackId":)" + std::to_string(id) + R"(,"trackName":")" + kEmojiName +
                                      R"(","kind":"software","price":0})";
                           }));
        answerCatalog(1, 1);
        m_state->setCompareSelection({entry(1, kEmojiName)});
        auto page = openDestination(QSize(1100, 800));
        QVERIFY(page);
        QTRY_VERIFY(page->purchases().size() == 1 && !page->isLoadingPurchases());
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Comparison.pdf"_s);
        exportThroughTheDialog(*page, path, u"comparison-emoji.pdf"_s);
        if (QTest::currentTestFailed()) {
            return;
        }

        const auto pages = readPdfPages(path);
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        const auto name = readingsOf(*pages, u"Launch \u2713"_s);
        QCOMPARE(name.size(), std::size_t{1});
        const QRectF tick = name.front().words.back().box;
        // The area starts at the tick's right edge, half its height above it, and is 3 heights
        // wide and 2 high: a tick 20 high with its top at 100 gives 90 to 130 down and 60 across.
        const QRectF afterTick(tick.right(), tick.top() - tick.height() / 2, 3 * tick.height(), 2 * tick.height());
        const auto picture = colourPicture(path, 0);
        QVERIFY2(picture, "pdftoppm (poppler-utils) draws the page");
        // Black or grey text has no hue, so coloured pixels right of the tick come from the emoji.
        // An empty box or a one-coloured outline would leave next to none.
        const int hued = huedPixels(*picture, afterTick);
        QVERIFY2(hued >= 10, qPrintable(QString::number(hued)));

        // The window's flags draw as they drew before the process wrote any document.
        const int differing = differingPixels(m_flags, storefrontFlagsPicture(u"comparison flags after"_s));
        QVERIFY2(differing == 0, qPrintable(u"%1 pixels of the flags differ after the export"_s.arg(differing)));
    }

    void anExportThatCannotBeWrittenNamesTheFile()
    {
        m_state->setCompareSelection({entry(1, "One")});
        answerCatalog(1, 0);
        auto page = openPage();
        QTRY_VERIFY(!page->isLoadingPurchases() && !page->purchases().empty());
        // The folder does not exist, so the file cannot be created and the failure comes back at
        // once as false.
        QVERIFY(!page->writePDF(QStringLiteral("/nonexistent-folder/x/Out.pdf")));
        // writePDF() has already returned, so the alert stays open without blocking and can be
        // found by its name. It gives the file's name without the folder.
        auto* alert = page->findChild<QMessageBox*>(QStringLiteral("exportPdfAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->windowTitle(), QStringLiteral("Couldn't Export PDF"));
        QCOMPARE(alert->text(), QStringLiteral("Korvane couldn't write the PDF to \u201COut.pdf\u201D."));
    }

    void clearAllEmptiesTheStoredList()
    {
        m_state->setCompareSelection({entry(1, "One"), entry(2, "Two")});
        answerCatalog(1, 0);
        answerCatalog(2, 0);
        auto page = openPage();
        // Clicked without waiting for the purchases, so the list has to empty even if requests are
        // still under way.
        QTest::mouseClick(&page->clearButton(), Qt::LeftButton);
        QVERIFY(m_state->compareSelection().empty());
        QCOMPARE(page->unavailableView().title(), QStringLiteral("Nothing to Compare"));
        // The stored setting has no value at all afterwards, rather than an empty list.
        QVERIFY(!m_app->defaults->defaults().value("compareSelection"));
    }
};

KORVANE_QTEST_MAIN(ComparePageTest)
#include "ComparePageTest.moc"
