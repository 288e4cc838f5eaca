// The collections page, the add-apps sheet, the collection menu and prompt, and the library
// commands, over a temporary store with searches answered by the fake store.
#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/StoreWorker.h"
#include "components/AddToCollectionMenu.h"
#include "components/ContentUnavailableView.h"
#include "components/PlatformPicker.h"
#include "components/SaveFailureAlert.h"
#include "components/SheetPresenter.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/StoreHosts.h"
#include "services/ITunesClient.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/FullDisk.h"
#include "support/HeldWriteLock.h"
#include "support/ManualDelay.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/SaveDialogs.h"
#include "support/SearchRig.h"
#include "support/SheetLook.h"
#include "support/TempXdg.h"
#include "views/collections/AddAppsModel.h"
#include "views/collections/AddAppsRowDelegate.h"
#include "views/collections/AddAppsSheet.h"
#include "views/collections/CollectionDetailView.h"
#include "views/collections/CollectionEntriesModel.h"
#include "views/collections/CollectionListModel.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/collections/CollectionsPage.h"
#include "views/collections/EntryRowDelegate.h"
#include "views/collections/NewCollectionPrompt.h"
#include "views/collections/UnsavedNotesBar.h"
#include "views/menus/LibraryCommands.h"
#include "views/search/SearchField.h"
#include "views/shell/Destinations.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

using namespace korvane;

namespace {

// The answer to a store search in the tests that expect results. The first app has a comma in both
// its name and its seller, so a CSV field built from either needs quoting; the second has no genre
// and no formatted price, so the export also meets absent fields.
constexpr auto kSearchReply = R"({"resultCount":2,"results":[
 {"trackId":101,"trackName":"Sketch, Pro","sellerName":"Foo, Inc.","kind":"software","primaryGenreName":"Graphics","price":4.99,"currency":"USD","formattedPrice":"$4.99"},
 {"trackId":202,"trackName":"Reader","sellerName":"Ink Co","kind":"software","price":0,"currency":"USD"}]})";

// Builds an app with just an id, a name and the maker "Maker"; the remaining fields keep their
// defaults, which is enough for filing it in a collection or the watchlist.
ITunesApp app(std::int64_t trackId, const std::string& name)
{
    ITunesApp result;
    result.trackId = trackId;
    result.trackName = name;
    result.sellerName = "Maker";
    return result;
}

// Presses the Add button of a row. The button is painted by the delegate and is no widget of its
// own, so its place is worked out from the row's rectangle and a click is sent there. The row must
// already be in the model, so callers first wait for the search to finish.
void clickAdd(AddAppsSheet& sheet, int row)
{
    QListView& list = sheet.list();
    const QModelIndex index = sheet.model().index(row);
    // The button's rectangle depends on whether the app is already added, so the state is read
    // from the model just before the click.
    const bool added = index.data(AddAppsModel::IsAddedRole).toBool();
    const QPoint at = AddAppsRowDelegate::buttonRect(list.visualRect(index), added).center().toPoint();
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Tests the collections screens from the click down to the stored row. init() gives each test a
// fresh fake web store, environment, harness and search client, and cleanup() takes them down
// again. Tests seed data through the main context, act on real widgets, then check the page's
// models and, through storedEntries(), what was committed. Changes made in the interface reach the
// store asynchronously, so such checks poll with QTRY_ macros; a plain QCOMPARE marks something
// that must hold at once.
class CollectionsScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    // The two environment overrides hold the address of m_web, so they are set after it starts and
    // dropped before it goes.
    std::unique_ptr<test::ScopedEnv> m_search;
    std::unique_ptr<test::ScopedEnv> m_pages;
    // Owns the store, services, application state and page context that the tests and their pages
    // refer to. Pages are locals of the tests, so they are gone by the time cleanup() resets it.
    std::unique_ptr<test::PageHarness> m_harness;
    // The sheet's own client: its waits between attempts are on a fake clock.
    std::unique_ptr<test::FakeClock> m_clock;
    // Holds a pointer to m_clock, and m_client is given pointers to both, so the client has to go
    // first, then the sleeper, then the clock.
    std::unique_ptr<test::FakeSleeper> m_sleeper;
    std::unique_ptr<ITunesClient> m_client;
    // The wait after typing, for sheets built with sheetSearch(). It passes when a test advances
    // it, so a test can look at the state before the pause ends without racing a real timer.
    test::ManualDelay m_pause;

    // Looks the context up through m_harness on every call, so it stays right in a test that swaps
    // in another harness.
    ModelContext& mainContext() { return m_harness->store->mainContext(); }

    // What an add-apps sheet needs to search under the tests' control: the client on the fake
    // clock, the services' data store, the global thread pool that cleanup() waits for, and the
    // manual pause. Call it after init(), and let the sheet go before cleanup().
    AddAppsSearch::Dependencies sheetSearch()
    {
        return {*m_client, *m_harness->services->clients().dataStore, *QThreadPool::globalInstance(), m_pause.delay()};
    }

    // Creates a collection in the main context. The result is dereferenced unchecked, so the name
    // has to be one that create() accepts; a blank one does not qualify.
    AppCollection makeCollection(const std::string& name)
    {
        auto made = CollectionActions::create(mainContext(), name);
        return *made;
    }

    /// "Seven" filed in a collection "Tools" and saved, added `secondsAgo` before now: the collection.
    AppCollection fileSevenInTools(double secondsAgo = 0) { return fileSevenIn("Tools", secondsAgo); }

    // Seeds one collection with one entry: app 7, "Seven", for the Mac in the "us" storefront,
    // with an empty note. The entry is tied to its collection by id. Many tests then wait for a
    // row count of 1 as the sign that the page has loaded.
    AppCollection fileSevenIn(const std::string& name, double secondsAgo = 0)
    {
        const AppCollection tools = makeCollection(name);
        CollectionEntry entry(app(7, "Seven"), Platform::mac, "us", "");
        entry.collection = tools.id;
        if (secondsAgo > 0) {
            // Back-dates the entry: 180 gives one added three minutes ago. With 0 the entry keeps
            // the date its constructor gave it.
            entry.addedAt = Date::now().addingSeconds(-secondsAgo);
        }
        mainContext().insert(entry);
        mainContext().save();
        return tools;
    }

    /// The collections page as the sidebar makes it, shown.
    std::unique_ptr<Page> shownCollectionsPage()
    {
        // Goes through the sidebar's own factory, so the page comes back as a plain Page and
        // callers cast it to CollectionsPage. The page works on the harness's context and must be
        // destroyed before the harness.
        std::unique_ptr<Page> page(
            Destinations::standard().row(SidebarItem::collections).makePage(*m_harness->context));
        page->resize(900, 600);
        page->show();
        return page;
    }

    // Reads through a new context, so it sees what has been committed and not changes still
    // pending in the main or the worker's context. Tests use it to tell a saved note from one that
    // is merely shown.
    std::vector<CollectionEntry> storedEntries() { return m_harness->store->newContext()->fetch<CollectionEntry>(); }

    /// Types into the sheet's field and lets the pause pass.
    void search(AddAppsSheet& sheet, const QString& text)
    {
        sheet.searchField().lineEdit()->setText(text);
        // Advances by exactly the sheet's pause, which starts the search if the text calls for
        // one. The reply arrives later from another thread, so callers still have to wait for the
        // result.
        m_pause.advance(AddAppsSearch::kPause);
    }

private slots:

    // Runs before each test function and each data row. The order matters: the fake store comes
    // first because the overrides and the client need its address, and the overrides are in place
    // before the harness builds its services.
    void init()
    {
        m_web = std::make_unique<test::FakeStore>();
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_web->baseUrl());
        m_pages = std::make_unique<test::ScopedEnv>("KORVANE_WEB_URL", m_web->baseUrl());
        // Counts up over the whole run, so each call gets its own store file, collections-1.store,
        // then collections-2.store and so on, and no test meets the rows of an earlier one.
        static int opened = 0;
        m_harness = std::make_unique<test::PageHarness>(AppPaths::dataDir() /
                                                        ("collections-" + std::to_string(++opened) + ".store"));
        // Tests rely on these two values: the sheet's placeholder names iPhone, the first search
        // asks for the entity "software", the new-collection prompt files under iPhone and "us",
        // and the watchlist count takes in "us" alone.
        m_harness->state->setPlatform(Platform::iphone);
        m_harness->state->setCountry("us");
        m_clock = std::make_unique<test::FakeClock>();
        m_sleeper = std::make_unique<test::FakeSleeper>(m_clock.get());
        // The fake server stands in for all three hosts, and the waits between attempts go to the
        // fake sleeper, so a search that fails and is tried again does not slow the test.
        m_client = std::make_unique<ITunesClient>(StoreHosts{m_web->baseUrl(), m_web->baseUrl(), m_web->baseUrl()},
                                                  ITunesClient::Options{m_clock.get(), m_sleeper.get()});
    }

    void cleanup()
    {
        // Searches run on the global pool and use the client, its clock and the fake server. They
        // have to finish before any of these is destroyed.
        QThreadPool::globalInstance()->waitForDone();
        // From here on, members go in the reverse of the order in which init() made them, so
        // nothing outlives what it points to.
        m_client.reset();
        m_sleeper.reset();
        m_clock.reset();
        m_harness.reset();
        m_pages.reset();
        m_search.reset();
        m_web.reset();
    }

    // Walks the whole path: an empty library, a new collection, two apps added through the sheet
    // under different platforms, then an export compared byte for byte with a stored file. Later
    // steps depend on the state left by earlier ones, so the order cannot be changed freely.
    void aCollectionFilledThroughTheSheetExportsTheGoldenCsv()
    {
        m_web->answer("/search", test::FakeReply::json(kSearchReply));
        CollectionsPage page(*m_harness->context, sheetSearch());
        // The model testers stay attached for the rest of the test and check every row and data
        // signal as it is sent, so a model that announces a change wrongly fails here even if its
        // final rows are right.
        QAbstractItemModelTester listTester(&page.listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester entryTester(&page.detail().model(),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.resize(900, 600);
        page.show();
        // The empty state means something once the library has loaded; before that, having no
        // collections could simply mean that they have not been read yet.
        QTRY_VERIFY(m_harness->context->collections.isLoaded());
        QVERIFY(page.isShowingEmptyState());
        QVERIFY(!page.addAppButton().isEnabled());

        // Blanks around the name are dropped; the new collection is selected.
        page.newCollectionButton().click();
        QVERIFY(page.namePrompt() != nullptr);
        // A sheet of the window, as the same prompt from an app's menu is.
        QCOMPARE(test::sheetFault(*page.namePrompt(), page), QString());
        page.namePrompt()->nameField().setText(QStringLiteral("  To try\t"));
        page.namePrompt()->createButton().click();
        QTRY_VERIFY(!page.isShowingEmptyState());
        QCOMPARE(page.shownCollection()->collection.name, std::string("To try"));
        QCOMPARE(page.shownCollection()->collection.symbolName, std::string("folder"));
        QTRY_COMPARE(page.list().currentIndex().row(), 0);
        QVERIFY(page.detail().isShowingEmptyState());
        QVERIFY(!page.detail().exportButton().isEnabled());
        QVERIFY(page.addAppButton().isEnabled());

        page.addApps();
        QVERIFY(page.addAppsSheet().isPresented());
        auto* sheet = page.addAppsSheet().dialog()->findChild<AddAppsSheet*>();
        QVERIFY(sheet != nullptr);
        QAbstractItemModelTester sheetTester(&sheet->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Add to \u201CTo try\u201D"));
        QCOMPARE(sheet->resultsStateTitle(), QStringLiteral("Find apps to add"));
        QCOMPARE(sheet->searchField().lineEdit()->placeholderText(), QStringLiteral("Search iPhone apps…"));
        QCOMPARE(sheet->subtitle(), QStringLiteral("0 apps already added"));

        // One character searches nothing; two do, once the pause has passed, for 50 apps.
        search(*sheet, QStringLiteral("s"));
        QCOMPARE(sheet->resultsStateTitle(), QStringLiteral("Find apps to add"));
        // Typed directly and not through search(), so that the request log can be checked before
        // the pause ends. The blanks around the text are not sent: the term asked for below is
        // "sk".
        sheet->searchField().lineEdit()->setText(QStringLiteral(" sk "));
        QVERIFY(m_web->requestsFor("/search").empty());
        m_pause.advance(AddAppsSearch::kPause);
        QTRY_COMPARE(sheet->model().rowCount(), 2);
        const auto requests = m_web->requestsFor("/search");
        // One request in all: neither the single "s" nor the text before its pause asked the
        // server for anything.
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(test::queryValue(requests[0], "term"), std::string("sk"));
        QCOMPARE(test::queryValue(requests[0], "limit"), std::string("50"));
        QCOMPARE(test::queryValue(requests[0], "entity"), std::string("software"));

        clickAdd(*sheet, 0);
        QTRY_COMPARE(sheet->footer(), QStringLiteral("1 added"));
        QCOMPARE(sheet->subtitle(), QStringLiteral("1 app already added"));
        QVERIFY(sheet->model().index(0).data(AddAppsModel::IsAddedRole).toBool());

        // The sheet's own platform searches again and files the next app under it; the
        // application's platform stays.
        sheet->platformPicker().findChildren<QToolButton*>().at(2)->click();
        QCOMPARE(sheet->search().platform(), Platform::ipad);
        QCOMPARE(m_harness->state->platform(), Platform::iphone);
        m_pause.advance(AddAppsSearch::kPause);
        QTRY_COMPARE(m_web->requestsFor("/search").size(), std::size_t(2));
        QCOMPARE(test::queryValue(m_web->requestsFor("/search")[1], "entity"), std::string("iPadSoftware"));
        // The request is logged before its reply is shown. Without this wait the next click could
        // fall on rows that the second reply is about to replace.
        QTRY_VERIFY(!sheet->search().isSearching());
        clickAdd(*sheet, 1);
        QTRY_COMPARE(sheet->subtitle(), QStringLiteral("2 apps already added"));
        // Return in the search field closes the sheet. Both apps were stored as they were added,
        // so there is nothing to confirm.
        QTest::keyClick(sheet->searchField().lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!page.addAppsSheet().isPresented());

        QTRY_COMPARE(page.detail().model().rowCount(), 2);
        QVERIFY(page.detail().exportButton().isEnabled());
        QCOMPARE(page.listModel().index(0).data(CollectionListModel::CountRole).toInt(), 2);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("export.csv"));
        page.detail().exportAs(CollectionExporter::Format::csv);
        auto* dialog = page.findChild<QFileDialog*>(QStringLiteral("exportDialog"));
        QVERIFY(dialog != nullptr);
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("To try.csv"));
        // Replaces the proposed path with one in the temporary folder, so the export leaves
        // nothing behind in the user's own folders.
        dialog->selectFile(path);
        // QFileDialog declares accept() protected while QDialog has it public, hence the cast. The
        // call is virtual, so the file dialog's own checks still run.
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(QFileInfo::exists(path));
        QCOMPARE(test::readFile(path.toStdString()), test::readOwnFixture("collections/to-try.csv"));
    }

    // Each row gives the collection's name, the export menu's item, a name typed over the proposed
    // one (empty to keep the proposal), the file name expected on disk, and the text the file must
    // begin with.
    void anExportIsWrittenUnderTheNameItsDialogShows_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        // For the row with the long name, the expected 124 letters take 2 bytes each in UTF-8, the
        // ellipsis takes 3 and ".csv" takes 4: 248 + 3 + 4 = 255. One more letter would pass the
        // limit.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("opening");
        const QString quoted = QStringLiteral(":Work, \"Best\" / Tools: Q1");
        // The file name made from the one above: the leading colon goes, the straight quotes turn
        // into curly ones, and the slash is dropped, which leaves its two blanks side by side. The
        // colon inside the name stays.
        const QString shown = QStringLiteral("Work, \u201CBest\u201D  Tools: Q1");
        // Just the file name is adapted. The heading inside the document keeps the collection's
        // name as stored, with its leading colon and straight quotes.
        QTest::newRow("markdown") << quoted << "Markdown (.md)" << QString() << shown + ".md"
                                  << "# :Work, \"Best\"";
        QTest::newRow("csv") << quoted << "CSV (.csv)" << QString() << shown + ".csv"
                             << "Name,Developer,";
        QTest::newRow("plain text") << quoted << "Plain Text (.txt)" << QString() << shown + ".txt"
                                    << "Seven";
        QTest::newRow("json") << quoted << "JSON (.json)" << QString() << shown + ".json"
                              << "{";
        // A typed name gets the same treatment as a proposed one: its quotes are made curly, and
        // the format's extension is added because none was typed.
        QTest::newRow("typed with quotes, no extension") << quoted << "Markdown (.md)" << QStringLiteral("Ideas \"v2\"")
                                                         << QStringLiteral("Ideas \u201Cv2\u201D.md") << "# :Work";
        // The right-to-left override U+202E and the line separator U+2028 are invisible in a name,
        // and both are dropped, so what is left is "Tools 2".
        QTest::newRow("direction and line controls")
            << QStringLiteral("Tools\u202E\u2028 2") << "CSV (.csv)" << QString() << "Tools 2.csv"
            << "Name,Developer,";
        // A name that starts with "-" once the marks before it are gone would read as a command's option.
        QTest::newRow("dashes after an override")
            << QStringLiteral("\u202E--help x") << "CSV (.csv)" << QString() << "help x.csv"
            << "Name,Developer,";
        QTest::newRow("dashes after a direction mark")
            << QStringLiteral("\u200E--help") << "CSV (.csv)" << QString() << "help.csv"
            << "Name,Developer,";
        QTest::newRow("a dash after a line separator")
            << QStringLiteral("\u2028-x") << "CSV (.csv)" << QString() << "x.csv"
            << "Name,Developer,";
        // Dropping the colon brings the dash to the front, and the dash must then go as well.
        // Taking off leading dashes before the other marks would leave "-x.csv".
        QTest::newRow("a dash after a colon") << QStringLiteral(":-x") << "CSV (.csv)" << QString() << "x.csv"
                                              << "Name,Developer,";
        // 255 bytes at most: the name is cut before its extension, between characters.
        QTest::newRow("longer than a file name")
            << QString(130, QChar(0xE9)) + " list"
            << "CSV (.csv)" << QString() << QString(124, QChar(0xE9)) + "\u2026.csv"
            << "Name,Developer,";
    }

    // Export List › a format, saved with the name the dialog proposes or one typed over it: the file
    // on disk has the name the field showed and the format's extension, in the folder chosen.
    void anExportIsWrittenUnderTheNameItsDialogShows()
    {
        QFETCH(QString, collection);
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, opening);
        fileSevenIn(collection.toStdString());
        std::unique_ptr<Page> made = shownCollectionsPage();
        auto* page = qobject_cast<CollectionsPage*>(made.get());
        QVERIFY(page != nullptr);
        QTRY_COMPARE(page->detail().model().rowCount(), 1);

        QTemporaryDir folder;
        // Set up before the menu item is triggered, because it acts on the next dialog to open. It
        // saves into the temporary folder, under the typed name if there is one.
        const auto save = test::saveInNextDialog(folder.path(), typed);
        test::actionNamed(page->detail().exportMenu(), item)->trigger();
        // Comparing the folder's whole listing checks the name and also that no second file, such
        // as one without the extension, was left beside it.
        QTRY_COMPARE(test::fileNamesIn(folder.path()), QStringList{written});
        const std::string bytes = test::readFile(folder.filePath(written).toStdString());
        QVERIFY2(bytes.starts_with(opening.toStdString()), bytes.c_str());
    }

    // Covers the two ways a typed note reaches the store: the timer that runs out once typing
    // stops, and the page's destruction while that timer is still running.
    void notesAreSavedAfterAPauseInTypingAndWhenThePageGoes()
    {
        fileSevenInTools();

        // Held by pointer so that the page can be destroyed in the middle of the test.
        auto page = std::make_unique<CollectionsPage>(*m_harness->context);
        page->resize(900, 600);
        page->show();
        QTRY_COMPARE(page->detail().model().rowCount(), 1);
        QListView& list = page->detail().list();
        const QModelIndex row = page->detail().model().index(0);
        // The note area is painted by the delegate, so its place comes from the delegate's
        // geometry. The preview passed in is empty because the entry has no note yet. Clicking
        // there opens the editor inside the list.
        const QRect note = EntryRowDelegate::geometry(list.visualRect(row), QString()).note.toAlignedRect();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, note.center());
        auto* editor = list.findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, QStringLiteral("Try the beta"));
        QCOMPARE(row.data(CollectionEntriesModel::NoteRole).toString(), QStringLiteral("Try the beta"));
        // Nothing is written while the typing goes on.
        auto* pause = page->detail().findChild<QTimer*>();
        QVERIFY(pause != nullptr && pause->isActive());
        QCOMPARE(pause->interval(), int(CollectionDetailView::kNoteSaveDelay.count()));
        // The model already shows the typed text while the stored note is still empty, so the text
        // is ahead of the store until the save.
        QCOMPARE(storedEntries().at(0).note, std::string());
        // Restarts the timer with no delay, so the save comes on the next turn of the event loop
        // and the test need not sit out the real pause.
        pause->start(0);
        QTRY_COMPARE(storedEntries().at(0).note, std::string("Try the beta"));
        // The store's rows came back meanwhile; the editor kept its text.
        QCOMPARE(editor->toPlainText(), QStringLiteral("Try the beta"));

        // Starts a second, unsaved edit. The timer is still running when the page goes, so the
        // write that follows has to come from the page's teardown.
        QTest::keyClicks(editor, QStringLiteral(" soon"));
        QVERIFY(pause->isActive());
        // The list, editor, timer and row index go with the page; after this line only the store
        // may be looked at.
        page.reset();
        QTRY_COMPARE(storedEntries().at(0).note, std::string("Try the beta soon"));
    }

    void aLongNoteShowsItsFirstLinesAndIsEditedWhole_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("shown");
        QString lines;
        for (int line = 0; line < 100000; ++line) {
            lines += QStringLiteral("line %1\n").arg(line);
        }
        // The preview stops after four lines, without the last line break, although the note is
        // over a million characters long.
        QTest::newRow("many lines") << lines << QStringLiteral("line 0\nline 1\nline 2\nline 3");
        const QString words = QStringLiteral("word ").repeated(20000);
        // With no line break to stop at, the length limit applies: 8192 characters are 1638 whole
        // words of five characters each, 8190 in all, and then "wo".
        QTest::newRow("one long line") << words << words.left(8192);
        // A character of two bytes across the end of what is shown is left out whole.
        const QString cut = QString(8191, QLatin1Char('a')) + QStringLiteral("\u00E9 and more").repeated(1000);
        // The accented letter would take up bytes 8192 and 8193, across the limit of 8192. The
        // preview therefore ends after the 8191 letters before it, and half a character is never
        // shown.
        QTest::newRow("a character at the end") << cut << cut.left(8191);
    }

    // A note of a megabyte, as an imported file may carry: the row lays out what it shows of it, its
    // first lines, and the editor holds it whole.
    void aLongNoteShowsItsFirstLinesAndIsEditedWhole()
    {
        QFETCH(QString, note);
        QFETCH(QString, shown);
        QWidget window;
        SaveFailureAlert failures(m_harness->services->storeWorker());
        LibraryCommands commands(m_harness->services->storeWorker(), failures, window);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("notes.json"));
        // In nlohmann's initialiser lists, a list of pairs with string keys becomes an object, and
        // one more pair of braces around it makes an array. The extra braces here give one
        // collection holding one entry.
        const nlohmann::json library = {
            {"version", 1},
            {"exportedAt", "2024-06-01T00:00:00Z"},
            {"watchlist", nlohmann::json::array()},
            {"collections",
             {{{"name", "Tools"},
               {"symbolName", "hammer"},
               {"entries",
                {{{"trackId", 7},
                  {"country", "us"},
                  {"platform", "mac"},
                  {"name", "Seven"},
                  {"note", note.toStdString()},
                  {"addedAt", "2024-05-01T09:30:00Z"}}}}}}},
        };
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the import opens the file.
        std::ofstream(file.toStdString()) << library.dump();
        commands.importFile(file);
        QTRY_VERIFY(commands.alert() != nullptr);
        QCOMPARE(commands.alert()->text(), QStringLiteral("Imported 1 collection, 1 collected app."));

        std::unique_ptr<Page> made = shownCollectionsPage();
        auto* page = qobject_cast<CollectionsPage*>(made.get());
        QVERIFY(page != nullptr);
        QTRY_COMPARE(page->detail().model().rowCount(), 1);
        const QModelIndex row = page->detail().model().index(0);
        QCOMPARE(row.data(CollectionEntriesModel::NotePreviewRole).toString(), shown);
        QListView& list = page->detail().list();
        // The geometry is asked with the preview that the row displays, as the note's area is laid
        // out for that text and not for the full note.
        const QRect area = EntryRowDelegate::geometry(list.visualRect(row), shown).note.toAlignedRect();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, area.center());
        auto* editor = list.findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
        QVERIFY(editor != nullptr);
        // The sizes are compared first, so a shortened note is reported as two numbers. The full
        // comparison below then covers the content.
        QCOMPARE(editor->toPlainText().size(), note.size());
        QVERIFY(editor->toPlainText() == note);
    }

    // Leaving the page while another process holds the store's write lock: the page goes at once,
    // while the note it handed over still waits for the lock (a busy time-out of the store's
    // default length, which a page that waited would spend here), and the note lands once the
    // lock is let go.
    void leavingThePageWaitsForNoWrite()
    {
        fileSevenInTools();
        std::unique_ptr<Page> page = shownCollectionsPage();
        auto* collections = qobject_cast<CollectionsPage*>(page.get());
        QVERIFY(collections != nullptr);
        QTRY_COMPARE(collections->detail().model().rowCount(), 1);
        QListView& list = collections->detail().list();
        const QRect note =
            EntryRowDelegate::geometry(list.visualRect(collections->detail().model().index(0)), QString())
                .note.toAlignedRect();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, note.center());
        auto* editor = list.findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, QStringLiteral("Try the beta"));

        // Taken after the note is typed and before the page goes, so the write handed over by the
        // page is the one that meets the lock.
        test::HeldWriteLock lock(*m_harness->store);
        QSignalSpy failed(&m_harness->context->storeWorker, &StoreWorker::writeFailed);
        // Turns null when the view is destroyed, which lets the next check prove that the page is
        // gone without touching a dead object.
        const QPointer<QWidget> detail(&collections->detail());
        page.reset();
        QVERIFY(detail.isNull());
        // Reading still works under the write lock. The empty note shows that the page was
        // destroyed before its write landed, so it cannot have waited for it.
        QCOMPARE(storedEntries().at(0).note, std::string());
        lock.release();
        QTRY_COMPARE(storedEntries().at(0).note, std::string("Try the beta"));
        // The write was merely delayed by the lock. A failure signal here would mean that it had
        // been given up and the user told of a loss that did not happen.
        QCOMPARE(failed.count(), 0);
    }

    // Crosses two kinds of change, filing an app from the menu and editing a note, with two causes
    // of failure, a held lock and a full disk. "told" is how the alert names the change, and
    // "reason" is how its explanation begins.
    void aCollectionChangeThatCannotBeSavedIsToldAndTheStoredStateShown_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("reason");
        const QString menu = QStringLiteral("Add \u201CAlpha\u201D to \u201CTools\u201D");
        const QString note = QStringLiteral("Save the note on \u201CSeven\u201D");
        const QString locked = QStringLiteral("Another program is using the library");
        const QString full = QStringLiteral("The disk is full");
        QTest::newRow("the collection menu, the lock held") << QStringLiteral("menu") << menu << false << locked;
        QTest::newRow("the collection menu, the disk full") << QStringLiteral("menu") << menu << true << full;
        QTest::newRow("a note, the lock held") << QStringLiteral("note") << note << false << locked;
        QTest::newRow("a note, the disk full") << QStringLiteral("note") << note << true << full;
    }

    // Another process holds the store's write lock past the busy time-out, or the disk is full: the
    // window says which change was not saved and why, in SQLite's words, and the page shows the
    // collection as stored.
    void aCollectionChangeThatCannotBeSavedIsToldAndTheStoredStateShown()
    {
        QFETCH(QString, control);
        QFETCH(QString, told);
        QFETCH(bool, diskFull);
        QFETCH(QString, reason);
        // Replaces the harness from init(). This has to come before the seeding and before
        // anything takes a reference to the store or context, as the old ones are destroyed here.
        m_harness = test::PageHarness::fresh("unsaved-collections", std::chrono::milliseconds(20));
        const AppCollection tools = fileSevenInTools();
        SaveFailureAlert failures(m_harness->context->storeWorker);
        std::unique_ptr<Page> page = shownCollectionsPage();
        auto* collections = qobject_cast<CollectionsPage*>(page.get());
        QVERIFY(collections != nullptr);
        QTRY_COMPARE(collections->detail().model().rowCount(), 1);
        const QModelIndex row = collections->detail().model().index(0);

        // Optionals, because a run needs just one of the two obstacles and has to remove it before
        // the test ends. The entry is seeded earlier, while the store can still be written.
        std::optional<test::HeldWriteLock> lock;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            full.emplace(m_harness->store->file());
        } else {
            lock.emplace(*m_harness->store);
        }
        // Must be registered before the write fails. QtTest also fails the test if the message
        // never comes, so this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed")));
        if (control == QStringLiteral("menu")) {
            QMenu menu;
            AddToCollectionMenu::fill(menu, app(1, "Alpha"), Platform::mac, "us", m_harness->context->collections,
                                      *m_harness->state);
            test::actionNamed(menu, "Tools")->trigger();
        } else {
            QListView& list = collections->detail().list();
            const QRect note = EntryRowDelegate::geometry(list.visualRect(row), QString()).note.toAlignedRect();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, note.center());
            auto* editor = list.findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
            QVERIFY(editor != nullptr);
            QTest::keyClicks(editor, QStringLiteral("Try the beta"));
            // Saves at once instead of waiting for the typing pause to run out.
            collections->detail().saveNotes();
            // The typed note is still shown while its write is under way. It is taken back once
            // the failure is known, which is checked further down.
            QCOMPARE(row.data(CollectionEntriesModel::NoteRole).toString(), QStringLiteral("Try the beta"));
        }
        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(), QStringLiteral("This change could not be saved:\n") + told);
        // The beginning of the explanation is compared, up to the line break; the details that
        // follow may vary.
        QVERIFY2(failures.alert()->informativeText().startsWith(reason + QStringLiteral(".\n")),
                 qPrintable(failures.alert()->informativeText()));
        // After the failure the row goes back to the stored, empty note. In the menu case the note
        // was never touched and is empty throughout.
        QTRY_COMPARE(row.data(CollectionEntriesModel::NoteRole).toString(), QString());
        // The answer is optional, so comparing it with false also rules out "not known yet": the
        // library has to be loaded and to say that Alpha is not filed.
        QCOMPARE(m_harness->context->collections.contains(tools.id, 1, "us"), std::optional<bool>(false));
        if (control == QStringLiteral("note")) {
            // The note that was not saved stays to be copied, whatever kept it from the library.
            auto* unsaved = collections->detail().findChild<UnsavedNotesBar*>();
            QVERIFY(unsaved != nullptr);
            QTRY_VERIFY(unsaved->isVisibleTo(collections));
            QCOMPARE(unsaved->notesText(), QStringLiteral("Try the beta"));
            QCOMPARE(unsaved->findChild<StoreFailureNote*>()->text(),
                     QStringLiteral("The note on \u201CSeven\u201D in \u201CTools\u201D wasn't saved."));
            unsaved->copyButton().click();
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Try the beta"));
        }
        // The obstacle has to go before the next write, which is meant to succeed and show what
        // the worker's context still holds.
        lock.reset();
        full.reset();

        // The next save on the worker's context carries nothing of the forgotten change.
        m_harness->context->storeWorker.write(QStringLiteral("nothing"), [](ModelContext&) {});
        // Had the failed change stayed in the worker's context, this empty write would have saved
        // it too: a second entry in the menu case, or the note "Try the beta" in the other.
        m_harness->context->storeWorker.waitForDone();
        const std::vector<CollectionEntry> stored = storedEntries();
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored.at(0).note, std::string());
        QCOMPARE(collections->detail().model().rowCount(), 1);
        failures.alert()->accept();
    }

    // The collections page as the sidebar makes it: Copy as Markdown right after typing a note.
    void copyAsMarkdownTakesTheNoteJustTyped()
    {
        fileSevenInTools();
        std::unique_ptr<Page> made = shownCollectionsPage();
        auto* page = qobject_cast<CollectionsPage*>(made.get());
        QVERIFY(page != nullptr);
        QTRY_COMPARE(page->detail().model().rowCount(), 1);
        QListView& list = page->detail().list();
        const QRect note = EntryRowDelegate::geometry(list.visualRect(page->detail().model().index(0)), QString())
                               .note.toAlignedRect();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, note.center());
        auto* editor = list.findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, QStringLiteral("Try the beta"));

        // Triggered straight after typing, with no wait for the save pause, so the note in the
        // copy has to come from what was typed and not from the store.
        test::actionNamed(page->detail().exportMenu(), "Copy as Markdown")->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.contains(QStringLiteral("  - Try the beta")), qPrintable(copied));
        QTRY_COMPARE(storedEntries().at(0).note, std::string("Try the beta"));
    }

    // Follows two collections from the default selection to an empty library. Entries and
    // collections are removed without a confirmation; were one asked for, nobody here would answer
    // it and the counts would not change.
    void entriesAndCollectionsGoWithoutAskingAndCopyAsMarkdown()
    {
        // Made first, so it is the one the page shows before anything is chosen. It stays empty,
        // and both entries go into the other one.
        const AppCollection older = makeCollection("Older");
        const AppCollection newer = makeCollection("Newer");
        for (const auto& [trackId, name] : {std::pair{1, "One"}, std::pair{2, "Two"}}) {
            CollectionEntry entry(app(trackId, name), Platform::mac, "us", "");
            entry.collection = newer.id;
            mainContext().insert(entry);
        }
        mainContext().save();

        CollectionsPage page(*m_harness->context);
        page.resize(900, 600);
        page.show();
        QTRY_COMPARE(page.listModel().rowCount(), 2);
        // Nothing chosen: the oldest is shown, its row selected, and it is empty.
        QCOMPARE(page.shownCollection()->collection.name, std::string("Older"));
        QCOMPARE(page.list().currentIndex().row(), 0);
        QVERIFY(page.list().selectionModel()->isSelected(page.list().currentIndex()));
        QVERIFY(page.detail().isShowingEmptyState());
        QVERIFY(page.detail().emptyState().description().contains(QStringLiteral("\u201CAdd to Older\u201D")));
        QVERIFY(!page.detail().exportButton().isEnabled());

        page.select(newer.id);
        QTRY_COMPARE(page.detail().model().rowCount(), 2);
        page.detail().copyMarkdown();
        // The expected text comes from the exporter itself, so this checks that the copy holds the
        // shown collection in its sorted order. It does not check the Markdown format.
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(),
                 CollectionExporter::markdown(newer, page.shownCollection()->sortedEntries()));

        QListView& list = page.detail().list();
        const QRect first = list.visualRect(page.detail().model().index(0));
        const QPoint trash = EntryRowDelegate::geometry(first, QString()).trash.center().toPoint();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, trash);
        QTRY_COMPARE(page.detail().model().rowCount(), 1);

        page.deleteCollection(newer.id);
        QTRY_COMPARE(page.listModel().rowCount(), 1);
        QCOMPARE(page.shownCollection()->collection.name, std::string("Older"));
        QCOMPARE(page.list().currentIndex().row(), 0);
        QVERIFY(page.list().selectionModel()->isSelected(page.list().currentIndex()));
        // One entry was still in the collection when it was deleted. A count of 0 shows that
        // deleting a collection takes its entries with it.
        QCOMPARE(m_harness->store->newContext()->fetchCount<CollectionEntry>(), 0);
        page.deleteCollection(older.id);
        QTRY_VERIFY(page.isShowingEmptyState());
        QVERIFY(!page.addAppButton().isEnabled());
    }

    // The collections page as the sidebar makes it: an entry added a day and a half ago says "yesterday".
    void anEntrySaysWhenItWasAddedInNamedWords()
    {
        // 1.5 × 86400 is 129600 seconds, or 36 hours: more than one full day and less than two, so
        // the time the test itself takes makes no difference.
        fileSevenInTools(1.5 * 86400);
        std::unique_ptr<Page> made = shownCollectionsPage();
        auto* page = qobject_cast<CollectionsPage*>(made.get());
        QVERIFY(page != nullptr);
        QTRY_COMPARE(page->detail().model().rowCount(), 1);
        QCOMPARE(page->detail().model().index(0).data(CollectionEntriesModel::AddedAtRole).toString(),
                 QStringLiteral("yesterday"));
    }

    // Picking a collection in the menu is a toggle for one app in one storefront. The app is filed
    // under "us", then under "gb", then picked again under "us", which removes that entry and
    // leaves the other. The menu is filled anew each time, as its items depend on the current
    // state.
    void theCollectionMenuAndThePromptFileAppsPerStorefront()
    {
        CollectionsLibrary& collections = m_harness->context->collections;
        QTRY_VERIFY(collections.isLoaded());
        const ITunesApp alpha = app(1, "Alpha");
        {
            QMenu menu;
            AddToCollectionMenu::fill(menu, alpha, Platform::mac, "us", collections, *m_harness->state);
            QCOMPARE(test::actionTexts(menu), QStringList{"New Collection…"});
        }
        const AppCollection games = makeCollection("Games");
        // The library's list is optional and empty until loaded; value_or turns that into a size
        // of 0, so polling can go on without touching a missing value.
        QTRY_COMPARE(collections.collections().value_or(std::vector<FiledCollection>{}).size(), std::size_t(1));
        {
            QMenu menu;
            AddToCollectionMenu::fill(menu, alpha, Platform::mac, "us", collections, *m_harness->state);
            // The empty text in the middle is the separator between the collections and the
            // command for a new one. In the empty library above there was no separator.
            QCOMPARE(test::actionTexts(menu), (QStringList{"Games", "", "New Collection…"}));
            test::actionNamed(menu, "Games")->trigger();
        }
        QTRY_COMPARE(collections.contains(games.id, 1, "us"), std::optional<bool>(true));
        QCOMPARE(collections.contains(games.id, 1, "gb"), std::optional<bool>(false));
        {
            // Under another storefront the app is not in it yet: a second entry.
            QMenu menu;
            AddToCollectionMenu::fill(menu, alpha, Platform::mac, "gb", collections, *m_harness->state);
            test::actionNamed(menu, "Games")->trigger();
        }
        QTRY_COMPARE(collections.contains(games.id, 1, "gb"), std::optional<bool>(true));
        {
            QMenu menu;
            AddToCollectionMenu::fill(menu, alpha, Platform::mac, "us", collections, *m_harness->state);
            test::actionNamed(menu, "Games")->trigger();
        }
        QTRY_COMPARE(collections.contains(games.id, 1, "us"), std::optional<bool>(false));
        // The "gb" entry is the one left, so removing the app from one storefront does not touch
        // the other.
        QCOMPARE(storedEntries().size(), std::size_t(1));

        // The prompt opens for the waiting app and makes a collection with it, under the
        // application's platform and storefront.
        QWidget window;
        // The prompt follows one value in the application state. Setting the waiting app opens the
        // dialog, and cancelling or creating clears it, which is why the checks below look at both
        // the state and the dialog.
        NewCollectionPrompt prompt(*m_harness->state, collections, window);
        QMenu menu;
        AddToCollectionMenu::fill(menu, alpha, Platform::mac, "gb", collections, *m_harness->state);
        test::actionNamed(menu, "New Collection…")->trigger();
        QVERIFY(prompt.dialog() != nullptr);
        // Relies on the order of the dialog's labels: the second one carries the message about the
        // waiting app.
        QCOMPARE(prompt.dialog()->findChildren<QLabel*>().at(1)->text(),
                 QStringLiteral("\u201CAlpha\u201D will be added to it."));
        prompt.dialog()->cancelButton().click();
        QVERIFY(!m_harness->state->collectionPromptApp());
        // The waiting app is cleared at once, but the dialog itself goes a little later, so its
        // disappearance is polled for.
        QTRY_VERIFY(prompt.dialog() == nullptr);

        m_harness->state->setCollectionPromptApp(alpha);
        QCOMPARE(prompt.dialog()->nameField().text(), QString());
        prompt.dialog()->nameField().setText(QStringLiteral("  Work  "));
        prompt.dialog()->createButton().click();
        QVERIFY(!m_harness->state->collectionPromptApp());
        QTRY_COMPARE(collections.collections().value_or(std::vector<FiledCollection>{}).size(), std::size_t(2));
        const FiledCollection& work = collections.collections()->back();
        QCOMPARE(work.collection.name, std::string("Work"));
        QCOMPARE(work.entries.size(), std::size_t(1));
        QCOMPARE(work.entries[0].platform(), Platform::iphone);
        QCOMPARE(work.entries[0].country, std::string("us"));

        // A blank name makes nothing and still closes the prompt.
        m_harness->state->setCollectionPromptApp(alpha);
        prompt.dialog()->nameField().setText(QStringLiteral("   "));
        prompt.dialog()->createButton().click();
        QVERIFY(!m_harness->state->collectionPromptApp());
        // Waits for the worker before counting. Without this, a collection wrongly made from the
        // blank name might not have been written yet, and the count would pass by chance.
        m_harness->services->storeWorker().waitForDone();
        QCOMPARE(m_harness->store->newContext()->fetchCount<AppCollection>(), 2);
    }

    // Checks the sheet when it adds to the watchlist and not to a collection: its count covers the
    // current storefront, and a failed search looks different from one that found nothing.
    void theSheetShowsFailuresAndCountsTheWatchlistOfTheStorefront()
    {
        // Replies are handed out in order. The first search uses up the three errors, one for each
        // attempt, before it reports failure; the second search then gets the empty result. If the
        // number of attempts changes, this list has to change with it.
        m_web->answerInTurn("/search", {test::FakeReply::withStatus(500), test::FakeReply::withStatus(500),
                                        test::FakeReply::withStatus(500),
                                        test::FakeReply::json(R"({"resultCount":0,"results":[]})")});
        WatchedApp watchedHere(app(5, "Five"), Platform::mac, "us");
        WatchedApp watchedThere(app(6, "Six"), Platform::mac, "gb");
        mainContext().insert(watchedHere);
        mainContext().insert(watchedThere);
        mainContext().save();

        AddAppsSheet sheet(*m_harness->context, AddDestination::watchlist(), {}, sheetSearch());
        sheet.show();
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Add to Watchlist"));
        // Two apps are watched, one in "us" and one in "gb". The state is set to "us", so one is
        // counted.
        QTRY_COMPARE(sheet.footer(), QStringLiteral("1 added"));

        search(sheet, QStringLiteral("zz"));
        QTRY_COMPARE(sheet.resultsStateTitle(), QStringLiteral("Search Failed"));
        search(sheet, QStringLiteral("zzz"));
        QTRY_COMPARE(sheet.resultsStateTitle(), QStringLiteral("No Results for \u201Czzz\u201D"));
    }

    void libraryCommandsReportFailedImportsExportsAndWrites()
    {
        QWidget window;
        window.show();
        SaveFailureAlert failures(m_harness->services->storeWorker());
        LibraryCommands commands(m_harness->services->storeWorker(), failures, window);
        QTemporaryDir folder;

        const QString notLibrary = folder.filePath(QStringLiteral("other.json"));
        // Well-formed JSON that is not a library, so the import has to fail on the content and not
        // on the parsing.
        std::ofstream(notLibrary.toStdString()) << R"({"hello": "world"})";
        const QString notUtf8 = folder.filePath(QStringLiteral("latin1.json"));
        std::ofstream(notUtf8.toStdString()) << "{\"watchlist\": [\n{\"name\": \"B\xE9\"}]}";

        // A failure carries the warning icon, as every failure's box does; what was done, none.
        const struct
        {
            QString path;
            // Compared as a beginning, because the rest of some messages depends on the parser or
            // on the contents of the file.
            QString startsWith;
            QMessageBox::Icon icon;
        } imports[] = {
            {notLibrary, QStringLiteral("Import failed: "), QMessageBox::Warning},
            {folder.filePath(QStringLiteral("missing.json")),
             QStringLiteral("Import failed: The file could not be opened"), QMessageBox::Warning},
            {notUtf8,
             QStringLiteral("Import failed: The file is not UTF-8 text: line 2 holds bytes that are not UTF-8."),
             QMessageBox::Warning},
            {QString::fromStdString((test::ownFixturesDir() / "library" / "library.json").string()),
             QStringLiteral("Imported "), QMessageBox::NoIcon},
        };

        // One commands object serves all the files in turn, which also shows that an import works
        // after earlier ones have failed; the valid library comes last.
        for (const auto& row : imports) {
            commands.importFile(row.path);
            QTRY_VERIFY(commands.alert() != nullptr);
            QCOMPARE(commands.alert()->windowTitle(), QStringLiteral("Import Library"));
            QVERIFY2(commands.alert()->text().startsWith(row.startsWith), qPrintable(commands.alert()->text()));
            QCOMPARE(commands.alert()->icon(), row.icon);
            commands.alert()->button(QMessageBox::Ok)->click();
            // The box has to be gone before the next round. Otherwise the next wait for an alert
            // would be satisfied at once by this old one.
            QTRY_VERIFY(commands.alert() == nullptr);
        }

        // A file that cannot be written is reported.
        commands.exportCSV();
        QTRY_VERIFY(commands.fileDialog() != nullptr);
        QCOMPARE(QFileInfo(commands.fileDialog()->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Korvane Library.csv"));
        // The dialog itself refuses a missing folder; the path stands for any file the system will not write.
        emit commands.fileDialog()->fileSelected(folder.filePath(QStringLiteral("no/such/folder/library.csv")));
        QTRY_VERIFY(window.findChild<QMessageBox*>(QStringLiteral("exportFailedAlert")) != nullptr);
        QCOMPARE(window.findChild<QMessageBox*>(QStringLiteral("exportFailedAlert"))->icon(), QMessageBox::Warning);
        delete window.findChild<QMessageBox*>(QStringLiteral("exportFailedAlert"));
        // The signal was emitted by hand, so the dialog is still open. It is closed here because
        // the last check of this test expects no file dialog.
        commands.fileDialog()->reject();
        QTRY_VERIFY(commands.fileDialog() == nullptr);

        // A library that cannot be read offers no file.
        mainContext().connection().execute("DROP TABLE ZCOLLECTIONENTRY");
        // Created before the export starts, so the signal cannot be missed. The wait is for the
        // export to settle rather than for an alert, so a run that wrongly offers a file ends here
        // too and is told apart by the message below.
        QSignalSpy settled(&commands, &LibraryCommands::settled);
        commands.exportLibrary();
        QTRY_COMPARE(settled.size(), 1);
        QVERIFY2(commands.alert() != nullptr, commands.fileDialog() ? "a file was offered" : "nothing shown");
        QCOMPARE(commands.alert()->windowTitle(), QStringLiteral("Export Failed"));
        QCOMPARE(commands.alert()->icon(), QMessageBox::Warning);
        QVERIFY(commands.alert()->text().startsWith(QStringLiteral("The library could not be exported: ")));
        QVERIFY(commands.fileDialog() == nullptr);
    }

    // "3 minutes ago", the smallest text of an entry, reads 4.5:1 on the entry's card as drawn.
    void whenAnEntryWasAddedReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Measures the contrast from the pixels drawn, in a light and a dark desktop, so it covers
    // what the delegate really paints and not just the palette's colours.
    void whenAnEntryWasAddedReads()
    {
        QFETCH(bool, dark);
        // Set before the page is made, so that its widgets take their colours from this style from
        // the start.
        test::useDesktopStyle(dark);
        fileSevenInTools(180);
        const std::unique_ptr<Page> page = shownCollectionsPage();
        auto* collections = static_cast<CollectionsPage*>(page.get());
        QListView& list = collections->detail().list();
        QTRY_COMPARE(collections->detail().model().rowCount(), 1);
        // The row count can be right before the window has been shown. The grab below needs a row
        // that is laid out on an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        const QModelIndex entry = collections->detail().model().index(0);
        QCOMPARE(entry.data(CollectionEntriesModel::AddedAtRole).toString(), QStringLiteral("3 minutes ago"));
        const QImage drawn = list.viewport()->grab().toImage();
        // The time is looked for in the last third of the link's rectangle: with a width of 300,
        // the left edge moves in by 200 and 100 remain, clear of an app name as short as "Seven".
        const auto parts = EntryRowDelegate::geometry(list.visualRect(entry), QString());
        // The time stands at the trailing end of the name line, alone there.
        const QRect time = parts.link.toAlignedRect().adjusted(parts.link.width() * 2 / 3, 0, 0, 0);
        // Smoothed letter edges blend into the card and read weaker than the text's own colour, so
        // the strongest contrast found in the area is the one that counts.
        const double ratio = test::strongestContrast(drawn, time, Theme::secondaryBackground(list.palette()));
        // The small allowance lets 4.49 pass against a limit of 4.5, as drawn colours are rounded
        // to whole steps.
        QVERIFY2(ratio >= Theme::kTextContrast - 0.01,
                 qPrintable(QStringLiteral("\u201C3 minutes ago\u201D reads %1:1").arg(ratio, 0, 'f', 2)));
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the code that moc generates for it
// has to be included after the class, as the next line does.
KORVANE_QTEST_MAIN(CollectionsScreensTest)
#include "CollectionsScreensTest.moc"
