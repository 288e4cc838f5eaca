#include "app/ImageLoader.h"
#include "components/SaveFailureAlert.h"
#include "platform/AppPaths.h"
#include "services/ArtworkFetcher.h"
#include "services/CollectionActions.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/FileSizeLimit.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/SaveDialogs.h"
#include "support/SheetLook.h"
#include "views/collections/CollectionDetailView.h"
#include "views/collections/CollectionEntriesModel.h"
#include "views/collections/CollectionsPage.h"
#include "views/compare/ComparePage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/DetailToolbar.h"
#include "views/menus/LibraryCommands.h"
#include "views/reviews/AllReviewsPage.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/shell/Destinations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <optional>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// How long a write and its telling may take on a loaded machine. Waited once, not twice as QTRY
/// waits on a failure: a row that is never told fails in that time.
constexpr int kToldMilliseconds = 10000;

/// Where the kernel stops every export: a few bytes in, as on a disk with that little room left.
constexpr std::uint64_t kRoomLeft = 32;

const QByteArray kOldExport = "the export saved last week\n";

const std::string kExportReviewsPath = "/api/apps/v1/catalog/us/apps/7/reviews";

constexpr auto kExportedReviews = R"({"data":[{"id":"r1","attributes":{"date":"2024-03-05T14:22:10Z","rating":4,
 "title":"Useful","review":"Does what it says, and a good deal more than that.","userName":"someone",
 "isEdited":false}}]})";

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The alerts open on the screen.
QList<QMessageBox*> shownAlerts()
{
    QList<QMessageBox*> alerts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<QMessageBox*>(window); alert != nullptr && alert->isVisible()) {
            alerts << alert;
        }
    }
    return alerts;
}

/// How the user was told of a failed export.
struct Told
{
    int alerts = 0;
    /// The reason given: an alert's informative text, or the screenshot window's status.
    QString reason;
    /// The text that names the file.
    QString naming;
};

} // namespace

/// Every file a user exports, over a file saved before, on a disk that takes only a few bytes more:
/// the old file stays as it was, no part of the new one is left, and one alert tells the system's reason.
class FileExportsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_fake;
    std::unique_ptr<test::PageHarness> m_harness;
    std::unique_ptr<ImageLoader> m_screenshots;
    std::optional<test::FileSizeLimit> m_limit;
    std::unique_ptr<test::ModalDialogWatch> m_replace;
    Told m_told;

    /// Saves over `target` in the file dialog as a user does, answering Yes when it asks to replace the
    /// file; from that answer on the disk has kRoomLeft bytes of room, until the test frees it.
    void replaceIn(QFileDialog& dialog, const QString& target)
    {
        dialog.setDirectory(QFileInfo(target).absolutePath());
        auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
        QVERIFY(name != nullptr);
        name->setText(QFileInfo(target).fileName());
        m_replace = test::whenAModalDialogShows<QMessageBox>([this](QMessageBox& question) {
            m_limit.emplace(kRoomLeft);
            question.button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(name, Qt::Key_Return);
    }

    [[nodiscard]] std::unique_ptr<test::ModalDialogWatch> replaceInNextDialog(const QString& target)
    {
        return test::whenAModalDialogShows<QFileDialog>(
            [this, target](QFileDialog& dialog) { replaceIn(dialog, target); });
    }

    /// Share › `item` on an app's page, its save and print dialogs answered with `target`.
    void shareOver(const QString& item, const QString& target)
    {
        AppDetailPage page(test::appRecord(2, "Two", 1.99), std::string("us"), Platform::iphone, *m_harness->context);
        page.show();
        page.reportActions().setSaveDialog(
            [target](QWidget*, const QString&, AppReportExporter::Format) { return target; });
        page.reportActions().setPrintDialog([target](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        });
        QSignalSpy asked(&page.reportActions(), &DetailReportActions::partialReportPromptShown);
        m_limit.emplace(kRoomLeft);
        test::actionNamed(page.toolbar().shareMenu(), item)->trigger();
        // The page's catalog may have failed already: the report is exported all the same.
        exportAnyway(asked);
        m_limit.reset();
        QVERIFY2(QTest::qWaitFor([] { return !shownAlerts().isEmpty(); }, kToldMilliseconds), "no alert tells it");
        m_told = toldByAlerts();
    }

    /// Answers the question asked before a partial export, when it was asked, with the export.
    static void exportAnyway(const QSignalSpy& asked)
    {
        if (!asked.isEmpty()) {
            asked.front().front().value<QMessageBox*>()->findChild<QPushButton*>(u"exportPartial"_s)->click();
        }
    }

    void compareOver(const QString& target)
    {
        m_harness->state->setCompareSelection({CompareEntry{test::appRecord(1, "One", 0.99), Platform::iphone, "us"}});
        std::unique_ptr<Page> page(Destinations::standard().row(SidebarItem::compare).makePage(*m_harness->context));
        page->show();
        auto* compare = qobject_cast<ComparePage*>(page.get());
        if (compare == nullptr) {
            QFAIL("the page is not the one the sidebar makes");
        }
        QVERIFY2(QTest::qWaitFor([compare] { return compare->exportButton().isEnabled(); }, kToldMilliseconds),
                 "Export stays out of use");
        QSignalSpy asked(compare, &ComparePage::partialExportPromptShown);
        compare->exportButton().click();
        exportAnyway(asked);
        auto* dialog = compare->findChild<QFileDialog*>(u"exportPdfDialog"_s);
        if (dialog == nullptr) {
            QFAIL("the page is not the one the sidebar makes");
        }
        replaceIn(*dialog, target);
        m_limit.reset();
        m_told = toldByAlerts();
    }

    void collectionOver(const QString& target)
    {
        ModelContext& context = m_harness->store->mainContext();
        const AppCollection tools = *CollectionActions::create(context, "Tools");
        CollectionEntry entry(test::appRecord(7, "Seven", 0), Platform::mac, "us", "");
        entry.collection = tools.id;
        context.insert(entry);
        context.save();
        std::unique_ptr<Page> made(
            Destinations::standard().row(SidebarItem::collections).makePage(*m_harness->context));
        made->show();
        auto* page = qobject_cast<CollectionsPage*>(made.get());
        if (page == nullptr) {
            QFAIL("the page is not the one the sidebar makes");
        }
        QVERIFY2(QTest::qWaitFor([page] { return page->detail().model().rowCount() == 1; }, kToldMilliseconds),
                 "the collection lists no app");
        const auto save = replaceInNextDialog(target);
        test::actionNamed(page->detail().exportMenu(), u"JSON (.json)"_s)->trigger();
        toldOnceWritten();
    }

    void reviewsOver(const QString& target)
    {
        m_fake->answer(kExportReviewsPath, test::FakeReply::json(kExportedReviews));
        AllReviewsPage page(ReviewsRef{7, "Notes", "us", Platform::iphone}, *m_harness->context);
        page.show();
        QVERIFY2(QTest::qWaitFor([&page] { return page.exportButton().isEnabled(); }, kToldMilliseconds),
                 "Export stays out of use");
        const auto save = replaceInNextDialog(target);
        test::actionNamed(*page.exportButton().menu(), u"Markdown\u2026"_s)->trigger();
        toldOnceWritten();
    }

    void libraryOver(const QString& target)
    {
        QWidget window;
        window.show();
        SaveFailureAlert failures(m_harness->services->storeWorker());
        LibraryCommands commands(m_harness->services->storeWorker(), failures, window);
        QMenu file;
        commands.addItems(file);
        const auto save = replaceInNextDialog(target);
        test::actionNamed(file, u"Export Library\u2026"_s)->trigger();
        toldOnceWritten();
    }

    /// Saves the shown screenshot over `target`: the screenshot window tells the outcome itself.
    void screenshotOver(const QString& target)
    {
        test::FakeReply image = test::FakeReply::withStatus(200, std::string(4'000, 's'));
        image.contentType = "image/png";
        m_fake->answer("/shots/1/1352x2400bb.png", image);
        ScreenshotViewer* shown =
            ScreenshotWindows::open({0, {m_fake->url("/shots/1/392x696bb.png")}, "Acme"}, *m_screenshots);
        const auto save = replaceInNextDialog(target);
        QTest::mouseClick(shown->findChild<QWidget*>(u"saveScreenshot"_s), Qt::LeftButton);
        QVERIFY2(
            QTest::qWaitFor([this, shown] { return m_limit.has_value() && !shown->isSaving(); }, kToldMilliseconds),
            "the save is never over");
        m_limit.reset();
        m_told.alerts = static_cast<int>(shownAlerts().size());
        m_told.reason = shown->statusIsError() ? shown->statusMessage().value_or(QString()) : QString();
        shown->close();
    }

    /// What the alerts say once the disk was made full for a write and the write is over.
    void toldOnceWritten()
    {
        QVERIFY2(QTest::qWaitFor([this] { return m_limit.has_value() && !shownAlerts().isEmpty(); }, kToldMilliseconds),
                 m_limit ? "no alert tells it" : "the file dialog never asked to replace the file");
        m_limit.reset();
        m_told = toldByAlerts();
    }

    static Told toldByAlerts()
    {
        const QList<QMessageBox*> alerts = shownAlerts();
        Told told;
        told.alerts = static_cast<int>(alerts.size());
        if (!alerts.isEmpty()) {
            told.reason = alerts.constFirst()->informativeText();
            told.naming = alerts.constFirst()->text();
        }
        return told;
    }

private slots:

    // The prompt signals carry the question itself, which the spies keep.
    void initTestCase() { qRegisterMetaType<QMessageBox*>(); }

    void init()
    {
        m_told = {};
        m_fake = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAt(m_fake->baseUrl());
        m_harness = test::PageHarness::fresh("exports");
        ArtworkFetcher::Options options;
        options.allowLoopbackHttp = true;
        m_screenshots = std::make_unique<ImageLoader>(std::make_shared<ArtworkFetcher>(options));
    }

    void cleanup()
    {
        m_limit.reset();
        m_replace.reset();
        for (QMessageBox* alert : shownAlerts()) {
            delete alert;
        }
        QTRY_COMPARE(m_screenshots->inFlightCount(), std::size_t{0});
        m_screenshots.reset();
        m_harness.reset();
        m_fake.reset();
    }

    void anExportThatTheDiskRefusesPartWayLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("item");
        QTest::newRow("Share › Markdown") << u"Two.md"_s << u"Markdown (.md)"_s;
        QTest::newRow("Share › Web Page") << u"Two.html"_s << u"Web Page (.html)"_s;
        QTest::newRow("Share › JSON") << u"Two.json"_s << u"JSON (.json)"_s;
        QTest::newRow("Share › PDF") << u"Two.pdf"_s << u"PDF (.pdf)"_s;
        QTest::newRow("Share › Print… › Print to File") << u"Printed.pdf"_s << u"Print\u2026"_s;
        QTest::newRow("Compare › Export PDF") << u"Comparison.pdf"_s << QString();
        QTest::newRow("Collections › Export List › JSON") << u"Tools.json"_s << QString();
        QTest::newRow("All Reviews › Export › Markdown") << u"Reviews.md"_s << QString();
        QTest::newRow("File › Export Library…") << u"old.json"_s << QString();
        QTest::newRow("Screenshot › Save") << u"Screenshot.png"_s << QString();
    }

    void anExportThatTheDiskRefusesPartWayLeavesTheOldFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, item);
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        QTemporaryDir folder;
        const QString target = folder.filePath(fileName);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldExport) == kOldExport.size());
        old.close();

        if (!item.isEmpty()) {
            shareOver(item, target);
        } else if (row.startsWith(u"Compare"_s)) {
            compareOver(target);
        } else if (row.startsWith(u"Collections"_s)) {
            collectionOver(target);
        } else if (row.startsWith(u"All Reviews"_s)) {
            reviewsOver(target);
        } else if (row.startsWith(u"File"_s)) {
            libraryOver(target);
        } else {
            screenshotOver(target);
        }
        QVERIFY(!QTest::currentTestFailed());
        const Told& told = m_told;
        // The screenshot window tells it in its status line, as it tells every save.
        QCOMPARE(told.alerts, row.startsWith(u"Screenshot"_s) ? 0 : 1);
        QCOMPARE(told.reason, u"File too large"_s);
        QVERIFY2(told.alerts == 0 || told.naming.contains(fileName), qPrintable(told.naming));
        QCOMPARE(fileBytes(target), kOldExport);
        QCOMPARE(test::fileNamesIn(folder.path()), QStringList{fileName});
    }
};

KORVANE_QTEST_MAIN(FileExportsTest)
#include "FileExportsTest.moc"
