#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/SingleInstance.h"
#include "app/SystemTray.h"
#include "app/TrayOnlyMode.h"
#include "app/WatchlistMonitor.h"
#include "app/WindowLocator.h"
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/Date.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/ChildProcessEnvironment.h"
#include "support/FirstRunSheets.h"
#include "support/HeldWriteLock.h"
#include "support/LaunchPriceCheck.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindowMenuBar.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/menus/TrayIcon.h"
#include "views/menus/TrayMenu.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

using namespace korvane;

namespace {

// The longest wait for a started application to answer or end: a start in a sanitizer build on a
// loaded machine takes longer than twenty seconds. The waits end as soon as the process does.
constexpr int kProcessTimeoutMs = 60000;

QProcessEnvironment offscreen()
{
    auto environment = test::childProcessEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

using test::skipFirstRunSheets;

// Counts the times a widget is hidden.
class HideCounter : public QObject
{
public:
    explicit HideCounter(QWidget& widget) { widget.installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count += event->type() == QEvent::Hide ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// Where the tray embeds icons as windows, Qt's tray icon is a top-level window of its own: a 22×22
// frameless window that the window manager is told to pass by.
std::unique_ptr<QWidget> showTrayIconWindow()
{
    auto window =
        std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    window->setObjectName(QStringLiteral("QSystemTrayIconSys"));
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->resize(22, 22);
    window->show();
    return window;
}

// Runs the event loop after `start` until the application quits: 0, or 1 when it went on running.
int exitCodeAfter(const std::function<void()>& start)
{
    QTimer::singleShot(0, qApp, start);
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(kProcessTimeoutMs);
    return QApplication::exec();
}

void writeUnreadableStore(const std::filesystem::path& store)
{
    std::filesystem::create_directories(store.parent_path());
    std::ofstream out(store, std::ios::binary);
    out << std::string(4096, '\x5a');
}

// The running instance answers only after it has shown its main window.
bool answersWithItsMainWindow()
{
    return SingleInstance::askRunningInstanceToShow(500);
}

} // namespace

class AppStartTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

private slots:

    void init() { m_folders.begin(); }

    void cleanup()
    {
        TrayOnlyMode::apply(false);
        SystemTray::setProbe({});
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void argumentsThatAreNoCommandStartTheWindowedApplication_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("an unknown dash option") << QStringList{"--frobnicate"};
    }

    void argumentsThatAreNoCommandStartTheWindowedApplication()
    {
        QFETCH(QStringList, arguments);
        QProcess first;
        first.setProcessEnvironment(offscreen());
        first.start(KORVANE_EXECUTABLE, arguments);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(answersWithItsMainWindow(), kProcessTimeoutMs);

        // A second launch hands over to the first and leaves.
        QProcess second;
        second.setProcessEnvironment(offscreen());
        second.start(KORVANE_EXECUTABLE, {});
        QVERIFY(second.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Killed, it leaves its lock behind; the next start takes it over.
        first.kill();
        QVERIFY(first.waitForFinished(kProcessTimeoutMs));
    }

    // An instance that is ending holds its lock but answers no more: a launch meanwhile waits for
    // it to end, and then runs.
    void aLaunchWhileTheRunningInstanceEndsRunsOnceItHasEnded()
    {
        auto ending = std::make_unique<SingleInstance>();
        QVERIFY(ending->claim());
        QLocalServer silent;
        QLocalServer::removeServer(SingleInstance::socketPath());
        QVERIFY(silent.listen(SingleInstance::socketPath()));
        QProcess launch;
        launch.setProcessEnvironment(offscreen());
        launch.start(KORVANE_EXECUTABLE, {});
        QVERIFY(launch.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kProcessTimeoutMs);

        // The instance ends: its lock and its socket go.
        silent.nextPendingConnection()->abort();
        silent.close();
        ending.reset();
        QTRY_VERIFY_WITH_TIMEOUT(answersWithItsMainWindow(), kProcessTimeoutMs);
        QCOMPARE(launch.state(), QProcess::Running);
        launch.kill();
        QVERIFY(launch.waitForFinished(kProcessTimeoutMs));
    }

    void commandLineAnswersOpenNoWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("--version") << QStringList{"--version"} << 0;
        QTest::newRow("a word that is no command") << QStringList{"frobnicate"} << 2;
    }

    void commandLineAnswersOpenNoWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(KORVANE_EXECUTABLE, arguments);
        QVERIFY(process.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(!SingleInstance::askRunningInstanceToShow(200), "no windowed application runs");
    }

    void aBadStoreHostOverrideStopsTheStartWithItsOwnMessage()
    {
        auto environment = offscreen();
        environment.insert("KORVANE_SEARCH_URL", "ftp://example.com");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(KORVANE_EXECUTABLE, {});
        QVERIFY(process.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(process.exitCode(), 1);
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(error.contains("KORVANE_SEARCH_URL"), qPrintable(error));
        QVERIFY2(!error.contains("model container"), qPrintable(error));
    }

    void theApplicationOpensItsMainWindowAndStartsTheServices()
    {
        KorvaneApp korvane;
        QVERIFY(korvane.trayIcon() != nullptr);
        MainWindow& window = korvane.openMainWindow();
        QCOMPARE(WindowLocator::find(), &window);
        QVERIFY(window.isVisible());
        QVERIFY(korvane.services().isStarted());
        QCOMPARE(&korvane.openMainWindow(), &window);

        if (const auto path = qEnvironmentVariable("KORVANE_SCREENSHOT"); !path.isEmpty()) {
            window.resize(1100, 700);
            auto& context = korvane.store().mainContext();
            WatchedApp dropped(test::appRecord(1, "One"), Platform::mac, "us");
            dropped.priceWhenAdded = 5.99;
            dropped.currentPrice = 4.99;
            AlertRecord unread;
            context.insert(dropped);
            context.insert(unread);
            context.save();
            korvane.appState().toggleCompare(test::appRecord(1, "One"), Platform::mac, "us");
            korvane.appState().toggleCompare(test::appRecord(2, "Two"), Platform::mac, "us");
            QTRY_COMPARE(window.rootView().badgeCount(SidebarItem::watchlist), 1);
            QVERIFY(window.grab().save(path));
        }
    }

    // The start stops before the main window opens; the reason is printed and shown in a window,
    // which waits for the user.
    void aStoreThatCannotBeOpenedStopsTheStart()
    {
        const auto store = AppPaths::storeFile();
        writeUnreadableStore(store);
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(KORVANE_EXECUTABLE, {});
        QByteArray error;
        QTRY_VERIFY_WITH_TIMEOUT(
            (error += process.readAllStandardError()).contains("Failed to create model container: "),
            kProcessTimeoutMs);
        QVERIFY2(process.state() == QProcess::Running, "the window that tells the reason waits for the user");
        QVERIFY(!SingleInstance::askRunningInstanceToShow(200));
        process.kill();
        QVERIFY(process.waitForFinished(kProcessTimeoutMs));
        std::filesystem::remove(store);
    }

    void aStoreThatCannotBeOpenedIsToldInAWindowWithItsReason()
    {
        const auto store = AppPaths::storeFile();
        writeUnreadableStore(store);
        QString told;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&told] {
            if (auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = alert->text();
                alert->accept();
            }
        });
        closer.start(10);
        const std::unique_ptr<KorvaneApp> opened = KorvaneApp::open();
        std::filesystem::remove(store);
        QVERIFY(opened == nullptr);
        QVERIFY2(told.startsWith("Failed to create model container: Could not open the store at "), qPrintable(told));
        QVERIFY2(told.endsWith("file is not a database"), qPrintable(told));
    }

    // Another process holds the store's write lock for as long as the start takes: the store's
    // layout is current, so the start needs no write and the main window opens.
    void aStartWhileAnotherProcessWritesOpensTheWindow()
    {
        std::optional<Store> store(Store::open(AppPaths::storeFile()));
        test::HeldWriteLock lock(*store);
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(KORVANE_EXECUTABLE, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(process.state() != QProcess::Running || answersWithItsMainWindow(), kProcessTimeoutMs);
        QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
        process.kill();
        QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    }

    void theTrayFollowsItsSettingAndOpensTheWindows()
    {
        AppDefaults(UserDefaults::standard().file()).setBoolean("showMenuBarExtra", false);
        KorvaneApp korvane;
        QVERIFY(korvane.trayIcon() == nullptr);
        QVERIFY(!korvane.services().isStarted());
        korvane.defaults().setBoolean("showMenuBarExtra", true);
        QVERIFY(korvane.trayIcon() != nullptr);
        QVERIFY2(korvane.services().isStarted(), "the tray's menu starts the services");

        // The services' first price check (of an empty watchlist) ends before the menu is read; the
        // menu follows the check on the next turn of the event loop. A check with nothing to look up
        // records no time, so no "Last checked" line.
        QTRY_VERIFY(test::launchPriceCheckEnded(korvane.services()));
        const auto trayTitles = [&korvane] {
            QStringList titles;
            for (QAction* action : korvane.trayIcon()->menu().actions()) {
                titles << action->text();
            }
            return titles;
        };
        QTRY_COMPARE(trayTitles(), (QStringList{"No apps watched", "", "Check Prices Now", "", "Settings…",
                                                "Open Korvane", "Quit Korvane"}));
        korvane.trayIcon()->menu().actions()[4]->trigger();
        QVERIFY(korvane.settingsWindow() != nullptr && korvane.settingsWindow()->isVisible());
        QVERIFY2(WindowLocator::find() == nullptr, "the settings window is no main window");
        korvane.trayIcon()->menu().actions()[5]->trigger();
        QVERIFY(qobject_cast<MainWindow*>(WindowLocator::find()) != nullptr);
    }

    // An app's own window is brought forward as it is; a main window opens only when no window is.
    // An application that is gone leaves no way to open a window behind: nothing calls into it.
    void theApplicationTakesItsWayToOpenAWindowWithIt()
    {
        {
            KorvaneApp korvane;
            korvane.openMainWindow();
            QVERIFY(WindowLocator::find() != nullptr);
        }
        QVERIFY(!WindowLocator::openRemembered());
    }

    // An app's own window answers the application's commands as the main window does: Settings… and
    // Quit in its File menu, then Edit, View, Go, History and Help; History's keys and Go bring a main
    // window forward on the page.
    void anAppWindowAnswersTheApplicationsCommands()
    {
        skipFirstRunSheets();
        KorvaneApp korvane;
        ModelContext& store = korvane.store().mainContext();
        CachedApp viewed;
        viewed.trackId = 7;
        viewed.country = "gb";
        viewed.name = "Seven";
        viewed.lastViewedAt = Date::now();
        store.insert(viewed);
        store.save();
        QPointer<AppDetailWindow> detail = korvane.detailWindows().open(AppRef{77, "us", Platform::iphone, "Weather"},
                                                                        AppWindows::Placement::newWindow);
        QStringList titles;
        for (QAction* menu : detail->menuBar().actions()) {
            titles << menu->text().remove(u'&');
        }
        QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Go", "History", "Help"}));
        QVERIFY(test::actionNamed(detail->menuBar().fileMenu(), "Settings…") != nullptr);
        QVERIFY(test::actionNamed(detail->menuBar().fileMenu(), "Quit Korvane") != nullptr);

        // Ctrl+Alt+1 in the app's window opens the most recently viewed app in a main window, in the
        // storefront it was viewed in; Ctrl+Y shows the History page there.
        QMenu* history = detail->menuBar().actions().at(4)->menu();
        QTRY_VERIFY(test::actionNamed(*history, "Seven") != nullptr);
        const auto pressInAppWindow = [&detail](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            detail->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(detail, korvane::test::kUnhurriedWaitMs));
            QTest::keyClick(detail, key, modifiers);
        };
        pressInAppWindow(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        auto* main = qobject_cast<MainWindow*>(WindowLocator::find());
        QVERIFY(main != nullptr);
        const auto& path = main->rootView().stack().path();
        QCOMPARE(path.size(), std::size_t(1));
        const auto* opened = std::get_if<StorefrontApp>(&path.back());
        QVERIFY(opened != nullptr);
        QCOMPARE(opened->app.trackId, std::int64_t(7));
        QCOMPARE(opened->country, std::string("gb"));
        pressInAppWindow(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(korvane.appState().sidebarSelection(), SidebarItem::history);

        QMenu* go = detail->menuBar().actions().at(3)->menu();
        QAction* watchlist = test::actionNamed(*go, "Watchlist");
        QVERIFY(watchlist != nullptr);
        QCOMPARE(watchlist->shortcut(), QKeySequence(QStringLiteral("Ctrl+5")));
        watchlist->trigger();
        QCOMPARE(korvane.appState().sidebarSelection(), SidebarItem::watchlist);
        QCOMPARE(WindowLocator::find(), main);
        QVERIFY(main->isVisible());
        delete detail;
    }

    void theTrayOpensAMainWindowOnlyWhenNoWindowIsOpen()
    {
        KorvaneApp korvane;
        QVERIFY(korvane.trayIcon() != nullptr);
        // Read each time: the menu is rebuilt as the services' first check runs.
        const auto openKorvane = [&korvane] {
            QAction* open = test::actionNamed(korvane.trayIcon()->menu(), "Open Korvane");
            QVERIFY(open != nullptr);
            open->trigger();
        };
        const auto mainWindowCount = [] {
            const auto windows = QApplication::topLevelWidgets();
            return std::count_if(windows.begin(), windows.end(),
                                 [](QWidget* widget) { return qobject_cast<MainWindow*>(widget) != nullptr; });
        };
        QPointer<AppDetailWindow> detail = korvane.detailWindows().open(AppRef{77, "us", Platform::iphone, "Weather"},
                                                                        AppWindows::Placement::newWindow);
        detail->showMinimized();
        QVERIFY(detail->isMinimized());

        openKorvane();
        QCOMPARE(mainWindowCount(), 0);
        QCOMPARE(WindowLocator::find(), detail.data());
        QVERIFY(!detail->isMinimized());

        detail->close();
        QTRY_VERIFY(WindowLocator::find() == nullptr);
        openKorvane();
        QCOMPARE(mainWindowCount(), 1);
        QVERIFY(qobject_cast<MainWindow*>(WindowLocator::find()) != nullptr);
    }

    void closingTheMainWindowQuitsOnceTheTaskbarIconIsBackAndTheTrayIconOff()
    {
        SystemTray::setProbe([] { return true; });
        skipFirstRunSheets();
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        korvane.showSettings();
        QPointer<QWidget> settings = korvane.settingsWindow();
        auto* hide = settings->findChild<QCheckBox*>("hideTaskbarIcon");
        auto* tray = settings->findChild<QCheckBox*>("showTrayIcon");
        hide->click();
        QVERIFY(TrayOnlyMode::isHidden());
        hide->click();
        QVERIFY(!TrayOnlyMode::isHidden());
        tray->click();
        QVERIFY(korvane.trayIcon() == nullptr);
        settings->close();

        // Nothing left open: the application ends.
        QCOMPARE(exitCodeAfter([window] { window->close(); }), 0);
    }

    void withoutATrayClosingTheMainWindowQuits()
    {
        SystemTray::setProbe([] { return false; });
        skipFirstRunSheets();
        KorvaneApp korvane;
        QVERIFY2(korvane.defaults().boolean(SettingsKeys::showMenuBarExtra), "the tray icon is on");
        QPointer<MainWindow> window = &korvane.openMainWindow();
        korvane.showSettings();
        QPointer<QWidget> settings = korvane.settingsWindow();
        auto* hide = settings->findChild<QCheckBox*>("hideTaskbarIcon");
        QVERIFY(!hide->isEnabled());
        QCOMPARE(settings->findChild<QLabel*>("taskbarCaption")->text(),
                 QString("This desktop shows no tray icons, so the taskbar icon stays — it is the way back to "
                         "Korvane."));
        // Stored elsewhere, the tray-only mode still leaves the windows in the taskbar.
        korvane.defaults().setBoolean(SettingsKeys::hideDockIcon.key, true);
        QVERIFY(!TrayOnlyMode::isHidden());
        settings->close();

        QCOMPARE(exitCodeAfter([window] { window->close(); }), 0);
    }

    // In tray-only mode a window opened later, Settings from the tray or an app's window, has no
    // taskbar entry from its first showing on; it gets one back when the mode ends.
    void windowsOpenedInTrayOnlyModeStayOutOfTheTaskbar_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("Settings from the tray") << true;
        QTest::newRow("an app's window") << false;
    }

    void windowsOpenedInTrayOnlyModeStayOutOfTheTaskbar()
    {
        QFETCH(bool, settings);
        SystemTray::setProbe([] { return true; });
        skipFirstRunSheets();
        AppDefaults(UserDefaults::standard().file()).setBoolean(SettingsKeys::hideDockIcon.key, true);
        KorvaneApp korvane;
        QVERIFY(korvane.trayIcon() != nullptr);
        QVERIFY(TrayOnlyMode::isHidden());
        QPointer<QWidget> window;
        if (settings) {
            QAction* open = test::actionNamed(korvane.trayIcon()->menu(), "Settings…");
            QVERIFY(open != nullptr);
            open->trigger();
            window = korvane.settingsWindow();
        } else {
            window = korvane.detailWindows().open(AppRef{77, "us", Platform::iphone, "Weather"},
                                                  AppWindows::Placement::newWindow);
        }
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window, korvane::test::kUnhurriedWaitMs));
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(window->windowHandle()->flags().testFlag(Qt::Tool));

        korvane.defaults().setBoolean(SettingsKeys::hideDockIcon.key, false);
        QVERIFY(!window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(window->isVisible());
        delete window;
    }

    // Qt's tray icon window (showTrayIconWindow) is none of the application's windows. The switch in
    // Settings moves the application's windows in and out of the taskbar and leaves that one as it is,
    // shown and never re-created.
    void theTrayOnlyModeLeavesQtsTrayIconWindowAlone()
    {
        SystemTray::setProbe([] { return true; });
        skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        const auto trayIcon = showTrayIconWindow();
        QWidget& trayIconWindow = *trayIcon;
        QVERIFY(QTest::qWaitForWindowExposed(&trayIconWindow, korvane::test::kUnhurriedWaitMs));
        const Qt::WindowFlags trayFlags = trayIconWindow.windowFlags();
        const QWindow* trayHandle = trayIconWindow.windowHandle();
        HideCounter trayHides(trayIconWindow);

        korvane.showSettings();
        auto* hide = korvane.settingsWindow()->findChild<QCheckBox*>("hideTaskbarIcon");
        QVERIFY(hide != nullptr && hide->isEnabled());
        for (const bool hidden : {true, false, true}) {
            hide->click();
            QCOMPARE(TrayOnlyMode::isHidden(), hidden);
            QCOMPARE(window.windowFlags().testFlag(Qt::Tool), hidden);
            QCOMPARE(trayIconWindow.windowFlags(), trayFlags);
            QCOMPARE(trayIconWindow.windowHandle(), trayHandle);
            QVERIFY(trayIconWindow.isVisible());
            QCOMPARE(trayHides.count, 0);
        }
        korvane.settingsWindow()->close();
    }

    // With the main window closed, the tray still opens one: its Open Korvane, and a price-drop row,
    // which shows the app on the Alerts page. Qt's tray icon window, left open, is no main window.
    void theTrayReopensAClosedMainWindow_data()
    {
        QTest::addColumn<bool>("priceDrop");
        QTest::newRow("Open Korvane") << false;
        QTest::newRow("a price-drop row") << true;
    }

    void theTrayReopensAClosedMainWindow()
    {
        QFETCH(bool, priceDrop);
        SystemTray::setProbe([] { return true; });
        skipFirstRunSheets();
        KorvaneApp korvane;
        WatchedApp dropped(test::appRecord(31, "Thirty-One"), Platform::mac, "us");
        dropped.priceWhenAdded = 5.99;
        dropped.currentPrice = 4.99;
        auto& context = korvane.store().mainContext();
        context.insert(dropped);
        context.save();
        const auto trayIconWindow = showTrayIconWindow();
        QPointer<MainWindow> window = &korvane.openMainWindow();
        window->close();
        QTRY_VERIFY(window.isNull());

        const QString item = priceDrop ? TrayMenu::dropText(dropped) : QString("Open Korvane");
        QTRY_VERIFY(test::actionNamed(korvane.trayIcon()->menu(), item) != nullptr);
        test::actionNamed(korvane.trayIcon()->menu(), item)->trigger();
        auto* reopened = qobject_cast<MainWindow*>(WindowLocator::find());
        QVERIFY2(reopened != nullptr, "a main window opened");
        QVERIFY(reopened->isVisible());
        QVERIFY(trayIconWindow->isVisible());
        if (priceDrop) {
            QTRY_COMPARE(korvane.appState().sidebarSelection(), SidebarItem::alerts);
            const auto& path = reopened->rootView().stack().path();
            QCOMPARE(path.size(), std::size_t(1));
            QCOMPARE(std::get<AppRef>(path.back()).trackId, std::int64_t(31));
        }
    }

    // Ctrl+Q quits from every window of the application, those without a menu bar too.
    void ctrlQQuitsFromEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("the main window") << "main";
        QTest::newRow("Settings") << "settings";
        QTest::newRow("an app's window") << "app";
        QTest::newRow("a Screenshots window") << "screenshots";
    }

    void ctrlQQuitsFromEveryWindow()
    {
        QFETCH(QString, window);
        skipFirstRunSheets();
        KorvaneApp korvane;
        QPointer<QWidget> shown = &korvane.openMainWindow();
        if (window == "settings") {
            korvane.showSettings();
            shown = korvane.settingsWindow();
        } else if (window == "app") {
            shown = korvane.detailWindows().open(AppRef{77, "us", Platform::iphone, "Weather"},
                                                 AppWindows::Placement::newWindow);
        } else if (window == "screenshots") {
            shown = ScreenshotWindows::open(ScreenshotSelection{0, {}, "Weather"}, korvane.pageContext().images);
        }
        QVERIFY(QTest::qWaitForWindowActive(shown, korvane::test::kUnhurriedWaitMs));
        QCOMPARE(exitCodeAfter([shown] { QTest::keyClick(shown, Qt::Key_Q, Qt::ControlModifier); }), 0);
        delete shown;
    }

    // Turning the tray-only mode on in Settings shows the open windows again without their taskbar
    // entries, where they were: Settings comes back active, with the keyboard on the switch, and a
    // window that was hidden stays hidden. Turned off, the main window comes forward once it is shown
    // again. (Which window ends in front needs a window manager; offscreen activates each window shown.)
    void theTrayOnlySwitchKeepsTheSettingsWindowInFront()
    {
        SystemTray::setProbe([] { return true; });
        skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        QPointer<AppDetailWindow> hidden = korvane.detailWindows().open(AppRef{77, "us", Platform::iphone, "Weather"},
                                                                        AppWindows::Placement::newWindow);
        QVERIFY(QTest::qWaitForWindowActive(hidden, korvane::test::kUnhurriedWaitMs));
        hidden->hide();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        QPointer<AppDetailWindow> shown =
            korvane.detailWindows().open(AppRef{78, "us", Platform::iphone, "Maps"}, AppWindows::Placement::newWindow);
        QVERIFY(QTest::qWaitForWindowActive(shown, korvane::test::kUnhurriedWaitMs));
        korvane.showSettings();
        QWidget* settings = korvane.settingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings, korvane::test::kUnhurriedWaitMs));
        auto* hide = settings->findChild<QCheckBox*>("hideTaskbarIcon");
        hide->setFocus();
        const QRect placed = window.geometry();

        // Each window is mapped anew: the platform's activations of the shown windows have all come
        // once each new one is exposed, and the one that comes last must be Settings'.
        const auto reshown = [&window, &shown, settings] {
            return QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs) &&
                   QTest::qWaitForWindowExposed(shown, korvane::test::kUnhurriedWaitMs) &&
                   QTest::qWaitForWindowExposed(settings, korvane::test::kUnhurriedWaitMs);
        };
        QTest::keyClick(hide, Qt::Key_Space);
        QVERIFY(TrayOnlyMode::isHidden());
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QVERIFY(reshown());
        QTRY_COMPARE(QApplication::activeWindow(), settings);
        QCOMPARE(QApplication::focusWidget(), hide);
        QVERIFY(hidden->isHidden());
        QCOMPARE(window.geometry(), placed);

        QTest::keyClick(hide, Qt::Key_Space);
        QVERIFY(!TrayOnlyMode::isHidden());
        QVERIFY(hidden->isHidden());
        QVERIFY(reshown());
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QVERIFY(settings->isVisible());
        QCOMPARE(window.geometry(), placed);
        delete shown;
        delete hidden;
        settings->close();
    }

    // Settings is as high as the tab it shows: a short tab's form ends at the window's foot, with
    // nothing to scroll, and the window follows each tab the user picks.
    void theSettingsWindowFollowsItsTabsHeight()
    {
        skipFirstRunSheets();
        KorvaneApp korvane;
        korvane.openMainWindow();
        korvane.showSettings();
        QPointer<QWidget> settings = korvane.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings, korvane::test::kUnhurriedWaitMs));
        auto* tabs = settings->findChild<QTabWidget*>();
        QVERIFY(tabs != nullptr);
        for (const char* tag : {"alerts", "commandLine", "general", "alerts"}) {
            auto* area = settings->findChild<QScrollArea*>(QLatin1String(tag));
            QVERIFY(area != nullptr);
            const QRect tab = tabs->tabBar()->tabRect(tabs->indexOf(area));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tab.center());
            QCOMPARE(tabs->currentWidget(), area);
            if (QLatin1String(tag) == QLatin1String("general")) {
                // Taller than this screen leaves room for: the window stops at its foot and the form scrolls.
                QTRY_COMPARE(settings->frameGeometry().bottom(), settings->screen()->availableGeometry().bottom());
                continue;
            }
            const QWidget* content = area->widget();
            const auto emptyBelow = [area, content] {
                return area->viewport()->height() - (content->childrenRect().bottom() + 1);
            };
            QTRY_VERIFY2(emptyBelow() >= 0 && emptyBelow() < 32,
                         qPrintable(QStringLiteral("%1 leaves %2 px below its form").arg(tag).arg(emptyBelow())));
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        }
        settings->close();
        QTRY_VERIFY(settings.isNull());

        // Opened again on the tab it was left at, it takes that tab's height from the start.
        for (const char* tag : {"alerts", "commandLine"}) {
            korvane.defaults().set(SettingsKeys::settingsTab.key, tag);
            korvane.showSettings();
            QPointer<QWidget> reopened = korvane.settingsWindow();
            QVERIFY(QTest::qWaitForWindowExposed(reopened, korvane::test::kUnhurriedWaitMs));
            auto* area = reopened->findChild<QScrollArea*>(QLatin1String(tag));
            QVERIFY(area != nullptr && area->isVisible());
            const int emptyBelow = area->viewport()->height() - (area->widget()->childrenRect().bottom() + 1);
            QVERIFY2(emptyBelow >= 0 && emptyBelow < 32,
                     qPrintable(QStringLiteral("%1 opens with %2 px below its form").arg(tag).arg(emptyBelow)));
            reopened->close();
            QTRY_VERIFY(reopened.isNull());
        }
    }

    // The App Details list is a page of its own, not a scrolled form: picked after a short tab, or
    // opened on it after Settings was closed on one, it keeps the height it needs to show its rows.
    // Opened again before the closed window is gone, Settings is a new window that stays open.
    void theAppDetailsTabKeepsItsHeightAfterAShortTab()
    {
        skipFirstRunSheets();
        KorvaneApp korvane;
        korvane.openMainWindow();
        const auto checkAppDetails = [](QWidget& settings, const char* how) {
            auto* page = settings.findChild<QWidget*>(QStringLiteral("appDetails"));
            QVERIFY(page != nullptr);
            QTRY_VERIFY(page->isVisible());
            QTRY_VERIFY2(page->height() >= page->minimumHeight(),
                         qPrintable(QStringLiteral("%1: App Details is %2 px high, it needs %3 px")
                                        .arg(QLatin1String(how))
                                        .arg(page->height())
                                        .arg(page->minimumHeight())));
        };

        korvane.defaults().set(SettingsKeys::settingsTab.key, "alerts");
        korvane.showSettings();
        QPointer<QWidget> settings = korvane.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings, korvane::test::kUnhurriedWaitMs));
        auto* tabs = settings->findChild<QTabWidget*>();
        QVERIFY(tabs != nullptr);
        QWidget* appDetails = settings->findChild<QWidget*>(QStringLiteral("appDetails"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(appDetails)).center());
        checkAppDetails(*settings, "picked");

        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        settings->close();
        QTRY_VERIFY(settings.isNull());
        korvane.defaults().set(SettingsKeys::settingsTab.key, "appDetails");
        korvane.showSettings();
        QPointer<QWidget> reopened = korvane.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(reopened, korvane::test::kUnhurriedWaitMs));
        checkAppDetails(*reopened, "reopened");

        // Closed on a short tab and opened again on App Details before the closed window is gone.
        tabs = reopened->findChild<QTabWidget*>();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QTRY_VERIFY(reopened->height() < 400);
        reopened->close();
        korvane.defaults().set(SettingsKeys::settingsTab.key, "appDetails");
        korvane.showSettings();
        QPointer<QWidget> again = korvane.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(again, korvane::test::kUnhurriedWaitMs));
        QVERIFY2(!again.isNull() && again->isVisible(), "the window shown again stays open");
        checkAppDetails(*again, "shown again");
        again->close();
        QTRY_VERIFY(again.isNull());
    }

    void escapeAndCtrlWCloseTheSettingsWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void escapeAndCtrlWCloseTheSettingsWindow()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        skipFirstRunSheets();
        KorvaneApp korvane;
        korvane.openMainWindow();
        korvane.showSettings();
        QPointer<QWidget> settings = korvane.settingsWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings, korvane::test::kUnhurriedWaitMs));
        QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : settings.data();
        QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
        QTRY_VERIFY(settings.isNull() || !settings->isVisible());
    }

    void aClickedNotificationReopensAClosedMainWindow()
    {
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(WindowLocator::find() == nullptr);

        korvane.services().notifier().handleResponse(42);
        auto* reopened = qobject_cast<MainWindow*>(WindowLocator::find());
        QVERIFY(reopened != nullptr);
        QVERIFY(reopened->rootView().stack().path().empty());
        QCOMPARE(korvane.services().notifier().pendingTrackId().value_or(0), 42);
    }
};

KORVANE_QTEST_MAIN(AppStartTest)
#include "AppStartTest.moc"
