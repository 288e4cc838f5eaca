#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/SidebarItem.h"
#include "app/SingleInstance.h"
#include "app/StoreWorker.h"
#include "app/SystemTray.h"
#include "app/WatchlistMonitor.h"
#include "app/WindowLocator.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "models/WhatsNew.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "platform/StoreError.h"
#include "platform/TransportError.h"
#include "platform/UserDefaults.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"
#include "services/InstalledAppScanner.h"
#include "support/AppRecord.h"
#include "support/BundleFixtures.h"
#include "support/ChildProcessEnvironment.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/FullDisk.h"
#include "support/Gate.h"
#include "support/HeldWriteLock.h"
#include "support/LaunchPriceCheck.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/RefusedWrites.h"
#include "support/RowFolders.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/menus/TrayIcon.h"
#include "views/shell/MainWindow.h"
#include "views/watchlist/MoveStorefrontSheet.h"
#include "views/watchlist/WatchButton.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSessionManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Long enough for any wait of a passing run, on a machine whose cores are busy with other work; a quit
// that never comes ends the loop with 1.
constexpr int kQuitTimeoutMs = 60000;
// What the event loop returns when the test ends it: the application did not quit.
constexpr int kStayedCode = 3;
// What the event loop returns when a check of `start` failed.
constexpr int kCheckFailedCode = 4;

/// Runs the application's event loop, `start` first, until the application quits. A check of
/// `start` that fails ends `start` alone; the loop then ends at once rather than run into the
/// time-out, and the test fails without the next tests meeting what it left.
int exitCodeOfLoopAfter(const std::function<void()>& start)
{
    QTimer::singleShot(0, qApp, [&start] {
        start();
        if (QTest::currentTestFailed()) {
            QCoreApplication::exit(kCheckFailedCode);
        }
    });
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(kQuitTimeoutMs);
    return QApplication::exec();
}

void storeFirstRunSheetsSeen(bool onboarded, bool whatsNewSeen)
{
    AppDefaults defaults(UserDefaults::standard().file());
    defaults.setBoolean(SettingsKeys::hasOnboarded.key, onboarded);
    defaults.set(SettingsKeys::lastSeenWhatsNewVersion.key, whatsNewSeen ? std::string(WhatsNew::kVersion) : "");
}

// The box of that name on screen, whether it hangs on a window or on none; else null.
QMessageBox* shownBox(const QString& name)
{
    for (QWidget* box : QApplication::allWidgets()) {
        if (box->objectName() == name && box->isVisible()) {
            return qobject_cast<QMessageBox*>(box);
        }
    }
    return nullptr;
}

QMessageBox* quitPrompt()
{
    return shownBox(u"quitPrompt"_s);
}

/// What a start of the windowed application is told when it asks this one to show its window; the
/// events run meanwhile, as they do on the way out. Nothing when the ask did not end.
std::optional<bool> askedByAnotherStart()
{
    auto asking =
        std::async(std::launch::async, [] { return SingleInstance::askRunningInstanceToShow(kQuitTimeoutMs); });
    // A loop of its own rather than QTest::qWaitFor, which deletes every object waiting for deletion: asked
    // while a box's click runs, that would delete the box under the click, as no loop of the application does.
    QEventLoop waiting;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&asking, &waiting] {
        if (asking.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            waiting.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(2 * kQuitTimeoutMs, &waiting, &QEventLoop::quit);
    waiting.exec();
    if (asking.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;
    }
    return asking.get();
}

/// A change of the window's, as a page hands it to the store's worker.
void watchLater(KorvaneApp& korvane, std::int64_t trackId, const QString& name = u"Held"_s)
{
    korvane.pageContext().storeWorker.write(u"Watch \u201C%1\u201D"_s.arg(name), [trackId](ModelContext& store) {
        WatchedApp watched = test::watchedRecord(trackId);
        store.insert(watched);
    });
}

QAction* menuItem(QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

/// An item of a menu of the window's menu bar.
QAction* menuBarItem(QWidget& window, const QString& menu, const QString& item)
{
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        for (QAction* entry : bar->actions()) {
            if (entry->menu() != nullptr && test::shownText(entry->text()) == menu) {
                return test::actionNamed(*entry->menu(), item);
            }
        }
    }
    return nullptr;
}

/// Opens `answer` once Quit shows that it waits, from whichever event loop runs then (the session's
/// end waits in one of its own), and notes that the wait was shown.
void openOnceTheWaitShows(QObject& owner, test::Gate& answer, bool& shown)
{
    auto* poll = new QTimer(&owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &answer, &shown] {
        if (quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s) {
            shown = true;
            answer.open();
            poll->stop();
        }
    });
    poll->start(20);
}

/// The changes whose writes reach the store's worker only once the App Store answered.
enum class ChangeOnItsWay
{
    move,
    scan,
    sample,
};

/// An app as the fake store answers for it in any storefront; its bundle is named after its id.
std::string storeRecord(std::int64_t id)
{
    const nlohmann::json app{{"trackId", id},          {"trackName", id == 7 ? "Notes" : "App " + std::to_string(id)},
                             {"kind", "mac-software"}, {"bundleId", "com.example.app" + std::to_string(id)},
                             {"currency", "USD"},      {"price", id <= 6 ? 4.99 : 0.0},
                             {"version", "1.0"}};
    return app.dump();
}

/// The lookups by id and by bundle (the scan's) of storeRecord().
test::FakeReply lookupReply(const test::RecordedRequest& request)
{
    static const auto byId = test::lookupAnswer(storeRecord);
    const std::string bundle = test::queryValue(request, "bundleId");
    if (bundle.empty()) {
        return byId(request);
    }
    const std::int64_t id = std::stoll(bundle.substr(bundle.find_first_of("0123456789")));
    return test::FakeReply::json(R"({"resultCount":1,"results":[)" + storeRecord(id) + "]}");
}

/// Whether the request is the one the change waits for.
bool isTheChangesRequest(ChangeOnItsWay change, const test::RecordedRequest& request)
{
    switch (change) {
    case ChangeOnItsWay::move:
        return request.path == "/lookup" && test::queryValue(request, "country") == "de";
    case ChangeOnItsWay::scan:
        return request.path == "/lookup" && !test::queryValue(request, "bundleId").empty();
    case ChangeOnItsWay::sample:
        return request.path.starts_with("/us/mac/charts/");
    }
    return false;
}

/// The fake store on which the application's lookups land, its answer to the change's own request
/// held back by `answer`.
void serveTheStore(test::FakeStore& web, test::Gate& answer, ChangeOnItsWay change)
{
    web.answerWith("/lookup", lookupReply);
    web.answerPrefix("/us/mac/charts/", test::FakeReply::html(test::freeAndPaidChartPage({7, 8, 9}, {1, 2, 3, 4})));
    web.setOnRequest([&answer, change](const test::RecordedRequest& request) {
        if (isTheChangesRequest(change, request)) {
            answer.wait();
        }
    });
}

/// Notes, watched in the United States at $4.99, once the price check the application started with has
/// ended: the fake store sells Notes free, and a check that read the watchlist after the watch would
/// store that drop (the watchlist then lists Notes under Price Drops as well).
void watchNotes(KorvaneApp& korvane)
{
    QTRY_VERIFY(test::launchPriceCheckEnded(korvane.services()));
    WatchedApp notes(test::appRecord(7, "Notes", 4.99), Platform::mac, "us");
    korvane.store().mainContext().insert(notes);
    korvane.store().mainContext().save();
}

/// The watchlist's row menu, as the Menu key opens it, then Move to Storefront…, Germany and Move.
void startMove(KorvaneApp& korvane, MainWindow& window, QPointer<QWidget>& from)
{
    korvane.appState().setSidebarSelection(SidebarItem::watchlist);
    WatchlistPage* page = nullptr;
    QTRY_VERIFY((page = window.findChild<WatchlistPage*>()) != nullptr && page->isVisible());
    QTRY_COMPARE(page->model().rowCount(), 1);
    page->list().setCurrentIndex(page->model().index(0));
    QTest::keyClick(&page->list(), Qt::Key_Menu);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = page->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) != nullptr &&
                menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(test::actionNamed(*menu, u"Move to Storefront…"_s)).center());
    MoveStorefrontSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = page->findChild<MoveStorefrontSheet*>()) != nullptr && sheet->isVisible());
    auto* picker = sheet->findChild<QComboBox*>(u"storefrontPicker"_s);
    picker->setCurrentIndex(picker->findData(u"de"_s));
    // Guarded before the click: a move that ends closes the sheet, which deletes itself.
    from = sheet;
    QTest::mouseClick(&sheet->moveButton(), Qt::LeftButton);
}

/// Notes watched, then its move started as startMove() does, until its lookup reached the fake store.
void startMoveOnItsWay(KorvaneApp& korvane, MainWindow& window, test::FakeStore& web, QPointer<QWidget>& sheet)
{
    watchNotes(korvane);
    if (QTest::currentTestFailed()) {
        return;
    }
    startMove(korvane, window, sheet);
    if (QTest::currentTestFailed()) {
        return;
    }
    QTRY_VERIFY(std::ranges::any_of(web.requestsFor("/lookup"), [](const test::RecordedRequest& request) {
        return isTheChangesRequest(ChangeOnItsWay::move, request);
    }));
}

/// The change started through the control a user presses; `from` is the window the user is in then.
void startChange(ChangeOnItsWay change, KorvaneApp& korvane, MainWindow& window, const QString& folder,
                 QPointer<QWidget>& from)
{
    switch (change) {
    case ChangeOnItsWay::move: {
        watchNotes(korvane);
        if (!QTest::currentTestFailed()) {
            startMove(korvane, window, from);
        }
        return;
    }
    case ChangeOnItsWay::scan: {
        const std::filesystem::path applications = std::filesystem::path(folder.toStdString()) / "Applications";
        std::filesystem::create_directories(applications);
        test::makeBundle(applications, "App 1.app", {{"CFBundleIdentifier", "com.example.app1"}});
        korvane.defaults().set(SettingsKeys::applicationsFolderBookmark.key, applications.string());
        korvane.appState().setSidebarSelection(SidebarItem::myApps);
        QToolButton* scan = nullptr;
        QTRY_VERIFY((scan = window.findChild<QToolButton*>(u"scanApplicationsFolder"_s)) != nullptr &&
                    scan->isVisible());
        QTest::mouseClick(scan, Qt::LeftButton);
        from = &window;
        return;
    }
    case ChangeOnItsWay::sample: {
        korvane.showSettings();
        QWidget* settings = korvane.settingsWindow();
        QPushButton* load = nullptr;
        QTRY_VERIFY((load = settings->findChild<QPushButton*>(u"loadSampleButton"_s)) != nullptr && load->isVisible());
        QTest::mouseClick(load, Qt::LeftButton);
        from = settings;
        return;
    }
    }
}

/// Whether what the change writes is stored.
bool changeStored(ChangeOnItsWay change, KorvaneApp& korvane)
{
    ModelContext& store = korvane.store().mainContext();
    switch (change) {
    case ChangeOnItsWay::move:
        return store.fetchCount<WatchedApp>(Predicate::equal("country", "de")) == 1;
    case ChangeOnItsWay::scan:
        return store.fetchCount<OwnedApp>() == 1;
    case ChangeOnItsWay::sample:
        return store.fetchCount<WatchedApp>() > 0;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(ChangeOnItsWay)
Q_DECLARE_METATYPE(std::optional<ChangeOnItsWay>)

/// Quit from every window, sheets included, and what it does with the changes still on their way
/// to the store.
class QuitTest : public QObject
{
    Q_OBJECT

private slots:

    // Each test starts with no settings and an empty library, in folders of its own.
    void init() { m_folders.begin(); }

    // A test that failed half-way may leave a box that hangs on no window (Quit's prompt once the
    // last window closed): it goes, so that the next test meets only its own.
    void cleanup()
    {
        SystemTray::setProbe({});
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(window) != nullptr) {
                delete window;
            }
        }
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void ctrlQQuitsWhileASheetIsOpen_data()
    {
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("whatsNewSeen");
        QTest::addColumn<bool>("newCollection");
        QTest::newRow("onboarding") << false << false << false;
        QTest::newRow("What's New at start") << true << false << false;
        QTest::newRow("New Collection") << true << true << true;
    }

    void ctrlQQuitsWhileASheetIsOpen()
    {
        QFETCH(bool, onboarded);
        QFETCH(bool, whatsNewSeen);
        QFETCH(bool, newCollection);
        storeFirstRunSheetsSeen(onboarded, whatsNewSeen);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        if (newCollection) {
            korvane.appState().setSidebarSelection(SidebarItem::collections);
            QPushButton* create = nullptr;
            QTRY_VERIFY((create = window.findChild<QPushButton*>(u"newCollection"_s)) != nullptr &&
                        create->isVisible());
            create->click();
        }
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QWidget* sheet = QApplication::activeModalWidget();
        // The sheet takes the keyboard once it is shown (a window-modal dialog counts itself active
        // with its window before that).
        QTRY_COMPARE(QApplication::activeWindow(), sheet);

        QCOMPARE(exitCodeOfLoopAfter([sheet] { QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier); }), 0);
        // Quitting is no answer to the sheet: it comes back at the next start.
        QCOMPARE(korvane.defaults().boolean(SettingsKeys::hasOnboarded), onboarded);
        const auto seen = korvane.defaults().defaults().string(SettingsKeys::lastSeenWhatsNewVersion.key);
        QCOMPARE(seen.value_or("") == WhatsNew::kVersion, whatsNewSeen);
    }

    // Another program holds the store's write lock while a change waits for it: Quit shows the wait
    // over a window that still answers, and ends once the change is saved.
    void quitWaitsForAChangeHeldBackByTheLock()
    {
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        test::HeldWriteLock lock(korvane.store());
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr);
            QCOMPARE(quitPrompt()->windowTitle(), u"Saving Changes"_s);
            QVERIFY(window.isVisible());
            lock.release();
        });
        QCOMPARE(code, 0);
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(), std::int64_t(1));
    }

    // A change that fails while Quit waits is named in the window; the user quits anyway or stays.
    void aChangeThatFailsWhileQuitWaitsIsTold_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Stay") << u"stay"_s << kStayedCode;
        QTest::newRow("Quit Anyway") << u"quitAnyway"_s << 0;
    }

    void aChangeThatFailsWhileQuitWaitsIsTold()
    {
        QFETCH(QString, choice);
        QFETCH(int, exitCode);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        test::FullDisk full(korvane.store().file());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));

        const int code = exitCodeOfLoopAfter([&] {
            // Asked for here, with Quit next in the same turn of the loop: a change asked for before
            // the loop runs may fail before Quit is pressed, and is then told by its own alert.
            watchLater(korvane, 5);
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            const QString told = quitPrompt()->text();
            QVERIFY2(told.startsWith(u"This change could not be saved:"_s), qPrintable(told));
            QVERIFY2(told.contains(u"Watch \u201CHeld\u201D (The disk is full)"_s), qPrintable(told));
            quitPrompt()->findChild<QPushButton*>(choice)->click();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
        });
        QCOMPARE(code, exitCode);
    }

    // Changes that fail one after another while the wait is shown: the prompt that follows the wait
    // hangs on the window, not on the wait that closes, and lists them all, the one box that tells
    // them. So it does when no window is active right then, as while a window manager has yet to
    // activate the next one: a prompt on no window may end up behind the main window.
    void changesThatFailWhileTheWaitIsShownAreAllListed_data()
    {
        QTest::addColumn<bool>("noWindowActive");
        QTest::newRow("the window active") << false;
        QTest::newRow("no window active") << true;
    }

    void changesThatFailWhileTheWaitIsShownAreAllListed()
    {
        QFETCH(bool, noWindowActive);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        test::HeldWriteLock lock(korvane.store());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        watchLater(korvane, 5, u"Five"_s);
        watchLater(korvane, 6, u"Six"_s);

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            if (noWindowActive) {
                QApplication::setActiveWindow(nullptr);
            }
            lock.release();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Changes Not Saved"_s);
            const QString told = quitPrompt()->text();
            QVERIFY2(told.startsWith(u"These changes could not be saved:"_s), qPrintable(told));
            QVERIFY2(told.contains(u"Watch \u201CFive\u201D ("_s) && told.contains(u"Watch \u201CSix\u201D ("_s),
                     qPrintable(told));
            QVERIFY2(quitPrompt()->parentWidget() != nullptr && quitPrompt()->parentWidget()->window() == &window,
                     "the prompt hangs on no window");
            QVERIFY2(shownBox(u"changeNotSavedAlert"_s) == nullptr, "the failures opened a second box");
            quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
        });
        QCOMPARE(code, 0);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Without a tray, a change that fails while Quit waits is told in Quit's prompt alone: no other
    // box whose OK, closing the last window, would answer Quit. A quit Qt posts meanwhile shows
    // the prompt again; only its answer decides.
    void aFailureWhileQuitWaitsWithoutATrayIsToldInOneBox_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Stay") << u"stay"_s << kStayedCode;
        QTest::newRow("Quit Anyway") << u"quitAnyway"_s << 0;
    }

    void aFailureWhileQuitWaitsWithoutATrayIsToldInOneBox()
    {
        QFETCH(QString, choice);
        QFETCH(int, exitCode);
        SystemTray::setProbe([] { return false; });
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, korvane::test::kUnhurriedWaitMs));
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        test::HeldWriteLock lock(korvane.store());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            window->close();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            lock.release();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            QVERIFY2(shownBox(u"changeNotSavedAlert"_s) == nullptr, "the failure opened a second box");
            QApplication::quit();
            QVERIFY2(quitPrompt() != nullptr, "a quit from Qt closed the prompt unanswered");
            quitPrompt()->findChild<QPushButton*>(choice)->click();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
        });
        QCOMPARE(code, exitCode);
        if (code == kStayedCode) {
            QVERIFY2(WindowLocator::find() != nullptr && WindowLocator::find()->isVisible(), "no window came back");
        }
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Korvane started again while Quit waits: the start is answered by this application, which
    // stays with its window shown; the changes go on to the store, and one that failed during the
    // wait is told by the window as any other.
    void aStartWhileQuitWaitsCallsOffTheQuit_data()
    {
        QTest::addColumn<bool>("closeLastWindow");
        QTest::newRow("Ctrl+Q") << false;
        QTest::newRow("the last window closed, no tray") << true;
    }

    void aStartWhileQuitWaitsCallsOffTheQuit()
    {
        QFETCH(bool, closeLastWindow);
        if (closeLastWindow) {
            SystemTray::setProbe([] { return false; });
        }
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, korvane::test::kUnhurriedWaitMs));
        SingleInstance instance;
        QVERIFY(instance.claim());
        korvane.answerLaunches(instance);
        instance.listen();
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        StoreWorker& worker = korvane.pageContext().storeWorker;
        QSignalSpy failed(&worker, &StoreWorker::changeNotSaved);
        test::Gate held{test::Gate::workerCap};
        test::Gate busy{test::Gate::workerCap};
        QProcess start;

        const int code = exitCodeOfLoopAfter([&] {
            // The change fails once Quit waits for it; the job after it keeps Quit waiting. Were it
            // to fail before the window closed, its alert would be a window left open, and Qt would
            // not take the close for the last window's.
            worker.run([&held](ModelContext&) { held.wait(); });
            watchLater(korvane, 5);
            worker.run([&busy](ModelContext&) { busy.wait(); });
            if (closeLastWindow) {
                window->close();
            } else {
                QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            }
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            held.open();
            QTRY_COMPARE(failed.count(), 1);
            auto environment = test::childProcessEnvironment();
            environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
            start.setProcessEnvironment(environment);
            start.start(QStringLiteral(KORVANE_EXECUTABLE), {});
            QTRY_VERIFY_WITH_TIMEOUT(start.state() == QProcess::NotRunning, kQuitTimeoutMs);
            QCOMPARE(start.exitCode(), 0);
            QVERIFY2(quitPrompt() == nullptr, "the wait is still shown");
            QVERIFY(WindowLocator::find() != nullptr && WindowLocator::find()->isVisible());
            QTRY_VERIFY(shownBox(u"changeNotSavedAlert"_s) != nullptr);
            QCOMPARE(shownBox(u"changeNotSavedAlert"_s)->text(),
                     u"This change could not be saved:\nWatch \u201CHeld\u201D"_s);
            busy.open();
            // After the job Quit gave the worker: a quit it would still make comes first.
            const QPointer<QObject> application(qApp);
            worker.run(
                [application](ModelContext&) { postToMain(application, [] { QCoreApplication::exit(kStayedCode); }); });
        });
        held.open();
        busy.open();
        QCOMPARE(code, kStayedCode);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Once Quit has decided, the application answers no start, even while it still runs its events
    // on the way out: told "shown", the start would leave, and its window would go with this one.
    void aStartAfterQuitHasDecidedIsNotAnswered_data()
    {
        QTest::addColumn<bool>("changeLeft");
        QTest::newRow("Ctrl+Q, nothing to save") << false;
        QTest::newRow("Quit Anyway while a change waits") << true;
    }

    void aStartAfterQuitHasDecidedIsNotAnswered()
    {
        QFETCH(bool, changeLeft);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        SingleInstance instance;
        QVERIFY(instance.claim());
        korvane.answerLaunches(instance);
        instance.listen();
        QCOMPARE(askedByAnotherStart(), std::optional(true));
        QSignalSpy shown(&instance, &SingleInstance::showRequested);
        std::optional<test::HeldWriteLock> lock;
        if (changeLeft) {
            lock.emplace(korvane.store());
        }
        std::optional<bool> answered;
        QObject::connect(&korvane.appSignals(), &AppSignals::quitting, &instance,
                         [&answered] { answered = askedByAnotherStart(); });

        const int code = exitCodeOfLoopAfter([&] {
            if (changeLeft) {
                watchLater(korvane, 5);
            }
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            if (changeLeft) {
                QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
                quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
            }
        });
        QCOMPARE(code, 0);
        QVERIFY2(answered.has_value(), "no answer came");
        QVERIFY2(!*answered, "the ending application told a start that it showed its window");
        QCOMPARE(shown.count(), 0);
    }

    // Without a tray, closing the last window is Quit: it waits for the changes on their way to the
    // store, shown alone once the wait lasts; staying brings a window back.
    void closingTheLastWindowWaitsForTheChanges_data()
    {
        QTest::addColumn<bool>("stay");
        QTest::newRow("saved, then quits") << false;
        QTest::newRow("Stay") << true;
    }

    void closingTheLastWindowWaitsForTheChanges()
    {
        QFETCH(bool, stay);
        SystemTray::setProbe([] { return false; });
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, korvane::test::kUnhurriedWaitMs));
        const std::int64_t watchedBefore = korvane.store().mainContext().fetchCount<WatchedApp>();
        test::HeldWriteLock lock(korvane.store());
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            window->close();
            QTRY_VERIFY(quitPrompt() != nullptr);
            QCOMPARE(quitPrompt()->windowTitle(), u"Saving Changes"_s);
            if (stay) {
                quitPrompt()->findChild<QPushButton*>(u"stay"_s)->click();
                QTRY_VERIFY(qobject_cast<MainWindow*>(WindowLocator::find()) != nullptr);
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
            }
            lock.release();
        });
        QCOMPARE(code, stay ? kStayedCode : 0);
        QTRY_COMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(), watchedBefore + 1);
    }

    // An import that fails while Quit waits is told in Quit's list alone: its own alert does not
    // open under the list, nor after Stay, as the list told it. So it is when another program holds
    // the store until the wait for it times out.
    void anImportThatFailsWhileQuitWaitsIsToldOnce_data()
    {
        QTest::addColumn<bool>("storeLocked");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a library") << false << u"other.json"_s << u""_s;
        QTest::newRow("the store locked") << true << u"library.json"_s << u"Another program is using the library"_s;
    }

    void anImportThatFailsWhileQuitWaitsIsToldOnce()
    {
        QFETCH(bool, storeLocked);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        QTemporaryDir folder;
        const QString path = folder.filePath(file);
        if (storeLocked) {
            QVERIFY(QFile::copy(QString::fromStdString((test::ownFixturesDir() / "library" / "library.json").string()),
                                path));
        } else {
            std::ofstream(path.toStdString()) << R"({"hello": "world"})";
        }
        QAction* import = menuItem(window, u"Import Library\u2026"_s);
        QVERIFY(import != nullptr);
        import->trigger();
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QFileDialog*>(u"importDialog"_s)) != nullptr);
        // The job before the import, or another program's hold on the store, keeps it waiting until
        // Quit waits for it.
        test::Gate busy{test::Gate::workerCap};
        std::optional<test::HeldWriteLock> lock;
        if (storeLocked) {
            lock.emplace(korvane.store());
        } else {
            korvane.pageContext().storeWorker.run([&busy](ModelContext&) { busy.wait(); });
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            if (storeLocked) {
                // The wait for the lock runs out now rather than after the store's time-out.
                korvane.store().abandonWaits();
            }
            busy.open();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            const QString told = quitPrompt()->text();
            QVERIFY2(told.contains(u"Import the library \u201C%1\u201D (%2"_s.arg(file, reason)), qPrintable(told));
            QVERIFY2(shownBox(u"importAlert"_s) == nullptr, "the import's alert opened under Quit's list");
            quitPrompt()->findChild<QPushButton*>(u"stay"_s)->click();
            QVERIFY2(shownBox(u"importAlert"_s) == nullptr, "the import's alert told the listed failure again");
            QCoreApplication::exit(kStayedCode);
        });
        busy.open();
        QCOMPARE(code, kStayedCode);
    }

    // A failure still shown, not yet dismissed, when Quit is asked for is one Quit lists and asks
    // about, in one box: its own box closes, and comes back only when the user stays without the
    // list having named it.
    void aFailureStillShownWhenQuitIsAskedIsListed_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("exitCode");
        for (const QString& box : {u"changeNotSavedAlert"_s, u"importAlert"_s}) {
            QTest::addRow("%s, Stay", qPrintable(box)) << box << u"stay"_s << kStayedCode;
            QTest::addRow("%s, Quit Anyway", qPrintable(box)) << box << u"quitAnyway"_s << 0;
        }
    }

    void aFailureStillShownWhenQuitIsAskedIsListed()
    {
        QFETCH(QString, box);
        QFETCH(QString, choice);
        QFETCH(int, exitCode);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        QTemporaryDir folder;
        QString named;
        if (box == u"importAlert"_s) {
            const QString notLibrary = folder.filePath(u"other.json"_s);
            std::ofstream(notLibrary.toStdString()) << R"({"hello": "world"})";
            menuItem(window, u"Import Library\u2026"_s)->trigger();
            QFileDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = window.findChild<QFileDialog*>(u"importDialog"_s)) != nullptr);
            dialog->selectFile(notLibrary);
            static_cast<QDialog*>(dialog)->accept();
            named = u"Import the library \u201Cother.json\u201D ("_s;
        } else {
            test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
            watchLater(korvane, 5);
            named = u"Watch \u201CHeld\u201D (Refused by the test)"_s;
        }
        QTRY_VERIFY(shownBox(box) != nullptr);

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(shownBox(box), Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            QVERIFY2(quitPrompt()->text().contains(named), qPrintable(quitPrompt()->text()));
            QTRY_VERIFY2(shownBox(box) == nullptr, "the failure is told in two boxes");
            quitPrompt()->findChild<QPushButton*>(choice)->click();
            QVERIFY2(shownBox(box) == nullptr, "the box came back with a failure the list named");
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
        });
        QCOMPARE(code, exitCode);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Staying while Quit still waits: the failures that came meanwhile, which no list named, are
    // told by the window then.
    void stayingWhileQuitWaitsTellsTheFailuresItHeldBack()
    {
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        StoreWorker& worker = korvane.pageContext().storeWorker;
        QSignalSpy failed(&worker, &StoreWorker::changeNotSaved);
        test::Gate held{test::Gate::workerCap};
        test::Gate busy{test::Gate::workerCap};

        const int code = exitCodeOfLoopAfter([&] {
            // The change fails once Quit waits for it; the job after it keeps Quit waiting.
            worker.run([&held](ModelContext&) { held.wait(); });
            watchLater(korvane, 5);
            worker.run([&busy](ModelContext&) { busy.wait(); });
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            held.open();
            QTRY_COMPARE(failed.count(), 1);
            QVERIFY2(shownBox(u"changeNotSavedAlert"_s) == nullptr, "the failure opened a box under the wait");
            quitPrompt()->findChild<QPushButton*>(u"stay"_s)->click();
            QTRY_VERIFY2(shownBox(u"changeNotSavedAlert"_s) != nullptr, "the failure held back is told nowhere");
            QCOMPARE(shownBox(u"changeNotSavedAlert"_s)->text(),
                     u"This change could not be saved:\nWatch \u201CHeld\u201D"_s);
            busy.open();
            QCoreApplication::exit(kStayedCode);
        });
        held.open();
        busy.open();
        QCOMPARE(code, kStayedCode);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // A change the user asked for whose write reaches the store's worker only once the App Store
    // answered: Quit waits for it from the moment it was asked for, and ends once it is saved.
    void quitWaitsForAChangeOnItsWayToTheStore_data()
    {
        QTest::addColumn<ChangeOnItsWay>("change");
        QTest::newRow("Move to Storefront") << ChangeOnItsWay::move;
        QTest::newRow("the Applications folder's scan") << ChangeOnItsWay::scan;
        QTest::newRow("Load Sample Data") << ChangeOnItsWay::sample;
    }

    void quitWaitsForAChangeOnItsWayToTheStore()
    {
        QFETCH(ChangeOnItsWay, change);
        // Before the store that waits for it: it outlives the store's threads.
        test::Gate answer;
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        test::ScopedEnv pages("KORVANE_WEB_URL", web.baseUrl());
        serveTheStore(web, answer, change);
        storeFirstRunSheetsSeen(true, true);
        QTemporaryDir folder;
        KorvaneApp korvane;
        korvane.appState().setCountry("us");
        korvane.appState().setPlatform(Platform::mac);
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        QPointer<QWidget> from;
        startChange(change, korvane, window, folder.path(), from);
        if (QTest::currentTestFailed()) {
            answer.open();
            return;
        }
        QTRY_VERIFY(std::ranges::any_of(web.requests(), [change](const test::RecordedRequest& request) {
            return isTheChangesRequest(change, request);
        }));

        QObject polls;
        bool waitShown = false;
        const int code = exitCodeOfLoopAfter([&] {
            openOnceTheWaitShows(polls, answer, waitShown);
            QTest::keyClick(from, Qt::Key_Q, Qt::ControlModifier);
        });
        answer.open();
        QVERIFY2(waitShown, "Quit went ahead without waiting for the change");
        QCOMPARE(code, 0);
        QVERIFY2(changeStored(change, korvane), "the change was not saved");
    }

    // Every way out waits for a move whose lookup is on its way: the keyboard, the File menu, the
    // tray's menu, the last window's close without a tray (which takes the move's sheet with it)
    // and the session's end.
    void everyWayOutWaitsForAMoveOnItsWay_data()
    {
        QTest::addColumn<QString>("way");
        for (const QString& way : {u"Ctrl+Q"_s, u"the File menu"_s, u"the tray's menu"_s, u"the last window closed"_s,
                                   u"the session's end"_s}) {
            QTest::newRow(qPrintable(way)) << way;
        }
    }

    void everyWayOutWaitsForAMoveOnItsWay()
    {
        QFETCH(QString, way);
        const bool tray = way == u"the tray's menu"_s;
        SystemTray::setProbe([tray] { return tray; });
        // Before the store that waits for it: it outlives the store's threads.
        test::Gate answer;
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        serveTheStore(web, answer, ChangeOnItsWay::move);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, korvane::test::kUnhurriedWaitMs));
        QPointer<QWidget> sheet;
        startMoveOnItsWay(korvane, *window, web, sheet);
        if (QTest::currentTestFailed()) {
            answer.open();
            return;
        }

        QObject polls;
        bool waitShown = false;
        const int code = exitCodeOfLoopAfter([&] {
            openOnceTheWaitShows(polls, answer, waitShown);
            if (way == u"Ctrl+Q"_s) {
                QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
            } else if (way == u"the File menu"_s) {
                menuBarItem(*window, u"File"_s, u"Quit Korvane"_s)->trigger();
            } else if (tray) {
                QVERIFY(korvane.trayIcon() != nullptr);
                test::actionNamed(korvane.trayIcon()->menu(), u"Quit Korvane"_s)->trigger();
            } else if (way == u"the last window closed"_s) {
                window->close();
            } else {
                auto* session = qApp->findChild<QSessionManager*>();
                QVERIFY(session != nullptr);
                emit qApp->commitDataRequest(*session);
                // The session goes on once this returns: the move must be saved by then.
                QVERIFY2(waitShown, "the session's end went on without waiting for the move");
                QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "de")),
                         std::int64_t(1));
            }
        });
        answer.open();
        QVERIFY2(waitShown, "Quit went ahead without waiting for the move");
        QCOMPARE(code, 0);
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "de")),
                 std::int64_t(1));
    }

    // The last window closes while a move's lookup waits on the store: the page and the sheet the
    // move came from go with it, and the move goes on by itself to its end, saved, or told in Quit's
    // list. With a tray the application stays, and a move not saved is told in a box of its own.
    void aMoveOutlivesTheWindowItCameFrom_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("ending");
        QTest::newRow("moved") << false << u"moved"_s;
        QTest::newRow("not sold there") << false << u"refused"_s;
        QTest::newRow("not saved") << false << u"notSaved"_s;
        QTest::newRow("with a tray, moved") << true << u"moved"_s;
        QTest::newRow("with a tray, not saved") << true << u"notSaved"_s;
    }

    void aMoveOutlivesTheWindowItCameFrom()
    {
        QFETCH(bool, tray);
        QFETCH(QString, ending);
        SystemTray::setProbe([tray] { return tray; });
        // Before the store that waits for it: it outlives the store's threads.
        test::Gate answer;
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        serveTheStore(web, answer, ChangeOnItsWay::move);
        if (ending == u"refused"_s) {
            web.answerWith("/lookup", [](const test::RecordedRequest& request) {
                return test::queryValue(request, "country") == "de"
                           ? test::FakeReply::json(R"({"resultCount":0,"results":[]})")
                           : lookupReply(request);
            });
        }
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, korvane::test::kUnhurriedWaitMs));
        QPointer<QWidget> sheet;
        startMoveOnItsWay(korvane, *window, web, sheet);
        if (QTest::currentTestFailed()) {
            answer.open();
            return;
        }
        if (ending == u"notSaved"_s) {
            test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        }
        const QPointer<WatchlistPage> page = window->findChild<WatchlistPage*>();

        const int code = exitCodeOfLoopAfter([&] {
            window->close();
            QTRY_VERIFY2(page.isNull() && sheet.isNull(), "the page outlived its window");
            answer.open();
            const QString move = u"Move \u201CNotes\u201D to the Germany store ("_s;
            if (tray) {
                if (ending == u"notSaved"_s) {
                    QTRY_VERIFY(shownBox(u"changeNotSavedAlert"_s) != nullptr);
                    QVERIFY2(shownBox(u"changeNotSavedAlert"_s)->text().contains(move.chopped(2)),
                             qPrintable(shownBox(u"changeNotSavedAlert"_s)->text()));
                } else {
                    QTRY_COMPARE(
                        korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "de")),
                        std::int64_t(1));
                }
                QCoreApplication::exit(kStayedCode);
            } else if (ending != u"moved"_s) {
                QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
                QVERIFY2(quitPrompt()->text().contains(move), qPrintable(quitPrompt()->text()));
                quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
            }
        });
        answer.open();
        QCOMPARE(code, tray ? kStayedCode : 0);
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "de")),
                 std::int64_t(ending == u"moved"_s ? 1 : 0));
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(), std::int64_t(1));
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // A change that turns out not to be done while Quit waits for it is listed, as a change not
    // saved is: a move the store does not sell there, a sample load or an Applications folder's scan
    // that cannot reach the store. Its screen's own word on it waits too: listed, it is told once.
    void aChangeRefusedWhileQuitWaitsIsListed_data()
    {
        QTest::addColumn<ChangeOnItsWay>("change");
        QTest::addColumn<QString>("listed");
        QTest::newRow("Move to Storefront, not sold there")
            << ChangeOnItsWay::move
            << u"Move \u201CNotes\u201D to the Germany store (Notes isn't available on the Germany store)"_s;
        QTest::newRow("Load Sample Data, the store unreachable")
            << ChangeOnItsWay::sample << u"Load the sample library (Couldn't reach the App Store."_s;
        QTest::newRow("the Applications folder's scan, the store unreachable")
            << ChangeOnItsWay::scan
            << u"Save the apps of the Applications folder to My Apps (Couldn't reach the App Store."_s;
    }

    void aChangeRefusedWhileQuitWaitsIsListed()
    {
        QFETCH(ChangeOnItsWay, change);
        QFETCH(QString, listed);
        // Before the store that waits for it: it outlives the store's threads.
        test::Gate answer;
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        test::ScopedEnv pages("KORVANE_WEB_URL", web.baseUrl());
        serveTheStore(web, answer, change);
        // The change's own request is refused; the others are answered.
        web.answerWith("/lookup", [change](const test::RecordedRequest& request) {
            if (change == ChangeOnItsWay::move && test::queryValue(request, "country") == "de") {
                return test::FakeReply::json(R"({"resultCount":0,"results":[]})");
            }
            if (change == ChangeOnItsWay::scan && isTheChangesRequest(change, request)) {
                return test::FakeReply::withStatus(404);
            }
            return lookupReply(request);
        });
        if (change == ChangeOnItsWay::sample) {
            web.answerPrefix("/us/mac/charts/", test::FakeReply::withStatus(404));
        }
        storeFirstRunSheetsSeen(true, true);
        QTemporaryDir folder;
        KorvaneApp korvane;
        korvane.appState().setCountry("us");
        korvane.appState().setPlatform(Platform::mac);
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        QPointer<QWidget> from;
        startChange(change, korvane, window, folder.path(), from);
        if (QTest::currentTestFailed()) {
            answer.open();
            return;
        }
        QTRY_VERIFY(std::ranges::any_of(web.requests(), [change](const test::RecordedRequest& request) {
            return isTheChangesRequest(change, request);
        }));

        QObject polls;
        bool waitShown = false;
        const int code = exitCodeOfLoopAfter([&] {
            openOnceTheWaitShows(polls, answer, waitShown);
            QTest::keyClick(from, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            QVERIFY2(quitPrompt()->text().startsWith(u"This change could not be saved:\n"_s + listed),
                     qPrintable(quitPrompt()->text()));
            QVERIFY2(shownBox(u"myAppsAlert"_s) == nullptr, "the scan's alert opened under Quit's list");
            quitPrompt()->findChild<QPushButton*>(u"stay"_s)->click();
            QVERIFY2(shownBox(u"myAppsAlert"_s) == nullptr, "the scan's alert told the listed failure again");
            QCoreApplication::exit(kStayedCode);
        });
        answer.open();
        QVERIFY(waitShown);
        QCOMPARE(code, kStayedCode);
        if (change == ChangeOnItsWay::move) {
            QCOMPARE(qobject_cast<MoveStorefrontSheet*>(from.data())->errorMessage(),
                     u"Notes isn't available on the Germany store."_s);
        }
    }

    // Load Sample Data pressed in Settings while Quit waits for an earlier change: the load joins
    // the wait, and Korvane quits once it is saved too.
    void aLoadStartedWhileQuitWaitsJoinsTheWait()
    {
        // Before the store that waits for it: it outlives the store's threads.
        test::Gate answer;
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        test::ScopedEnv pages("KORVANE_WEB_URL", web.baseUrl());
        serveTheStore(web, answer, ChangeOnItsWay::sample);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        korvane.appState().setCountry("us");
        korvane.appState().setPlatform(Platform::mac);
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        StoreWorker& worker = korvane.pageContext().storeWorker;
        test::Gate busy{test::Gate::workerCap};

        QObject polls;
        bool waitShown = false;
        const int code = exitCodeOfLoopAfter([&] {
            // The earlier change, kept waiting until the load is on its way.
            worker.run([&busy](ModelContext&) { busy.wait(); });
            watchLater(korvane, 5);
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            QPointer<QWidget> settings;
            startChange(ChangeOnItsWay::sample, korvane, window, {}, settings);
            QTRY_VERIFY(std::ranges::any_of(web.requests(), [](const test::RecordedRequest& request) {
                return isTheChangesRequest(ChangeOnItsWay::sample, request);
            }));
            // Once the earlier change is saved, and Quit had its answer for it, the load may end.
            bool answered = false;
            const QPointer<QObject> application(qApp);
            worker.run(
                [application, &answered](ModelContext&) { postToMain(application, [&answered] { answered = true; }); });
            busy.open();
            QTRY_VERIFY(answered);
            openOnceTheWaitShows(polls, answer, waitShown);
        });
        busy.open();
        answer.open();
        QCOMPARE(code, 0);
        // The earlier change and the sample's watched apps.
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("trackId", std::int64_t(5))),
                 std::int64_t(1));
        QVERIFY2(korvane.store().mainContext().fetchCount<WatchedApp>() > 1, "Korvane quit without the sample load");
    }

    // A Watch (Ctrl+D) in an app's window while Quit lists a change not saved: the list names it
    // while it is on its way, so that Quit Anyway drops nothing the list did not name.
    void aWatchAskedForWhileQuitListsIsNamed()
    {
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        web.answerWith("/lookup", lookupReply);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        QPointer<AppDetailWindow> detail =
            korvane.detailWindows().open(AppRef{7, "us", Platform::mac, "Notes"}, AppWindows::Placement::newWindow);
        WatchButton* watch = nullptr;
        QTRY_VERIFY((watch = detail->findChild<WatchButton*>()) != nullptr && watch->isVisible() && watch->isEnabled());
        // Quit is asked for in the main window, and its list hangs there.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        StoreWorker& worker = korvane.pageContext().storeWorker;
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        test::Gate busy{test::Gate::workerCap};

        const int code = exitCodeOfLoopAfter([&] {
            watchLater(korvane, 5, u"Five"_s);
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
            // A slow store: the Watch waits behind this job.
            worker.run([&busy](ModelContext&) { busy.wait(); });
            detail->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(detail, korvane::test::kUnhurriedWaitMs));
            QTest::keyClick(detail, Qt::Key_D, Qt::ControlModifier);
            QTRY_VERIFY2(
                quitPrompt() != nullptr &&
                    quitPrompt()->text().contains(u"Still being saved:\nAdd \u201CNotes\u201D to the watchlist"_s),
                qPrintable(quitPrompt() != nullptr ? quitPrompt()->text() : QString()));
            QVERIFY2(quitPrompt()->text().contains(u"Watch \u201CFive\u201D ("_s), qPrintable(quitPrompt()->text()));
            quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
        });
        busy.open();
        QCOMPARE(code, 0);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Once Quit has decided, every wait on the store ends with the transfers: the request window
    // of a lookup that the store's limit of requests a minute holds back, whether its caller gave a
    // token (a change on its way) or none (a page's lookup). The application ends before the window
    // would have let the lookup through.
    void quitEndsTheWaitsForTheStoresRequestWindow_data()
    {
        QTest::addColumn<std::optional<ChangeOnItsWay>>("change");
        QTest::newRow("a page's lookup without a token") << std::optional<ChangeOnItsWay>();
        QTest::newRow("Move to Storefront") << std::optional(ChangeOnItsWay::move);
        QTest::newRow("the Applications folder's scan") << std::optional(ChangeOnItsWay::scan);
        QTest::newRow("Load Sample Data") << std::optional(ChangeOnItsWay::sample);
    }

    void quitEndsTheWaitsForTheStoresRequestWindow()
    {
        QFETCH(std::optional<ChangeOnItsWay>, change);
        test::Gate answered;
        answered.open();
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        test::ScopedEnv pages("KORVANE_WEB_URL", web.baseUrl());
        serveTheStore(web, answered, change.value_or(ChangeOnItsWay::move));
        storeFirstRunSheetsSeen(true, true);
        QTemporaryDir folder;
        // Before any request of the application's: the window lets a request through no earlier.
        const MonotonicTime opened = SteadyClock::shared().now();
        auto korvane = std::make_unique<KorvaneApp>();
        korvane->appState().setCountry("us");
        korvane->appState().setPlatform(Platform::mac);
        MainWindow& window = korvane->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        // The store's limit of requests a minute, reached: the next request waits for the window.
        ITunesClient& itunes = korvane->services().clients().itunes;
        CancelToken noWait;
        noWait.cancel();
        // Takes a place in the window while one is free; throws, waiting not at all, once none is.
        const auto takePlace = [&itunes, &noWait] {
            itunes.throttle(noWait);
        };
        for (int place = 0; place < ITunesClient::maxRequestsPerMinute; ++place) {
            try {
                takePlace();
            } catch (const CancelledError&) {
                break;
            }
        }
        QVERIFY_THROWS_EXCEPTION(CancelledError, takePlace());
        std::atomic<bool> lookupCancelled = false;
        QPointer<QWidget> from;
        if (change) {
            startChange(*change, *korvane, window, folder.path(), from);
        } else {
            korvane->services().pagePool().start([&itunes, &lookupCancelled] {
                try {
                    itunes.lookup({8}, "us");
                } catch (const CancelledError&) {
                    lookupCancelled = true;
                } catch (const TransportError& error) {
                    lookupCancelled = error.code() == TransportErrorCode::cancelled;
                }
            });
            from = &window;
        }
        if (QTest::currentTestFailed()) {
            return;
        }

        const int code = exitCodeOfLoopAfter([&] {
            menuBarItem(window, u"File"_s, u"Quit Korvane"_s)->trigger();
            if (change) {
                QTRY_VERIFY2(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s,
                             qPrintable(quitPrompt() != nullptr ? quitPrompt()->windowTitle() : u"no prompt"_s));
                quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
            }
        });
        QCOMPARE(code, 0);
        korvane.reset();
        QVERIFY2(SteadyClock::shared().now() < opened + std::chrono::seconds(60),
                 "the application ended only once the request window let the lookup through");
        if (!change) {
            QVERIFY2(lookupCancelled, "the lookup did not end as cancelled");
        }
    }

    // A change given while Quit waits, after Quit asked the worker: the answer that comes is for
    // the changes before it, so Quit asks again and ends only once this one is saved too.
    void aChangeGivenWhileQuitWaitsIsSavedBeforeTheEnd()
    {
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        StoreWorker& worker = korvane.pageContext().storeWorker;
        QSignalSpy quitting(&korvane.appSignals(), &AppSignals::quitting);
        test::Gate busy{test::Gate::workerCap};
        test::Gate saving{test::Gate::workerCap};

        const int code = exitCodeOfLoopAfter([&] {
            worker.run([&busy](ModelContext&) { busy.wait(); });
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            const std::uint64_t asked = worker.jobsGiven();
            worker.write(u"Watch \u201CLate\u201D"_s, [&saving](ModelContext& store) {
                saving.wait();
                WatchedApp watched = test::watchedRecord(5);
                store.insert(watched);
            });
            busy.open();
            // Quit's answer to its first question came: it asked again, or it ended.
            QTRY_VERIFY(worker.jobsGiven() > asked + 1 || !quitting.isEmpty());
            QVERIFY2(quitting.isEmpty(), "Quit ended while a change given during its wait was being saved");
            saving.open();
        });
        busy.open();
        saving.open();
        QCOMPARE(code, 0);
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("trackId", std::int64_t(5))),
                 std::int64_t(1));
    }

    // A change written while Quit lists a change not saved: the list names it as still being saved
    // until it settles; Quit Anyway meanwhile drops it from the worker's queue, as it drops the
    // changes of a wait.
    void aChangeWrittenWhileQuitListsIsStillBeingSaved_data()
    {
        QTest::addColumn<bool>("quitAnyway");
        QTest::newRow("it settles, then Stay") << false;
        QTest::newRow("Quit Anyway while it saves") << true;
    }

    void aChangeWrittenWhileQuitListsIsStillBeingSaved()
    {
        QFETCH(bool, quitAnyway);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        StoreWorker& worker = korvane.pageContext().storeWorker;
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        test::Gate busy{test::Gate::workerCap};
        const QString stillSaving = u"Still being saved:\nWatch \u201CSix\u201D"_s;

        const int code = exitCodeOfLoopAfter([&] {
            watchLater(korvane, 5, u"Five"_s);
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
            worker.run([&busy](ModelContext&) { busy.wait(); });
            watchLater(korvane, 6, u"Six"_s);
            QTRY_VERIFY2(quitPrompt() != nullptr && quitPrompt()->text().contains(stillSaving),
                         qPrintable(quitPrompt() != nullptr ? quitPrompt()->text() : QString()));
            if (quitAnyway) {
                quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
                return;
            }
            busy.open();
            QTRY_VERIFY2(quitPrompt() != nullptr && !quitPrompt()->text().contains(u"Still being saved"_s),
                         qPrintable(quitPrompt() != nullptr ? quitPrompt()->text() : QString()));
            QVERIFY2(quitPrompt()->text().contains(u"Watch \u201CFive\u201D ("_s), qPrintable(quitPrompt()->text()));
            quitPrompt()->findChild<QPushButton*>(u"stay"_s)->click();
            QCoreApplication::exit(kStayedCode);
        });
        QCOMPARE(code, quitAnyway ? 0 : kStayedCode);
        busy.open();
        worker.waitForDone();
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("trackId", std::int64_t(6))),
                 std::int64_t(quitAnyway ? 0 : 1));
    }

    // A start that connected before Quit decided but asks only after it is not answered either:
    // told "shown", it would leave, and its window would go with this one.
    void aStartConnectedBeforeQuitDecidedIsNotAnswered()
    {
        SingleInstance instance;
        QVERIFY(instance.claim());
        instance.listen();
        QSignalSpy shown(&instance, &SingleInstance::showRequested);
        QLocalSocket early;
        early.connectToServer(SingleInstance::socketPath());
        QVERIFY(early.waitForConnected(kQuitTimeoutMs));
        // Answered, a later start was taken after the early one, which is connected now.
        QCOMPARE(askedByAnotherStart(), std::optional(true));
        QCOMPARE(shown.count(), 1);

        instance.stopAnswering();
        early.write(SingleInstance::kShowRequest);
        QTRY_COMPARE(early.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(early.readAll(), QByteArray());
        QCOMPARE(shown.count(), 1);
    }

    // The move holds its own copy of the page's context: the page's, and its storage, go with the
    // window while the move runs, and the move goes on to its end, saved.
    void aMoveHoldsItsOwnContext()
    {
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        web.answerWith("/lookup", lookupReply);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        watchNotes(korvane);
        if (QTest::currentTestFailed()) {
            return;
        }
        const WatchedApp notes = korvane.store().mainContext().fetch<WatchedApp>().front();
        alignas(PageContext) std::array<std::byte, sizeof(PageContext)> pageStorage{};
        auto* pageContext = new (pageStorage.data()) PageContext(korvane.pageContext());
        auto moving = MoveStorefrontSheet::moveEntry(*pageContext, notes, "de", u"Move \u201CNotes\u201D"_s);
        // The page's context is gone, and its storage holds something else now.
        pageContext->~PageContext();
        pageStorage.fill(std::byte{0});
        QTRY_VERIFY(moving.isReady());
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "de")),
                 std::int64_t(1));
    }

    // Once Quit has decided, the requests still waiting on the store are abandoned: Quit Anyway
    // during a move ends the application at once rather than after the store's time-out, and a start
    // right after it waits for the ending application and opens. The store here takes requests and
    // never answers.
    void quitAnywayDoesNotWaitForTheStore()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        std::vector<std::unique_ptr<QTcpSocket>> held;
        QByteArray asked;
        QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [&asked, socket] { asked += socket->readAll(); });
                held.emplace_back(socket);
            }
        });
        test::ScopedEnv search("KORVANE_SEARCH_URL", "http://127.0.0.1:" + std::to_string(silent.serverPort()));
        storeFirstRunSheetsSeen(true, true);
        auto korvane = std::make_unique<KorvaneApp>();
        MainWindow& window = korvane->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        auto instance = std::make_unique<SingleInstance>();
        QVERIFY(instance->claim());
        korvane->answerLaunches(*instance);
        instance->listen();
        watchNotes(*korvane);
        if (QTest::currentTestFailed()) {
            return;
        }
        QPointer<QWidget> sheet;
        startMove(*korvane, window, sheet);
        QTRY_VERIFY(asked.contains("country=de"));

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
        });
        QCOMPARE(code, 0);
        QProcess start;
        auto environment = test::childProcessEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        start.setProcessEnvironment(environment);
        start.start(QStringLiteral(KORVANE_EXECUTABLE), {});
        QVERIFY(start.waitForStarted());
        QElapsedTimer ending;
        ending.start();
        korvane.reset();
        // The store's time-out is twenty seconds, and a lookup is tried three times: the bound only
        // catches a wait for it, however loaded the machine.
        QVERIFY2(ending.elapsed() < 15000, qPrintable(u"ended after %1 ms"_s.arg(ending.elapsed())));
        instance.reset();
        // The start waited for the ended application, and now answers as the running one.
        QTRY_VERIFY_WITH_TIMEOUT(start.state() != QProcess::Running || SingleInstance::askRunningInstanceToShow(1000),
                                 kQuitTimeoutMs);
        QCOMPARE(start.state(), QProcess::Running);
        start.kill();
        start.waitForFinished();
    }

    // Background work that waits for the store's write lock (a price check, a chart recording)
    // gives up once the application ends, rather than keep the ended process alive for its
    // time-out: the application goes while the lock is still held.
    void theEndedApplicationDoesNotWaitForTheHeldStore()
    {
        storeFirstRunSheetsSeen(true, true);
        auto korvane = std::make_unique<KorvaneApp>();
        MainWindow& window = korvane->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        test::HeldWriteLock lock(korvane->store());
        DataStore& data = *korvane->services().clients().dataStore;
        korvane->services().pagePool().start([&data] {
            try {
                data.recordApps({test::appRecord(9, "Nine")}, "us");
            } catch (const StoreError&) {
                // The held lock outlasts the busy time-out: the write fails, which is not what is tested.
            }
        });

        QCOMPARE(exitCodeOfLoopAfter([&] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); }), 0);
        QElapsedTimer ending;
        ending.start();
        korvane.reset();
        // The store's busy time-out is ten seconds: the bound only catches a wait for it, however
        // loaded the machine.
        QVERIFY2(ending.elapsed() < 8000, qPrintable(u"ended after %1 ms"_s.arg(ending.elapsed())));
    }

private:
    test::RowFolders m_folders;
};

KORVANE_QTEST_MAIN(QuitTest)
#include "QuitTest.moc"
