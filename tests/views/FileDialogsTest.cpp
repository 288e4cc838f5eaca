/*
 * Drives real file dialogs through the menus and buttons that open them, then reads back the
 * starting folder, the proposed file name, the list's cells and the keyboard marks. A fresh page
 * harness stands behind each test, while the folder last used passes between dialogs through
 * FileDialogFolder, so the order in which a test opens and accepts dialogs decides what the next
 * one shows. Dialogs appear and files are written while the event loop runs, so most steps wait
 * for a state before they read it. Printing is checked without a dialog: a callback takes its
 * place and records the file name.
 */
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "app/Services.h"
#include "components/AppStyle.h"
#include "components/FileDialogFolder.h"
#include "components/SaveFailureAlert.h"
#include "services/ArtworkFetcher.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/SheetLook.h"
#include "support/TabWalk.h"
#include "views/compare/CompareExporter.h"
#include "views/compare/ComparePage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/DetailReportActions.h"
#include "views/menus/LibraryCommands.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/shell/Destinations.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>

using namespace korvane;

namespace {

// Compares the whole label, so the text passed must carry the same single ellipsis character as
// the menu. A label that matches nothing gives null.
QAction* menuItem(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Resolves symbolic links, so a temporary folder reached through a link still compares equal to
// the path the test holds.
QString folderOf(const QFileDialog& dialog)
{
    return QFileInfo(dialog.directory().absolutePath()).canonicalFilePath();
}

// A folder that does not exist gives an empty string, so two missing folders would compare equal.
// Create a folder before comparing it.
QString canonical(const QString& folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

// The file Share › Print… proposes to print to, read from the print dialog it would open.
QString printFileProposedBy(AppDetailPage& page)
{
    QString proposed;
    // The callback stands in for the dialog and returns false, as a cancelled dialog would, after
    // noting the name already set on the printer. It writes to a local of this function, so it
    // serves the one trigger below.
    page.reportActions().setPrintDialog([&proposed](QPrinter& printer, QWidget*) {
        proposed = printer.outputFileName();
        return false;
    });
    QMenu share;
    page.reportActions().addMenuItems(share);
    // The result is read straight after this call, so the callback has to run inside trigger();
    // otherwise the name comes back empty.
    share.findChild<QAction*>(QStringLiteral("printReport"))->trigger();
    return proposed;
}

// The text of a cell in the row of the file named `name` in a file dialog's list.
QString listedCell(const QTreeView& list, const QString& name, int column)
{
    const QAbstractItemModel& files = *list.model();
    // The file model is a tree, so rows are counted under the list's root index, the folder shown,
    // and not at the top of the model. Column 0 holds the name to match.
    for (int row = 0; row < files.rowCount(list.rootIndex()); ++row) {
        if (files.index(row, 0, list.rootIndex()).data().toString() == name) {
            return files.index(row, column, list.rootIndex()).data().toString();
        }
    }
    // Empty also means the folder is not read yet, which lets callers poll this function until the
    // file turns up.
    return QString();
}

} // namespace

/// Where the dialogs of exports, imports and printing to a file start.
class FileDialogsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PageHarness> m_harness;

private slots:

    // The prompt signal carries the question itself, which the spies keep.
    void initTestCase() { qRegisterMetaType<QMessageBox*>(); }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the harness of another.
    void init() { m_harness = test::PageHarness::fresh("dialogs"); }

    void cleanup() { m_harness.reset(); }

    // The first dialog opens in Documents, not in the folder the program was started from; every
    // later one in the folder a file was last chosen in.
    void dialogsStartInDocumentsThenInTheFolderLastUsed()
    {
        const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));
        QCOMPARE(canonical(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), canonical(documents));
        // Were the two folders the same, a dialog that opened in the working directory would pass
        // the check below too.
        QVERIFY(canonical(QDir::currentPath()) != canonical(documents));

        QWidget window;
        window.show();
        SaveFailureAlert failures(m_harness->services->storeWorker());
        // Declared after the window and the alert it is given, so it is destroyed before them.
        LibraryCommands commands(m_harness->services->storeWorker(), failures, window);
        QMenu file;
        commands.addItems(file);
        menuItem(file, QStringLiteral("Export as CSV…"))->trigger();
        QTRY_VERIFY(commands.fileDialog() != nullptr);
        QCOMPARE(folderOf(*commands.fileDialog()), canonical(documents));
        // value(0) gives an empty string when nothing is selected, so a missing proposal fails the
        // comparison instead of reading past the list.
        QCOMPARE(QFileInfo(commands.fileDialog()->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Korvane Library.csv"));

        QTemporaryDir chosen;
        const QString exported = QDir(chosen.path()).filePath(QStringLiteral("library.csv"));
        // Typed into the name field, which has the focus (the dialog leaves a focused field as typed).
        auto* name = commands.fileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        // The full path is typed, so the file lands in the new folder although the dialog still
        // shows Documents.
        name->setText(exported);
        // QFileDialog declares accept() protected, while QDialog has it public; the cast reaches
        // the same virtual method.
        static_cast<QDialog*>(commands.fileDialog())->accept();
        QTRY_VERIFY(QFileInfo::exists(exported));
        // Without this wait, the check for the import dialog could be met by the export dialog
        // still closing.
        QTRY_VERIFY(commands.fileDialog() == nullptr);

        // Import Library.
        menuItem(file, QStringLiteral("Import Library…"))->trigger();
        QTRY_VERIFY(commands.fileDialog() != nullptr);
        QCOMPARE(folderOf(*commands.fileDialog()), canonical(chosen.path()));
        // Cancelling chooses no file, so the steps below still expect the folder of the export.
        commands.fileDialog()->reject();

        // The comparison's Export PDF.
        m_harness->state->setCompareSelection({CompareEntry{test::appRecord(1, "One", 0.99), Platform::iphone, "us"}});
        std::unique_ptr<Page> made(Destinations::standard().row(SidebarItem::compare).makePage(*m_harness->context));
        auto* compare = qobject_cast<ComparePage*>(made.get());
        QVERIFY(compare != nullptr);
        compare->show();
        QTRY_VERIFY(compare->exportButton().isEnabled());
        // Set up before the click, since the prompt can be shown while the click is still being
        // handled and a later spy would miss it.
        QSignalSpy asked(compare, &ComparePage::partialExportPromptShown);
        compare->exportButton().click();
        // Nothing is answered here: the page asks before exporting without it, and exports.
        if (!asked.isEmpty()) {
            asked.front()
                .front()
                .value<QMessageBox*>()
                ->findChild<QPushButton*>(QStringLiteral("exportPartial"))
                ->click();
        }
        // Looked up without waiting: the dialog must exist by the time the click, or the answer to
        // the prompt, returns.
        auto* pdf = compare->findChild<QFileDialog*>(QStringLiteral("exportPdfDialog"));
        QVERIFY(pdf != nullptr);
        QCOMPARE(folderOf(*pdf), canonical(chosen.path()));
        QCOMPARE(QFileInfo(pdf->selectedFiles().value(0)).fileName(),
                 CompareExporter::pdfFileName(m_harness->state->compareSelection()));
        pdf->reject();

        // Printing to a file proposes the report in that folder.
        AppDetailPage page(test::appRecord(2, "Two", 1.99), std::string("us"), Platform::iphone, *m_harness->context);
        const QString proposed = printFileProposedBy(page);
        QCOMPARE(canonical(QFileInfo(proposed).absolutePath()), canonical(chosen.path()));
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Two.pdf"));
    }

    // The print dialog's browse button opens a save dialog with the file proposed: a name it keeps whole,
    // that reads as no option and hides no file.
    void printingToAFileProposesANameASaveDialogKeeps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        // The leading colon goes and the one after the quotes stays, straight quotes turn curly,
        // and the slash is dropped so that x/y becomes xy.
        QTest::newRow("marks a dialog reads")
            << QStringLiteral(R"(:Two "Pro": x/y)") << QStringLiteral("Two \u201CPro\u201D: xy.pdf");
        QTest::newRow("a hidden file's dot") << QStringLiteral(".Two") << QStringLiteral("Two.pdf");
        // Dots and dashes are mixed here, so stripping one leading dot, or just one of the two
        // marks, would not reach "Two.pdf".
        QTest::newRow("dots and dashes before it") << QStringLiteral("-..-Two") << QStringLiteral("Two.pdf");
    }

    void printingToAFileProposesANameASaveDialogKeeps()
    {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        AppDetailPage page(test::appRecord(2, name.toStdString(), 1.99), std::string("us"), Platform::iphone,
                           *m_harness->context);
        QCOMPARE(QFileInfo(printFileProposedBy(page)).fileName(), proposed);
    }

    // Qt writes a file list's sizes and dates in the system's language and digits ("٢٠٢٦/٣/٥ ٢:٠٧ م"
    // under ar_EG); Korvane's dialogs write them in English with the user's formats.
    void fileListsShowSizesAndDatesAsKorvaneWritesThem_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("date");
        const QString import = QStringLiteral("Import Library");
        const QString screenshot = QStringLiteral("Save Screenshot");
        // The language is Arabic and no separate formats are set, yet the digits are Latin and the
        // month English. A narrow no-break space, U+202F, stands before PM.
        QTest::newRow("Import Library, ar_EG")
            << import << "ar_EG.UTF-8" << QString() << "1.5 MB" << QStringLiteral("Mar 5, 2026, 2:07\u202FPM");
        QTest::newRow("Import Library, de_DE") << import << "de_DE.UTF-8" << QString() << "1,5 MB"
                                               << "5 Mar 2026, 14:07";
        // Language and formats differ here: the decimal comma and the 24-hour clock must follow
        // the German formats, not the English language.
        QTest::newRow("Import Library, English with German formats") << import << "en_US.UTF-8"
                                                                     << "de_DE.UTF-8"
                                                                     << "1,5 MB"
                                                                     << "5 Mar 2026, 14:07";
        QTest::newRow("Save Screenshot, ar_EG")
            << screenshot << "ar_EG.UTF-8" << QString() << "1.5 MB" << QStringLiteral("Mar 5, 2026, 2:07\u202FPM");
    }

    void fileListsShowSizesAndDatesAsKorvaneWritesThem()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, lang);
        QFETCH(QString, formats);
        QFETCH(QString, size);
        QFETCH(QString, date);
        // Set before any dialog is built, and held in a local so that the region lasts for the
        // whole row.
        const test::LocaleGuard region(test::RegionSettings{lang.toStdString(), formats.toStdString()});
        QTemporaryDir folder;
        QFile library(QDir(folder.path()).filePath(QStringLiteral("library.json")));
        QVERIFY(library.open(QIODevice::WriteOnly));
        // Sets the length without writing content. 1,500,000 bytes read as 1.5 MB in decimal
        // units; counted in 1,048,576s they would come to about 1.4.
        QVERIFY(library.resize(1'500'000));
        // Needs the file still open, and comes after the resize, which would set a new
        // modification time. The expected texts carry the same hour, 14:07, with no shift from
        // UTC.
        QVERIFY(library.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::UTC),
                                    QFileDevice::FileModificationTime));
        library.close();
        FileDialogFolder::remember(library.fileName());

        // A failed check in here returns from the lambda alone, so the caller still goes on to
        // reject the dialog.
        const auto readList = [&](QFileDialog& shown) {
            shown.setDirectory(folder.path());
            auto* list = shown.findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(list != nullptr);
            // The model reads the folder in the background, so the size is polled. Once it
            // matches, the row is there and the date can be compared at once.
            QTRY_COMPARE(listedCell(*list, QStringLiteral("library.json"), 1), size);
            QCOMPARE(listedCell(*list, QStringLiteral("library.json"), 3), date);
            // The column must be wider than the date's text, or the date would be cut short on
            // screen.
            QVERIFY(list->columnWidth(3) > list->fontMetrics().horizontalAdvance(date));
        };
        if (dialog == QStringLiteral("Import Library")) {
            QWidget window;
            window.show();
            SaveFailureAlert failures(m_harness->services->storeWorker());
            LibraryCommands commands(m_harness->services->storeWorker(), failures, window);
            QMenu file;
            commands.addItems(file);
            menuItem(file, QStringLiteral("Import Library…"))->trigger();
            QTRY_VERIFY(commands.fileDialog() != nullptr);
            readList(*commands.fileDialog());
            commands.fileDialog()->reject();
            return;
        }
        test::FakeStore images;
        // The body is plain text labelled as a PNG: this test looks at the dialog and cancels
        // before anything is saved.
        test::FakeReply image = test::FakeReply::withStatus(200, "a screenshot");
        image.contentType = "image/png";
        images.answer("/shots/1/1352x2400bb.png", image);
        ArtworkFetcher::Options options;
        options.allowLoopbackHttp = true;
        ImageLoader loader(std::make_shared<ArtworkFetcher>(options));
        ScreenshotViewer* viewer = ScreenshotWindows::open({0, {images.url("/shots/1/392x696bb.png")}, "Acme"}, loader);
        bool asked = false;
        // Must be in place before the click, because a modal dialog can hold the click until it is
        // closed; the callback reads the list and closes it.
        const auto watch = test::whenAModalDialogShows<QFileDialog>([&](QFileDialog& shown) {
            asked = true;
            readList(shown);
            shown.reject();
        });
        QTest::mouseClick(viewer->findChild<QWidget*>(QStringLiteral("saveScreenshot")), Qt::LeftButton);
        // isSaving() can be false before the save begins as well, so the dialog must also have
        // been seen.
        QTRY_VERIFY(asked && !viewer->isSaving());
        viewer->close();
        // Lets running loads end before the loader and the fake store go out of scope.
        QTRY_COMPARE(loader.inFlightCount(), std::size_t{0});
    }

    void everyStopOfAFileDialogShowsWhereTheKeyboardIs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Tab round the Import Library dialog: each stop, the view buttons, New Folder and the places among
    // them, shows a mark of 3:1.
    void everyStopOfAFileDialogShowsWhereTheKeyboardIs()
    {
        QFETCH(bool, dark);
        // In force before the style is installed, so that the style starts from the light or dark
        // colours of this row.
        const test::ApplicationPaletteScope palette(test::desktopPalette(dark));
        AppStyle::install();
        QTemporaryDir folder;
        QFile library(QDir(folder.path()).filePath(QStringLiteral("library.json")));
        QVERIFY(library.open(QIODevice::WriteOnly));
        library.close();
        FileDialogFolder::remember(library.fileName());
        QWidget window;
        window.show();
        SaveFailureAlert failures(m_harness->services->storeWorker());
        LibraryCommands commands(m_harness->services->storeWorker(), failures, window);
        QMenu file;
        commands.addItems(file);
        menuItem(file, QStringLiteral("Import Library…"))->trigger();
        QTRY_VERIFY(commands.fileDialog() != nullptr);
        QFileDialog& dialog = *commands.fileDialog();
        // The list reads the folder on a thread of its own: the walk starts once it shows the file.
        dialog.setDirectory(folder.path());
        auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(files != nullptr);
        // The empty file serves as a marker: once its name is listed, the folder has been read.
        QTRY_VERIFY(!listedCell(*files, QStringLiteral("library.json"), 0).isEmpty());
        dialog.activateWindow();
        // Keyboard focus goes to the active window, so a walk begun earlier could show no focus
        // marks.
        QVERIFY(QTest::qWaitForWindowActive(&dialog, korvane::test::kUnhurriedWaitMs));
        const std::vector<test::TabStop> stops = test::walkTabChain(dialog);
        QStringList reached;
        for (const test::TabStop& stop : stops) {
            if (stop.control != nullptr) {
                reached << stop.control->objectName();
            }
        }
        // Guards against a walk that ends early: with these stops missed, the list of faint ones
        // could be empty and the test would pass for nothing.
        for (const char* name : {"listModeButton", "detailModeButton", "newFolderButton", "sidebar"}) {
            QVERIFY2(reached.contains(QLatin1String(name)), qPrintable(QLatin1String(name) + " is no stop"));
        }
        // Worked out while the dialog is still open, as the stops point at its controls. The
        // verdict comes after the reject, so a failure does not leave the dialog open.
        const QStringList faint = test::faintStops(stops);
        dialog.reject();
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it.
KORVANE_QTEST_MAIN(FileDialogsTest)
#include "FileDialogsTest.moc"
