// The tray icon in a desktop's real tray: embedded by the tray's host, opened by a click on it, and
// the way back to a window once the last one closed. These run on a display with a tray beside the
// window manager (tests/support/with-window-manager.sh --tray, which sets KORVANE_TEST_TRAY); without
// one there is no tray to sit in and they are skipped.
#include "app/SystemTray.h"

#include "app/KorvaneApp.h"
#include "app/TrayOnlyMode.h"
#include "app/WindowLocator.h"
#include "support/FirstRunSheets.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/menus/TrayIcon.h"
#include "views/shell/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QScreen>

using namespace korvane;

namespace {

bool trayOnThisDisplay()
{
    return qEnvironmentVariableIsSet("KORVANE_TEST_TRAY");
}

// Qt's own window for the icon, which the tray's host embeds in its panel.
QWidget* trayIconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("QSystemTrayIconSys")) {
            return widget;
        }
    }
    return nullptr;
}

// The icon is in the tray once the host has taken its window: it then stands where the panel is, at
// the screen's top edge.
bool embeddedInThePanel(const QSystemTrayIcon& icon)
{
    const QRect shown = icon.geometry();
    return !shown.isEmpty() && shown.top() < 24 && QGuiApplication::primaryScreen()->geometry().contains(shown);
}

// Clicks the icon where the tray shows it and picks Open Korvane in the menu that opens, by keyboard
// from the bottom: Quit Korvane, then Open Korvane. A main window opens; it is closed again.
void openKorvaneFromTheTray(TrayIcon& tray, Qt::MouseButton button)
{
    QTRY_VERIFY_WITH_TIMEOUT(embeddedInThePanel(tray.icon()), test::kUnhurriedWaitMs);
    QWidget* window = trayIconWindow();
    QVERIFY2(window != nullptr, "Qt's tray icon window");
    QVERIFY(QTest::qWaitForWindowExposed(window, test::kUnhurriedWaitMs));
    QMenu& menu = tray.menu();
    QTest::mouseClick(window, button, {}, window->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), test::kUnhurriedWaitMs);
    QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
    QTest::keyClick(&menu, Qt::Key_Up);
    QTest::keyClick(&menu, Qt::Key_Up);
    QVERIFY(menu.activeAction() != nullptr);
    QCOMPARE(menu.activeAction()->text(), QStringLiteral("Open Korvane"));
    QTest::keyClick(&menu, Qt::Key_Return);
    QTRY_VERIFY(!menu.isVisible());
    auto* opened = qobject_cast<MainWindow*>(WindowLocator::find());
    QVERIFY2(opened != nullptr, "a main window opened from the tray");
    QVERIFY(opened->isVisible());
    delete opened;
}

} // namespace

class SystemTrayTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

private slots:

    void init()
    {
        if (!trayOnThisDisplay()) {
            QSKIP("no system tray on this display");
        }
        m_folders.begin();
        QTRY_VERIFY_WITH_TIMEOUT(SystemTray::isAvailable(), test::kUnhurriedWaitMs);
    }

    void cleanup()
    {
        if (!trayOnThisDisplay()) {
            return;
        }
        TrayOnlyMode::apply(false);
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    // A click on the icon in the tray opens its menu, whose items the keyboard walks, and its Open
    // Korvane a main window; a right click opens the same menu.
    void aClickOnTheIconInTheTrayOpensItsMenu_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("a click") << Qt::LeftButton;
        QTest::newRow("a right click") << Qt::RightButton;
    }

    void aClickOnTheIconInTheTrayOpensItsMenu()
    {
        QFETCH(Qt::MouseButton, button);
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        QVERIFY(korvane.trayIcon() != nullptr);
        openKorvaneFromTheTray(*korvane.trayIcon(), button);
    }

    // With the icon in a tray, Settings offers the tray-only mode; closing the last window leaves the
    // application running in the tray, whose icon opens a window again.
    void theTrayKeepsTheApplicationOnceTheLastWindowCloses()
    {
        test::skipFirstRunSheets();
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        korvane.showSettings();
        auto* hide = korvane.settingsWindow()->findChild<QCheckBox*>("hideTaskbarIcon");
        QVERIFY(hide != nullptr);
        QVERIFY2(hide->isEnabled(), "the tray-only mode is offered where a tray is");
        hide->click();
        QVERIFY(TrayOnlyMode::isHidden());
        QVERIFY(!QApplication::quitOnLastWindowClosed());

        korvane.settingsWindow()->close();
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(WindowLocator::find(), nullptr);

        QVERIFY(korvane.trayIcon() != nullptr && korvane.trayIcon()->icon().isVisible());
        openKorvaneFromTheTray(*korvane.trayIcon(), Qt::LeftButton);
    }
};

KORVANE_QTEST_MAIN(SystemTrayTest)
#include "SystemTrayTest.moc"
