/*
 * Drives an app's detail page against a fake store and checks the report it writes when the
 * catalog has answered, has failed or is still being asked. Each test sets the catalog's reply,
 * shows the page, waits for the page's state to reach the wanted point, then triggers a share menu
 * entry with the save and print dialogs replaced by functions that send the output to a temporary
 * folder. The question about missing parts is caught by a signal spy and answered by clicking its
 * buttons. The file is then read back, JSON by its keys and the other formats as plain text. The
 * fake store is shared by all rows, while the harness is made anew for each.
 */
#include "components/StoreFailureNote.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/Gate.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/PdfPages.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"
#include "support/StoreFailures.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/DetailToolbar.h"

#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Must agree with the page under test: "us" is the storefront passed to it and 101 is the trackId
// of reportedApp(). If they drift apart, the replies set here no longer meet the page's request.
const char* const kReportedAppCatalog = "/api/apps/v1/catalog/us/apps/101";
/// Long enough for three attempts with their capped pauses on a loaded machine.
constexpr int kCatalogWait = 15000;

/// What the user does with the question asked before a report that lacks parts is written.
enum class Answer
{
    /// Nothing failed: no question is asked.
    none,
    // Clicks the button with the object name "exportPartial"; the report is then expected on disk.
    exportAnyway,
    // Leaves neither a file nor an opened print dialog behind.
    cancel,
};

// Carries no rating, rating count or release date, so a rating found in a report of this app comes
// from the catalog's reply. The second test adds such values itself.
ITunesApp reportedApp()
{
    ITunesApp app;
    app.trackId = 101;
    app.trackName = "Foo Writer";
    app.kind = "mac-software";
    app.artistId = 9;
    app.artistName = "Foo Labs";
    app.price = 0;
    app.description = "Foo Writer is a calm place to write.";
    return app;
}

// A file that cannot be opened gives the same empty result as an empty file, so the tests check
// that the file exists before they read it.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The file as a reader reads it, on one line: a Markdown file without its marks, a web page's words
/// without its markup, the words of a PDF's pages as a PDF reader extracts them.
QString readerText(const QString& path)
{
    QString text;
    if (path.endsWith(u".pdf"_s)) {
        const auto pages = test::readPdfPages(path);
        // The returned sentence holds none of the expected words, so the caller's first search
        // fails and prints it as the reason.
        if (!pages) {
            return u"(pdftotext and pdftoppm could not read the PDF)"_s;
        }
        for (const test::PdfPage& page : *pages) {
            for (const test::PdfWord& word : page.words) {
                text += word.text + u' ';
            }
        }
    } else {
        text = QString::fromUtf8(fileBytes(path));
    }
    if (path.endsWith(u".html"_s)) {
        // The style sheet goes first, together with its content: the tag pattern below would take
        // away the two tags and leave the CSS between them as text. The option lets the dot match
        // across line breaks.
        text.remove(QRegularExpression(u"<style>.*</style>"_s, QRegularExpression::DotMatchesEverythingOption));
        // A space takes the tag's place so that neighbouring cells stay apart:
        // "<td>Rating</td><td>4.6</td>" becomes "Rating" and "4.6", not "Rating4.6".
        text.replace(QRegularExpression(u"<[^>]*>"_s), u" "_s);
        // Entities are decoded after the tags are gone, or a decoded "<" could be taken for
        // markup. The ampersand comes last, so that "&amp;lt;" ends as "&lt;" and is not decoded
        // twice.
        text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    }
    if (path.endsWith(u".md"_s)) {
        text.remove(u'*').remove(u'#');
    }
    // Line breaks and runs of spaces become one space, so a heading and the sentence under it can
    // be searched for as one string, such as "Reviews Not loaded yet."
    return text.simplified();
}

/// Each entry of the share menu that writes the report, and the file the test has it written to.
std::vector<std::pair<QString, QString>> reportEntries()
{
    // The first text is looked up in the share menu, so it must equal the entry's label. The
    // file's ending decides how the result is read back, which is why the printed report is named
    // as a PDF.
    return {{u"Markdown (.md)"_s, u"report.md"_s},
            {u"Web Page (.html)"_s, u"report.html"_s},
            {u"JSON (.json)"_s, u"report.json"_s},
            {u"PDF (.pdf)"_s, u"report.pdf"_s},
            {u"Print\u2026"_s, u"printed.pdf"_s}};
}

} // namespace

/// An app's report written after the catalog answered or failed, in every format the share menu offers:
/// read back as a reader reads it, the file says which parts could not be loaded and why, and never
/// writes such a part as its empty answer; the user is asked first, and Cancel writes nothing.
class PartialReportsTest : public QObject
{
    Q_OBJECT

    test::LocaleGuard m_locale{"en_US.UTF-8", "UTC"};
    // Declared before the harness, so it is destroyed after it and outlives whatever the harness
    // holds.
    test::FakeStore m_fake;
    std::unique_ptr<test::PageHarness> m_harness;

private slots:

    void initTestCase()
    {
        // The prompt signals carry the question itself, which the spies keep.
        qRegisterMetaType<QMessageBox*>();
        // Done once, before init() makes the first harness.
        test::PageHarness::useStoreAt(m_fake.baseUrl());
    }

    void init()
    {
        m_fake.clearRequests();
        m_harness = test::PageHarness::fresh("partial-reports");
    }

    // Runs after the test function has returned, so the page, a local there that uses the
    // harness's context, is already gone.
    void cleanup() { m_harness.reset(); }

    void aReportSaysWhichPartsCouldNotBeLoaded_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fileName");
        // The enum travels as an int and is cast back in the test.
        QTest::addColumn<int>("answer");
        const std::pair<Answer, const char*> answers[] = {{Answer::none, "answered"},
                                                          {Answer::exportAnyway, "catalog failing, exported"},
                                                          {Answer::cancel, "catalog failing, cancelled"}};
        // Five entries with three answers each give fifteen rows.
        for (const auto& [entry, fileName] : reportEntries()) {
            for (const auto& [answer, name] : answers) {
                const QString row = entry + u" × "_s + QString::fromUtf8(name);
                QTest::newRow(row.toUtf8().constData()) << entry << fileName << static_cast<int>(answer);
            }
        }
    }

    void aReportSaysWhichPartsCouldNotBeLoaded()
    {
        QFETCH(QString, entry);
        QFETCH(QString, fileName);
        QFETCH(int, answer);
        const auto chosen = static_cast<Answer>(answer);
        const bool failing = chosen != Answer::none;
        const test::ShortStoreWaits shortWaits;
        // Set before the page exists, so that its first request already meets this reply.
        m_fake.answer(kReportedAppCatalog,
                      failing ? test::failingReply(test::StoreFailure::serverError)
                              : test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));

        AppDetailPage page(reportedApp(), std::string("us"), Platform::mac, *m_harness->context);
        page.resize(1000, 1400);
        page.show();
        const AppDetailState& state = page.state();
        QTRY_VERIFY_WITH_TIMEOUT(failing ? state.failure(DetailTask::enrichment).has_value()
                                         : state.enrichment().rating.has_value(),
                                 kCatalogWait);

        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        // Counts how often the print dialog is reached, to show that Cancel stops before it and
        // not merely before the file.
        int printDialogs = 0;
        page.reportActions().setSaveDialog(
            [&path](QWidget*, const QString&, AppReportExporter::Format) { return path; });
        // Printing into a PDF file lets the printed report be read back like an exported one;
        // returning true stands for the user accepting the dialog.
        page.reportActions().setPrintDialog([&path, &printDialogs](QPrinter& printer, QWidget*) {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        // The spy must be connected before the trigger. The count is read right afterwards without
        // waiting, so the question has to appear during the trigger, and the trigger has to return
        // while the box is still open.
        QSignalSpy asked(&page.reportActions(), &DetailReportActions::partialReportPromptShown);
        test::actionNamed(page.toolbar().shareMenu(), entry)->trigger();

        const bool printing = entry.startsWith(u"Print"_s);
        if (failing) {
            QCOMPARE(asked.count(), 1);
            auto* prompt = asked.front().front().value<QMessageBox*>();
            const QString question = printing ? u"Print a Partial Report?"_s : u"Export a Partial Report?"_s;
            QCOMPARE(prompt->windowTitle(), question);
            QCOMPARE(prompt->text(), question);
            // The box may write "In-App" with a non-breaking hyphen (U+2011); it is turned into a
            // plain one to compare with the text below.
            const QString told = prompt->informativeText().replace(QChar(0x2011), u'-');
            // One failed catalog request takes four parts with it, and they are named in this
            // fixed order along with the status 503.
            QVERIFY2(told.contains(u"couldn't be loaded: Ratings, In-App Purchases, Version History, "
                                   u"Reviews."_s) &&
                         told.contains(u"503"_s),
                     qPrintable(told));
            QVERIFY2(!QFile::exists(path), "the file is written before the user answered");
            if (chosen == Answer::cancel) {
                prompt->button(QMessageBox::Cancel)->click();
                QVERIFY2(!QFile::exists(path), "Cancel wrote the report");
                QCOMPARE(printDialogs, 0);
                return;
            }
            // Found by object name because its label differs between printing and exporting.
            auto* exportAnyway = prompt->findChild<QPushButton*>(u"exportPartial"_s);
            QCOMPARE(exportAnyway->text(), printing ? u"Print Report"_s : u"Export Report"_s);
            exportAnyway->click();
        } else {
            QCOMPARE(asked.count(), 0);
        }
        QVERIFY2(QFile::exists(path), "no report was written");
        // Comes before the content checks, since a failing check leaves the function at once.
        test::keepDocument(fileBytes(path), QString::fromUtf8(QTest::currentDataTag()) + u' ' + fileName);

        if (fileName.endsWith(u".json"_s)) {
            const auto report = nlohmann::json::parse(fileBytes(path).toStdString());
            if (!failing) {
                // A complete report has no such key at all, not an empty list.
                QVERIFY(!report.contains("failures"));
                QCOMPARE(report.at("rating").get<double>(), 4.6);
                QVERIFY(!report.at("inAppPurchases").empty());
                return;
            }
            std::vector<std::string> parts;
            for (const auto& failure : report.at("failures")) {
                parts.push_back(failure.at("part").get<std::string>());
                QVERIFY2(failure.at("message").get<std::string>().find("503") != std::string::npos,
                         failure.dump().c_str());
            }
            // The order counts, and the keys differ from the labels shown to the user: "Ratings"
            // in the question is "rating" here.
            QCOMPARE(parts, (std::vector<std::string>{"rating", "inAppPurchases", "versionHistory", "reviews"}));
            // What failed is unknown, not none.
            for (const char* key : {"rating", "inAppPurchases", "versionHistory", "reviews"}) {
                QVERIFY2(!report.contains(key), key);
            }
            return;
        }

        const QString text = readerText(path);
        if (!failing) {
            for (const QString& answered : {u"4.6 out of 5"_s, u"Pro Upgrade"_s, u"Version History"_s, u"Great"_s}) {
                QVERIFY2(text.contains(answered), qPrintable(answered + u" is not in: "_s + text));
            }
            QVERIFY2(!text.contains(u"Could not be loaded"_s), qPrintable(text));
            return;
        }
        // Each part says it with the failure's own words, as the page tells them.
        const QString reason = state.failure(DetailTask::enrichment).value_or(QString());
        // Guards the strings built below: with an empty reason they would end after "Could not be
        // loaded." and no longer prove that the cause is given.
        QVERIFY2(reason.contains(u"503"_s), qPrintable(reason));
        const QStringList told = {u"Could not be loaded: Ratings, In-App Purchases, Version History, Reviews."_s,
                                  u"In-App Purchases Could not be loaded. "_s + reason,
                                  u"Version History Could not be loaded. "_s + reason,
                                  u"Reviews Could not be loaded. "_s + reason};
        for (const QString& expected : told) {
            QVERIFY2(text.contains(expected), qPrintable(u"\u201C"_s + expected + u"\u201D is not in: "_s + text));
        }
        // The colon is optional because the formats set label and value apart differently.
        QVERIFY2(text.contains(QRegularExpression(u"Rating:? Could not be loaded\\."_s)), qPrintable(text));
        QVERIFY2(!text.contains(u"No ratings"_s), qPrintable(text));
    }

    void aReportMadeBeforeTheCatalogAnsweredSaysWhatIsNotLoadedYet_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("retrying");
        // Five entries in two situations each give ten rows.
        for (const auto& [entry, fileName] : reportEntries()) {
            for (const bool retrying : {false, true}) {
                const QString row =
                    entry + (retrying ? u" × Try Again's request under way"_s : u" × the first request under way"_s);
                QTest::newRow(row.toUtf8().constData()) << entry << fileName << retrying;
            }
        }
    }

    // The parts the catalog fills are not loaded while it is asked: the user is asked as for parts that
    // failed, and the file says "Not loaded yet" where they, and the figures made from them, would stand.
    void aReportMadeBeforeTheCatalogAnsweredSaysWhatIsNotLoadedYet()
    {
        QFETCH(QString, entry);
        QFETCH(QString, fileName);
        QFETCH(bool, retrying);
        // The lookup's placeholders of a Mac app, and a release a month ago that alone would count one update.
        ITunesApp app = reportedApp();
        app.averageUserRating = 0.0;
        // A count of zero could pass for the real answer "No ratings"; the last checks make sure
        // it does not.
        app.userRatingCount = 0;
        // Thirty days of 86400 seconds, 2,592,000 in all.
        app.currentVersionReleaseDate = Date::now().addingSeconds(-30 * 86400.0);
        // Shared with the handler, which the fake store may keep after this function has returned.
        // The same holds for the flag below, which is atomic because the test changes it while the
        // handler may read it.
        auto held = std::make_shared<test::Gate>(test::Gate::workerCap);
        auto failing = std::make_shared<std::atomic<bool>>(retrying);
        // With the flag set each request fails at once; with it clear the request waits at the
        // gate, which keeps the page in its loading state.
        m_fake.answerWith(kReportedAppCatalog, [held, failing](const test::RecordedRequest&) {
            if (*failing) {
                return test::failingReply(test::StoreFailure::serverError);
            }
            held->wait();
            return test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json"));
        });

        AppDetailPage page(app, std::string("us"), Platform::mac, *m_harness->context);
        page.resize(1000, 1400);
        page.show();
        const AppDetailState& state = page.state();
        if (retrying) {
            {
                // The inner block ends the shortened waits once the failure has arrived, before
                // Try Again is pressed.
                const test::ShortStoreWaits shortWaits;
                QTRY_VERIFY_WITH_TIMEOUT(state.failure(DetailTask::enrichment).has_value(), kCatalogWait);
            }
            *failing = false;
            QPushButton* tryAgain = nullptr;
            // The page can hold several notes; the visible one that mentions 503 belongs to the
            // catalog.
            for (StoreFailureNote* note : page.findChildren<StoreFailureNote*>()) {
                if (note->isVisibleTo(&page) && note->text().contains(u"503"_s)) {
                    tryAgain = &note->retryButton();
                }
            }
            QVERIFY2(tryAgain != nullptr, "no Try Again is offered for the catalog");
            // Forgets the failed attempts, which would otherwise satisfy the wait for a request
            // below before the new one arrives. The flag is already clear by now, so the retry is
            // held and not refused.
            m_fake.clearRequests();
            tryAgain->click();
        }
        QTRY_VERIFY(!m_fake.requestsFor(kReportedAppCatalog).empty());
        // The other tasks must be done, or their parts could join the question's list and break
        // the exact text expected below.
        QTRY_VERIFY(!state.isLoading(DetailTask::history) && !state.isLoading(DetailTask::lookup));
        QVERIFY(state.isLoading(DetailTask::enrichment));

        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        page.reportActions().setSaveDialog(
            [&path](QWidget*, const QString&, AppReportExporter::Format) { return path; });
        page.reportActions().setPrintDialog([&path](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        QSignalSpy asked(&page.reportActions(), &DetailReportActions::partialReportPromptShown);
        test::actionNamed(page.toolbar().shareMenu(), entry)->trigger();
        QCOMPARE(asked.count(), 1);
        auto* prompt = asked.front().front().value<QMessageBox*>();
        const QString asking = prompt->informativeText().replace(QChar(0x2011), u'-');
        QVERIFY2(asking.contains(u"still loading: Ratings, In-App Purchases, Version History, Reviews."_s),
                 qPrintable(asking));
        QVERIFY2(!QFile::exists(path), "the file is written before the user answered");
        prompt->findChild<QPushButton*>(u"exportPartial"_s)->click();
        // Opened after the click, so the late answer cannot reach the report, and before the page
        // goes away, so the held request can finish.
        held->open();
        QVERIFY2(QFile::exists(path), "no report was written");

        if (fileName.endsWith(u".json"_s)) {
            const auto report = nlohmann::json::parse(fileBytes(path).toStdString());
            std::vector<std::string> parts;
            for (const auto& failure : report.at("failures")) {
                parts.push_back(failure.at("part").get<std::string>());
                // Parts still loading share the "failures" list with failed ones and differ by
                // this message.
                QCOMPARE(failure.at("message").get<std::string>(), std::string("Not loaded yet."));
            }
            QCOMPARE(parts, (std::vector<std::string>{"rating", "inAppPurchases", "versionHistory", "reviews"}));
            // Two keys more than in the failure test: the app's zero count and its recent release
            // could each yield a figure without the catalog, and neither may be written.
            for (const char* key :
                 {"rating", "ratingCount", "inAppPurchases", "versionHistory", "reviews", "maintenance"}) {
                QVERIFY2(!report.contains(key), key);
            }
            return;
        }
        const QString text = readerText(path);
        const QStringList told = {u"Not loaded yet: Ratings, In-App Purchases, Version History, Reviews."_s,
                                  u"In-App Purchases Not loaded yet."_s, u"Version History Not loaded yet."_s,
                                  u"Reviews Not loaded yet."_s};
        for (const QString& expected : told) {
            QVERIFY2(text.contains(expected), qPrintable(u"\u201C"_s + expected + u"\u201D is not in: "_s + text));
        }
        for (const char* figure : {"Rating", "Maintenance"}) {
            const QRegularExpression marked(QString::fromLatin1(figure) + u":? Not loaded yet\\."_s);
            QVERIFY2(text.contains(marked), qPrintable(QString::fromLatin1(figure) + u" is not marked: "_s + text));
        }
        // Each text would betray a wrong source: the zero count, the month-old release, or, in the
        // Try Again rows, the failure that the new request has replaced.
        for (const QString& answer : {u"No ratings"_s, u"update in the last year"_s, u"Could not be loaded"_s}) {
            QVERIFY2(!text.contains(answer), qPrintable(answer + u" is in: "_s + text));
        }
    }
};

// The moc file is included after it because the Q_OBJECT class is defined in a source file, not in
// a header.
KORVANE_QTEST_MAIN(PartialReportsTest)
#include "PartialReportsTest.moc"
