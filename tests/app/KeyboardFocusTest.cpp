// Where the keyboard is, in the running application: the focus ring shows only when the keyboard
// moved the focus, never after a click or when a window opens, and a control that the keyboard
// pressed keeps the keyboard while its work runs.
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DemoDataService.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/WatchlistMonitor.h"
#include "models/WhatsNew.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/QtTestMain.h"
#include "support/TabWalk.h"
#include "views/settings/SettingsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace korvane;

namespace {

// Neither the onboarding nor What's New comes between the user and the windows.
void skipStartSheets()
{
    AppDefaults defaults(UserDefaults::standard().file());
    defaults.setBoolean(SettingsKeys::hasOnboarded.key, true);
    defaults.set(SettingsKeys::lastSeenWhatsNewVersion.key, std::string(WhatsNew::kVersion));
}

// The control of that Settings tab whose object name, or else whose text, is `name`, with its tab shown.
QAbstractButton* settingsControl(SettingsView& settings, const QString& tab, const QString& name)
{
    QTabWidget& tabs = settings.tabWidget();
    QWidget* page = tabs.findChild<QWidget*>(tab);
    if (page == nullptr) {
        return nullptr;
    }
    for (int index = 0; index < tabs.count(); ++index) {
        if (tabs.widget(index) == page || tabs.widget(index)->isAncestorOf(page)) {
            tabs.setCurrentIndex(index);
        }
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (button->objectName() == name || button->text() == name) {
            return button;
        }
    }
    return nullptr;
}

// Empty when the control, or the current item of a tab bar, looks with the focus as it does without
// it; else how much of a mark it shows.
QString ringShownOn(QWidget& control)
{
    const QImage focused = test::focusArea(control);
    control.clearFocus();
    const QImage unfocused = test::focusArea(control);
    const test::MarkMeasure mark = test::markBetween(focused, unfocused);
    if (mark.marked == 0) {
        return QString();
    }
    return QStringLiteral("%1 shows a ring: %2 px at 3:1 (the most %3:1)")
        .arg(test::controlName(control))
        .arg(mark.marked)
        .arg(mark.strongest, 0, 'f', 2);
}

} // namespace

class KeyboardFocusTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<KorvaneApp> m_korvane;

    SettingsView& openSettings()
    {
        m_korvane->showSettings();
        auto* settings = qobject_cast<SettingsView*>(m_korvane->settingsWindow());
        [[maybe_unused]] const bool active = settings != nullptr && QTest::qWaitForWindowActive(settings);
        return *settings;
    }

private slots:

    void init()
    {
        skipStartSheets();
        m_korvane = std::make_unique<KorvaneApp>();
        m_korvane->openMainWindow();
    }

    void cleanup() { m_korvane.reset(); }

    void aClickLeavesNoRing_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("tabbedBefore");
        for (const bool tabbed : {false, true}) {
            const char* before = tabbed ? ", after Tab" : "";
            QTest::addRow("check box%s", before) << "generalTab"
                                                 << "Show NEW badge" << tabbed;
            QTest::addRow("button%s", before) << "alertsTab"
                                              << "checkNowButton" << tabbed;
        }
    }

    // One click on a check box or a button, with the keyboard never used or used before the click.
    void aClickLeavesNoRing()
    {
        QFETCH(QString, tab);
        QFETCH(QString, control);
        QFETCH(bool, tabbedBefore);
        SettingsView& settings = openSettings();
        QAbstractButton* clicked = settingsControl(settings, tab, control);
        QVERIFY(clicked != nullptr);
        if (tabbedBefore) {
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &settings,
                            Qt::Key_Tab);
            QVERIFY(settings.testAttribute(Qt::WA_KeyboardFocusChange));
        }
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(6, clicked->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), clicked);
        const QString ring = ringShownOn(*clicked);
        QVERIFY2(ring.isEmpty(), qPrintable(ring));
    }

    // The window opens with the keyboard on its General tab, and shows no ring there; nor when it
    // opens again after the keyboard moved in it.
    void settingsOpensWithNoRing()
    {
        for (int opening = 1; opening <= 2; ++opening) {
            SettingsView& settings = openSettings();
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr && settings.isAncestorOf(focus));
            const QString ring = ringShownOn(*focus);
            QVERIFY2(ring.isEmpty(), qPrintable(QStringLiteral("opening %1: %2").arg(opening).arg(ring)));
            focus->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(focus, Qt::Key_Tab);
            settings.close();
        }
    }

    void spaceLeavesTheKeyboardOnTheButtonItPressed_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("control");
        QTest::newRow("Load Sample Data") << "generalTab"
                                          << "loadSampleButton";
        QTest::newRow("Check Now") << "alertsTab"
                                   << "checkNowButton";
    }

    // A button waits, disabled, while the work it started runs: the keyboard stays with it, and a
    // second Space meanwhile presses nothing else.
    void spaceLeavesTheKeyboardOnTheButtonItPressed()
    {
        QFETCH(QString, tab);
        QFETCH(QString, control);
        SettingsView& settings = openSettings();
        QAbstractButton* button = settingsControl(settings, tab, control);
        QVERIFY(button != nullptr);
        // Tab, as a user does, until the keyboard is on it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (int presses = 0; presses < 40 && QApplication::focusWidget() != button; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), button);
        bool wentOutOfUse = false;
        connect(button, &QAbstractButton::clicked, this, [&] { wentOutOfUse = !button->isEnabled(); });
        const auto disabledNow = [button, &wentOutOfUse] {
            wentOutOfUse = wentOutOfUse || !button->isEnabled();
        };
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, disabledNow);
        watch.start(0);

        QTest::keyClick(button, Qt::Key_Space);
        disabledNow();
        QWidget* meanwhile = QApplication::focusWidget();
        if (meanwhile != nullptr) {
            QTest::keyClick(meanwhile, Qt::Key_Space);
        }
        auto& services = m_korvane->services();
        QTRY_VERIFY(!services.demo().isWorking() && !services.monitor().isRefreshing() && button->isEnabled());
        watch.stop();
        QVERIFY2(wentOutOfUse, "the button never waited: this case shows nothing");
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY2(m_korvane->appState().defaults().boolean(SettingsKeys::hasOnboarded),
                 "the second Space reopened the welcome screen");
        QVERIFY(settings.testAttribute(Qt::WA_KeyboardFocusChange));
    }
};

KORVANE_QTEST_MAIN(KeyboardFocusTest)
#include "KeyboardFocusTest.moc"
