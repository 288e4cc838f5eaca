// Where the keyboard is, in the running application: the focus ring shows only when the keyboard
// moved the focus, never after a click or when a window opens, and a control that the keyboard
// pressed keeps the keyboard while its work runs.
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DemoDataService.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/SidebarItem.h"
#include "app/WatchlistMonitor.h"
#include "models/DeveloperRef.h"
#include "models/ReviewsRef.h"
#include "models/WhatsNew.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/DesktopPalettes.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/ImageReplies.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/TabWalk.h"
#include "views/detail/AppDetailPage.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/Page.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"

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

constexpr std::int64_t kAppId = 1900000001;
constexpr std::int64_t kDeveloperId = 1900;

// The app of the pushed pages, as the store answers for it: its developer named by id, a description
// longer than the page shows at first, and screenshots on the fake store.
std::string appReply(const std::string& base)
{
    std::string description;
    for (int paragraph = 0; paragraph < 8; ++paragraph) {
        description += "Inkwell Notes keeps your day in order, with notes, lists and reminders that follow you "
                       "from the desk to the road.\\n";
    }
    std::string shots;
    for (int shot = 1; shot <= 3; ++shot) {
        shots += (shot > 1 ? "," : "") + ("\"" + base + "/shots/" + std::to_string(shot) + ".png\"");
    }
    return R"({"resultCount":1,"results":[{"trackId":)" + std::to_string(kAppId) +
           R"(,"trackName":"Inkwell Notes","kind":"software","artistId":)" + std::to_string(kDeveloperId) +
           R"(,"artistName":"Quiet Harbor Software","sellerName":"Quiet Harbor Software","price":4.99,)"
           R"("formattedPrice":"$4.99","currency":"USD","version":"2.0","averageUserRating":4.6,)"
           R"("userRatingCount":2310,"trackViewUrl":"https://apps.apple.com/us/app/id1900000001",)"
           R"("description":")" +
           description + R"(","screenshotUrls":[)" + shots + "]}]}";
}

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

    std::unique_ptr<test::FakeStore> m_web;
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
        m_web = std::make_unique<test::FakeStore>();
        m_web->answer("/lookup", test::FakeReply::json(appReply(m_web->baseUrl())));
        m_web->answer("/api/apps/v1/catalog/us/apps/" + std::to_string(kAppId) + "/reviews",
                      test::FakeReply::json(test::readOwnFixture("tour/reviews.json")));
        QImage shot(196, 348, QImage::Format_RGB32);
        shot.fill(QColor(0x4a, 0x7d, 0xc0));
        m_web->answerPrefix("/shots/", test::pngReply(shot));
        test::PageHarness::useStoreAt(m_web->baseUrl());
        skipStartSheets();
        m_korvane = std::make_unique<KorvaneApp>();
        m_korvane->openMainWindow();
    }

    void cleanup()
    {
        m_korvane.reset();
        m_web.reset();
    }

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

    void aClickOnARowOrATabLeavesNoRing_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("sidebar row") << "sidebar";
        QTest::newRow("Settings tab") << "settingsTab";
    }

    // The keyboard is on the sidebar or the tab bar; then one click on a row or a tab: it keeps the
    // focus and shows no ring.
    void aClickOnARowOrATabLeavesNoRing()
    {
        QFETCH(QString, place);
        QWidget* clicked = nullptr;
        QPoint at;
        if (place == QLatin1String("sidebar")) {
            MainWindow& window = m_korvane->openMainWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            SidebarList& sidebar = window.rootView().sidebar();
            clicked = &sidebar;
            at = sidebar.visualItemRect(sidebar.row(SidebarItem::watchlist)).center();
        } else {
            SettingsView& settings = openSettings();
            QTabBar* tabs = settings.tabWidget().tabBar();
            clicked = tabs;
            at = tabs->tabRect(tabs->count() - 1).center();
        }
        QWidget* window = clicked->window();
        // Tab, as a user does, until the keyboard is on what the mouse then clicks.
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window, Qt::Key_Tab);
        for (int presses = 0; presses < 60 && QApplication::focusWidget() != clicked; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), clicked);
        QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
        QWidget* target = place == QLatin1String("sidebar") ? static_cast<SidebarList*>(clicked)->viewport() : clicked;
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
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

    void everyStopOfAPushedPageShowsWhereTheKeyboardIs_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char* look = dark ? "dark" : "light";
            QTest::addRow("app page, %s", look)
                << "app" << QStringList{"developerLink", "compareStorefronts", "Show More"} << dark;
            QTest::addRow("developer page, %s", look) << "developer" << QStringList() << dark;
            QTest::addRow("all reviews, %s", look) << "reviews" << QStringList{"allReviewsList"} << dark;
            QTest::addRow("screenshot viewer, %s", look) << "screenshots" << QStringList{"nextScreenshot"} << dark;
        }
    }

    // Tab round the chain of a page pushed over a destination, or of the screenshot window: each stop
    // shows a mark of 3:1, the stops follow the order they are drawn in, and the controls named are
    // among them.
    void everyStopOfAPushedPageShowsWhereTheKeyboardIs()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, controls);
        QFETCH(bool, dark);
        const test::ApplicationPaletteScope palette(test::desktopPalette(dark));
        MainWindow& window = m_korvane->openMainWindow();
        window.resize(1100, 720);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        NavigationStack& stack = window.rootView().stack();
        QWidget* area = nullptr;
        if (page == QLatin1String("app")) {
            ITunesApp app;
            app.trackId = kAppId;
            app.trackName = "Inkwell Notes";
            m_korvane->appState().setPendingApp(app);
            QTRY_VERIFY((area = qobject_cast<AppDetailPage*>(stack.currentPage())) != nullptr);
        } else if (page == QLatin1String("developer")) {
            stack.push(DeveloperRef{kDeveloperId, "Quiet Harbor Software"});
            area = stack.currentPage();
        } else if (page == QLatin1String("reviews")) {
            stack.push(ReviewsRef{kAppId, "Inkwell Notes", "us", Platform::iphone});
            area = stack.currentPage();
        } else {
            std::vector<std::string> shots;
            for (int shot = 1; shot <= 3; ++shot) {
                shots.push_back(m_web->baseUrl() + "/shots/" + std::to_string(shot) + ".png");
            }
            ScreenshotViewer* viewer =
                ScreenshotWindows::open({1, shots, "Inkwell Notes"}, m_korvane->services().images());
            QVERIFY(viewer != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(viewer));
            viewer->activateWindow();
            area = viewer;
        }
        QVERIFY(area != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(area->window()));
        const auto shows = [area](const QString& name) {
            const QList<QWidget*> widgets = area->findChildren<QWidget*>();
            return std::any_of(widgets.cbegin(), widgets.cend(), [&name](const QWidget* widget) {
                const auto* button = qobject_cast<const QAbstractButton*>(widget);
                return widget->isVisible() && (widget->objectName() == name || (button && button->text() == name));
            });
        };
        for (const QString& name : controls) {
            QTRY_VERIFY2(shows(name), qPrintable(name + " does not show"));
        }

        const std::vector<test::TabStop> stops = test::walkTabChain(*area);
        QVERIFY2(!stops.empty(), "no control takes the keyboard");
        QStringList reached;
        for (const test::TabStop& stop : stops) {
            if (stop.control != nullptr) {
                const auto* button = qobject_cast<const QAbstractButton*>(stop.control.data());
                reached << stop.control->objectName() << (button != nullptr ? button->text() : QString());
            }
        }
        for (const QString& name : controls) {
            QVERIFY2(reached.contains(name), qPrintable(name + " is no stop of the Tab chain"));
        }
        const QStringList faint = test::faintStops(stops);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
        const QStringList back = test::stepsAgainstDrawnOrder(stops);
        QVERIFY2(back.isEmpty(),
                 qPrintable("Tab goes back against the drawn order: " + back.join(QStringLiteral("; "))));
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
