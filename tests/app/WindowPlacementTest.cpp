#include "components/WindowPlacement.h"

#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "components/SheetPresenter.h"
#include "models/AppRef.h"
#include "platform/SettingsKeys.h"
#include "support/FirstRunSheets.h"
#include "support/ManagedWindow.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainWindow.h"
#include "views/shell/OverlayContent.h"
#include "views/shell/RootView.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <functional>

using namespace korvane;

namespace {

// Generous: a loaded machine may take long to frame and fit a window, and a window that is placed
// right settles at once.
constexpr int kSettleTimeoutMs = 30000;

bool underWindowManager()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Waits until the window manager has framed the window and Qt has caught up with it, twice in a row
// with the events between handled, so that a fit the frame's news set off has run.
bool settled(const QWidget& window)
{
    int inARow = 0;
    return QTest::qWaitFor(
        [&window, &inARow] {
            inARow = test::isSettled(window) ? inARow + 1 : 0;
            return inARow >= 2;
        },
        kSettleTimeoutMs);
}

// Empty when the window, frame included, lies whole inside the room the desktop leaves windows, as
// the window manager tells them; else where it lies. Without a window manager, as Qt places it.
QString placementFault(const QWidget& window)
{
    if (!underWindowManager()) {
        const QRect available = window.screen()->availableGeometry();
        return available.contains(window.frameGeometry())
                   ? QString()
                   : QStringLiteral("framed at %1 on %2")
                         .arg(test::describe(window.frameGeometry()), test::describe(available));
    }
    if (!settled(window)) {
        const auto managed = test::managedWindow(window);
        return QStringLiteral("not framed as Qt takes it: the window manager holds it at %1, Qt at %2")
            .arg(managed ? test::describe(managed->frame()) : QStringLiteral("no frame"),
                 test::describe(window.geometry().marginsAdded(window.windowHandle()->frameMargins())));
    }
    const auto managed = test::managedWindow(window);
    const auto area = test::workArea();
    if (!managed || !area) {
        return QStringLiteral("its frame or the work area cannot be read");
    }
    if (area->contains(managed->frame())) {
        return {};
    }
    return QStringLiteral("framed at %1 (its own area %2) in a work area of %3 (device pixels)")
        .arg(test::describe(managed->frame()), test::describe(managed->client), test::describe(*area));
}

// Waits until the window is shown as the desktop shows it: framed and fitted under a window manager,
// exposed and fitted without one.
bool waitUntilShown(const QWidget& window)
{
    if (underWindowManager()) {
        return settled(window);
    }
    if (!QTest::qWaitForWindowExposed(const_cast<QWidget*>(&window), korvane::test::kUnhurriedWaitMs)) {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

// Empty when a window that would not fit at its preferred size takes the whole height the desktop
// leaves it, to less than one of the window's pixels (three at a scale of a fraction, which Qt
// rounds a pixel either way on each side); else how much it leaves.
QString unusedRoomFault(const QWidget& window, QSize preferred)
{
    if (!underWindowManager()) {
        return {};
    }
    const auto managed = test::managedWindow(window);
    const auto area = test::workArea();
    if (!managed || !area) {
        return QStringLiteral("its frame or the work area cannot be read");
    }
    const double ratio = window.devicePixelRatioF();
    const int wanted =
        static_cast<int>(std::lround(preferred.height() * ratio)) + managed->extents.top() + managed->extents.bottom();
    const int left = area->height() - managed->frame().height();
    const double spare = ratio == std::floor(ratio) ? ratio : 3 * ratio;
    if (wanted <= area->height() || left < spare) {
        return {};
    }
    return QStringLiteral("wants %1 px, is framed %2 px high and leaves %3 of the work area's %4 px")
        .arg(wanted)
        .arg(managed->frame().height())
        .arg(left)
        .arg(area->height());
}

// Empty once `fault` is: a window is fitted again after each news of its frame, which a loaded machine
// may bring late. Else the fault it still has when the time for it has passed.
QString faultOnceFitted(const std::function<QString()>& fault)
{
    QString last;
    static_cast<void>(QTest::qWaitFor([&] { return (last = fault()).isEmpty(); }, kSettleTimeoutMs));
    return last;
}

// Empty when the App Details list's footer (the count, Show All and Reset) is shown whole in the
// Settings window: the list does not scroll as the forms do. Else what is cut.
QString appDetailsFooterFault(const QWidget& settings)
{
    for (const char* control : {"showAllButton", "resetButton", "sectionCount"}) {
        const auto* shown = settings.findChild<QWidget*>(QLatin1String(control));
        if (shown == nullptr) {
            return QStringLiteral("no %1").arg(QLatin1String(control));
        }
        const QRect inWindow(shown->mapTo(&settings, QPoint()), shown->size());
        if (!shown->isVisible() || !settings.rect().contains(inWindow)) {
            return QStringLiteral("%1 at %2 in a window of %3×%4")
                .arg(QLatin1String(control), test::describe(inWindow))
                .arg(settings.width())
                .arg(settings.height());
        }
    }
    return {};
}

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

private slots:

    void init() { m_folders.begin(); }

    void cleanup()
    {
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void everyWindowOpensWholeInsideTheScreen_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("the main window") << QString() << false;
        QTest::newRow("an app's window") << QStringLiteral("app") << false;
        for (const auto& tab : SettingsView::tabs()) {
            QTest::addRow("Settings on %s", tab.tag) << QString::fromLatin1(tab.tag) << false;
            QTest::addRow("Settings reopened on %s", tab.tag) << QString::fromLatin1(tab.tag) << true;
        }
    }

    // Frame included, as the window manager draws it, at any screen size, scale and frame, and as
    // high as the screen lets it be; Settings fits the tab it opens on from the first show, whether
    // it was stored or picked before the window was closed.
    void everyWindowOpensWholeInsideTheScreen()
    {
        QFETCH(QString, tab);
        QFETCH(bool, reopened);
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        const QRect available = window.screen()->availableGeometry();
        const QSize least = window.minimumSize().grownBy(WindowPlacement::fallbackFrame());
        if (least.width() > available.width() || least.height() > available.height()) {
            QSKIP("the screen is smaller than the main window's least size");
        }
        QPointer<QWidget> opened = &window;
        QSize preferred(MainWindow::kPreferredWidth, MainWindow::kPreferredHeight);
        if (tab == QLatin1String("app")) {
            opened = korvane.detailWindows().open(AppRef{77, "us", Platform::iphone, "Weather"},
                                                  AppWindows::Placement::newWindow);
            QVERIFY(QTest::qWaitForWindowExposed(opened, korvane::test::kUnhurriedWaitMs));
            preferred = QSize(AppDetailWindow::kPreferredWidth, AppDetailWindow::kPreferredHeight);
        } else if (!tab.isEmpty()) {
            korvane.defaults().set(SettingsKeys::settingsTab.key, reopened ? "general" : tab.toStdString());
            korvane.showSettings();
            opened = korvane.settingsWindow();
            QVERIFY(QTest::qWaitForWindowExposed(opened, korvane::test::kUnhurriedWaitMs));
            if (reopened) {
                auto* tabs = opened->findChild<QTabWidget*>();
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(tabs->indexOf(opened->findChild<QWidget*>(tab))).center());
                QVERIFY(QTest::qWaitForWindowActive(opened, korvane::test::kUnhurriedWaitMs));
                QTest::keyClick(opened, Qt::Key_Escape);
                QTRY_VERIFY(opened.isNull());
                korvane.showSettings();
                opened = korvane.settingsWindow();
                QVERIFY(QTest::qWaitForWindowExposed(opened, korvane::test::kUnhurriedWaitMs));
            }
            QCOMPARE(opened->findChild<QTabWidget*>()->currentWidget()->objectName(), tab);
            preferred = qobject_cast<SettingsView*>(opened.data())->preferredSize();
        }
        const QString placed = faultOnceFitted([&] { return placementFault(*opened); });
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
        const QString room = faultOnceFitted([&] { return unusedRoomFault(*opened, preferred); });
        QVERIFY2(room.isEmpty(), qPrintable(room));
        if (tab == QLatin1String("appDetails")) {
            QString cut;
            QVERIFY2(
                QTest::qWaitFor([&] { return (cut = appDetailsFooterFault(*opened)).isEmpty(); }, kSettleTimeoutMs),
                qPrintable(cut));
        }
        if (opened != &window) {
            opened->close();
            QTRY_VERIFY(opened.isNull());
        }
    }

    // The window manager puts the main window where it puts windows: Korvane gives it its size and no
    // place of its own.
    void theMainWindowIsPlacedByTheWindowManager()
    {
        if (!underWindowManager()) {
            QSKIP("only a window manager places windows");
        }
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_NORMAL_HINTS")});
        QVERIFY(xprop.waitForFinished());
        const QString hints = QString::fromLocal8Bit(xprop.readAllStandardOutput());
        QVERIFY2(hints.contains(QLatin1String("minimum size")), qPrintable(hints));
        QVERIFY2(!hints.contains(QLatin1String("specified location")), qPrintable(hints));
        const QString placed = faultOnceFitted([&] { return placementFault(window); });
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
    }

    // Framed anew, as when the desktop's theme changes, a window is fitted to its new frame; once the
    // user has resized it, it keeps the size the user gave it.
    void aWindowFollowsItsFrameUntilTheUserResizesIt()
    {
        if (qEnvironmentVariableIsEmpty("KORVANE_TEST_OPENBOX_CONFIG")) {
            QSKIP("needs openbox, whose frames can change (with-window-manager.sh)");
        }
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(settled(window));
        const QMargins first = test::managedWindow(window)->extents;
        const QString firstFrames = first.top() == 0   ? QStringLiteral("none")
                                    : first.top() > 40 ? QStringLiteral("tall")
                                                       : QStringLiteral("standard");
        const QString otherFrames =
            firstFrames == QLatin1String("tall") ? QStringLiteral("none") : QStringLiteral("tall");
        const auto framedAnew = [&window](QMargins before) {
            return QTest::qWaitFor(
                       [&window, before] {
                           const auto managed = test::managedWindow(window);
                           return managed && managed->extents != before;
                       },
                       kSettleTimeoutMs) &&
                   settled(window);
        };

        QVERIFY(test::changeFrames(otherFrames));
        QVERIFY2(framedAnew(first), qPrintable(otherFrames));
        const QString placed = faultOnceFitted([&] { return placementFault(window); });
        QVERIFY2(placed.isEmpty(), qPrintable(otherFrames + QStringLiteral(": ") + placed));
        const QString room = faultOnceFitted(
            [&] { return unusedRoomFault(window, QSize(MainWindow::kPreferredWidth, MainWindow::kPreferredHeight)); });
        QVERIFY2(room.isEmpty(), qPrintable(otherFrames + QStringLiteral(": ") + room));

        // As the user resizes it by its edge: the window manager hands the window its new size.
        window.resize(window.width(), window.height() - 40);
        QVERIFY(settled(window));
        const QRect resized = test::managedWindow(window)->client;
        const QMargins second = test::managedWindow(window)->extents;
        QVERIFY(test::changeFrames(firstFrames));
        QVERIFY2(framedAnew(second), qPrintable(firstFrames));
        QCOMPARE(test::managedWindow(window)->client.size(), resized.size());
    }

    // A window manager that frames a window anew may move it for its new frame before it tells the
    // frame, and move it back once it has (as openbox does on a loaded machine): neither move is the
    // user's, and the window is fitted to its new frame, its title bar on the screen.
    void aWindowMovedForItsNewFrameBeforeItIsToldIsFittedToIt()
    {
        if (!underWindowManager()) {
            QSKIP("only a window manager frames windows");
        }
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(settled(window));
        // Small, so that the window manager's moves keep it whole on the screen, as it keeps windows.
        WindowPlacement::resizeInside(window, window.minimumSize());
        QVERIFY(settled(window));
        const auto managed = test::managedWindow(window);
        const auto area = test::workArea();
        QVERIFY(managed && area);
        // A title bar so much taller that the window, put back where it was, has it above the screen.
        const int taller = managed->frame().top() - area->top() + 36;
        const QRect placed = window.geometry();
        const QPoint cornerKept =
            placed.topLeft() + QPoint(0, static_cast<int>(std::lround(taller / window.devicePixelRatioF())));

        window.setGeometry(QRect(cornerKept, placed.size()));
        QVERIFY(settled(window));
        QVERIFY(test::tellFrameExtents(window, managed->extents + QMargins(0, taller, 0, 0)));
        QVERIFY(settled(window));
        window.setGeometry(placed);
        const QString fitted = faultOnceFitted([&] { return placementFault(window); });
        QVERIFY2(fitted.isEmpty(), qPrintable(fitted));
    }

    void aWindowShownBeforeTheWindowManagerFramesItKeepsItsTitleBarOnTheScreen_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("the main window") << false;
        QTest::newRow("Settings") << true;
    }

    // A window manager that frames a window only once it is shown, as one started after it does:
    // the window is fitted again with the frame, and its title bar stays on the screen.
    void aWindowShownBeforeTheWindowManagerFramesItKeepsItsTitleBarOnTheScreen()
    {
        QFETCH(bool, settings);
        if (qEnvironmentVariableIsEmpty("KORVANE_TEST_WINDOW_MANAGER_REQUEST")) {
            QSKIP("needs a window manager that starts when asked (with-window-manager.sh --manager-later)");
        }
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        QPointer<QWidget> opened = &korvane.openMainWindow();
        if (settings) {
            korvane.defaults().set(SettingsKeys::settingsTab.key, "general");
            korvane.showSettings();
            opened = korvane.settingsWindow();
        }
        QVERIFY(QTest::qWaitForWindowExposed(opened, korvane::test::kUnhurriedWaitMs));
        QVERIFY(test::startHeldBackWindowManager());
        const QString placed = faultOnceFitted([&] { return placementFault(*opened); });
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
    }

    void sheetsOpenAtLeastAtTheirLeastSize_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("kind");
        QTest::newRow("About") << QStringLiteral("About Korvane") << int(SheetKind::about);
        QTest::newRow("What's New") << QStringLiteral("What's New in Korvane") << int(SheetKind::whatsNew);
    }

    // A sheet opened from the Help menu is never smaller than its content's least size, at any scale.
    void sheetsOpenAtLeastAtTheirLeastSize()
    {
        QFETCH(QString, item);
        QFETCH(int, kind);
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        QAction* action = nullptr;
        for (QAction* menu : window.menuBar()->actions()) {
            if (menu->menu() != nullptr && action == nullptr) {
                action = test::actionNamed(*menu->menu(), item);
            }
        }
        QVERIFY2(action != nullptr, qPrintable(item));
        action->trigger();
        SheetPresenter& sheet = window.rootView().sheet(static_cast<SheetKind>(kind));
        QTRY_VERIFY(sheet.isPresented());
        QPointer<QDialog> dialog = sheet.dialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, korvane::test::kUnhurriedWaitMs));
        const QString placed = faultOnceFitted([&] { return placementFault(*dialog); });
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
        const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
        QSize shown = dialog->size();
        if (underWindowManager()) {
            const auto managed = test::managedWindow(*dialog);
            QVERIFY(managed.has_value());
            // What the window manager gave it, in the window's own pixels, as it draws them.
            const double ratio = dialog->devicePixelRatioF();
            shown = QSize(static_cast<int>(std::floor(managed->client.width() / ratio)),
                          static_cast<int>(std::floor(managed->client.height() / ratio)));
        }
        QVERIFY2(shown.width() >= least.width() && shown.height() >= least.height(),
                 qPrintable(QStringLiteral("%1 is %2×%3, its content needs %4×%5")
                                .arg(item)
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(least.width())
                                .arg(least.height())));
        sheet.dismiss();
        QTRY_VERIFY(dialog.isNull());
    }

    // Made as short as the user can make it on App Details, Settings keeps the list's footer (the
    // count, Show All and Reset) in the window.
    // With two screens, the main window on the second: the screenshot window opens on that screen, whole
    // inside it. (The offscreen platform lays two screens side by side, which Xvfb cannot: this runs as
    // app.WindowPlacementTest.<this>@two-screens.)
    void theScreenshotWindowOpensOnTheMainWindowsScreen()
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.size() < 2) {
            QSKIP("one screen: the two-screen run shows this");
        }
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QScreen* second = screens.at(1);
        QVERIFY(second != QGuiApplication::primaryScreen());
        window.move(second->availableGeometry().topLeft() + QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        QTRY_COMPARE(window.screen(), second);
        ScreenshotViewer* viewer = ScreenshotWindows::open({0, {"http://127.0.0.1:9/shots/1.png"}, "Inkwell Notes"},
                                                           korvane.services().images());
        QVERIFY(viewer != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(viewer, korvane::test::kUnhurriedWaitMs));
        QCOMPARE(viewer->screen(), second);
        QVERIFY2(second->availableGeometry().contains(viewer->geometry()),
                 qPrintable(QStringLiteral("the viewer stands at %1,%2 %3x%4")
                                .arg(viewer->x())
                                .arg(viewer->y())
                                .arg(viewer->width())
                                .arg(viewer->height())));
        viewer->close();
    }

    void settingsMadeShortKeepsTheAppDetailsFooter()
    {
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        korvane.openMainWindow();
        korvane.defaults().set(SettingsKeys::settingsTab.key, "appDetails");
        korvane.showSettings();
        QPointer<QWidget> settings = korvane.settingsWindow();
        QVERIFY(waitUntilShown(*settings));
        settings->resize(settings->width(), 120);
        QString cut;
        QVERIFY2(QTest::qWaitFor([&] { return (cut = appDetailsFooterFault(*settings)).isEmpty(); }, kSettleTimeoutMs),
                 qPrintable(cut));
        settings->close();
        QTRY_VERIFY(settings.isNull());
    }
};

KORVANE_QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
