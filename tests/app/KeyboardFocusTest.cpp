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
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/MaintenanceBadge.h"
#include "components/Popover.h"
#include "components/SheetPresenter.h"
#include "models/DetailLayout.h"
#include "models/DeveloperRef.h"
#include "models/ReviewsRef.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/DesktopPalettes.h"
#include "support/FakeStore.h"
#include "support/FirstRunSheets.h"
#include "support/Fixtures.h"
#include "support/ImageReplies.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/ScreenshotWindowOpening.h"
#include "support/TabWalk.h"
#include "views/detail/AppDetailPage.h"
#include "views/onboarding/OnboardingView.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/OverlayContent.h"
#include "views/shell/Page.h"
#include "views/shell/QuickSearchOverlay.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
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

// Presses Tab, as a user does, until the keyboard is on the control named `name` (its object name or
// its text); that control, or null when the round of the window never reaches it.
QWidget* tabTo(QWidget& window, const QString& name)
{
    const auto named = [&name](const QWidget* widget) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        return widget != nullptr && (widget->objectName() == name || (button != nullptr && button->text() == name));
    };
    for (int presses = 0; presses < 80 && !named(QApplication::focusWidget()); ++presses) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Tab);
    }
    return named(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
}

// What has the keyboard, in a failure.
QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? QStringLiteral("nothing") : test::controlName(*focus);
}

} // namespace

class KeyboardFocusTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<KorvaneApp> m_korvane;

    // The app page in the main window, at a size that leaves most of it below the fold.
    AppDetailPage* openAppPage(QSize size)
    {
        MainWindow& window = m_korvane->openMainWindow();
        window.resize(size);
        if (!QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs)) {
            return nullptr;
        }
        ITunesApp app;
        app.trackId = kAppId;
        app.trackName = "Inkwell Notes";
        m_korvane->appState().setPendingApp(app);
        AppDetailPage* page = nullptr;
        const bool pushed = QTest::qWaitFor(
            [&] { return (page = qobject_cast<AppDetailPage*>(window.rootView().stack().currentPage())) != nullptr; },
            10000);
        return pushed ? page : nullptr;
    }

    // Starts the application again as on its first launch: the onboarding sheet opens over the main
    // window, the scan reading `applications`.
    QDialog* startAfresh(const QString& applications)
    {
        m_korvane.reset();
        AppDefaults defaults(UserDefaults::standard().file());
        defaults.setBoolean(SettingsKeys::hasOnboarded.key, false);
        defaults.set(SettingsKeys::applicationsFolderBookmark.key, applications.toStdString());
        m_korvane = std::make_unique<KorvaneApp>();
        MainWindow& window = m_korvane->openMainWindow();
        SheetPresenter& sheet = window.rootView().sheet(SheetKind::onboarding);
        return QTest::qWaitFor([&sheet] { return sheet.dialog() != nullptr; }, 10000) &&
                       QTest::qWaitForWindowActive(sheet.dialog(), korvane::test::kUnhurriedWaitMs)
                   ? sheet.dialog()
                   : nullptr;
    }

    // The Search destination with a query typed, the keyboard in its field: its main window.
    QWidget* searchWithQuery()
    {
        MainWindow& window = m_korvane->openMainWindow();
        m_korvane->appState().setSidebarSelection(SidebarItem::search);
        if (!QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs)) {
            return nullptr;
        }
        auto* page = qobject_cast<SearchPage*>(window.rootView().stack().currentPage());
        if (page == nullptr) {
            return nullptr;
        }
        QLineEdit* field = page->searchField().lineEdit();
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("notes"));
        return QTest::qWaitFor([page] { return page->saveButton()->isEnabled(); }) ? &window : nullptr;
    }

    // The screenshot window with the keyboard in it.
    ScreenshotViewer* openScreenshots()
    {
        return test::openActiveScreenshots(m_web->baseUrl(), 3, m_korvane->services().images());
    }

    SettingsView& openSettings()
    {
        m_korvane->showSettings();
        auto* settings = qobject_cast<SettingsView*>(m_korvane->settingsWindow());
        [[maybe_unused]] const bool active =
            settings != nullptr && QTest::qWaitForWindowActive(settings, korvane::test::kUnhurriedWaitMs);
        return *settings;
    }

private slots:

    void init()
    {
        m_folders.begin();
        m_web = std::make_unique<test::FakeStore>();
        m_web->answer("/lookup", test::FakeReply::json(appReply(m_web->baseUrl())));
        m_web->answer("/search", test::FakeReply::json(appReply(m_web->baseUrl())));
        m_web->answer("/api/apps/v1/catalog/us/apps/" + std::to_string(kAppId) + "/reviews",
                      test::FakeReply::json(test::readOwnFixture("tour/reviews.json")));
        QImage shot(196, 348, QImage::Format_RGB32);
        shot.fill(QColor(0x4a, 0x7d, 0xc0));
        m_web->answerPrefix("/shots/", test::pngReply(shot));
        // The catalog and the product page know nothing more of the app: its page tells no failure.
        test::answerNothingMoreOf(*m_web, kAppId);
        test::PageHarness::useStoreAt(m_web->baseUrl());
        test::skipFirstRunSheets();
        m_korvane = std::make_unique<KorvaneApp>();
        m_korvane->openMainWindow();
    }

    void cleanup()
    {
        m_korvane.reset();
        m_web.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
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
            QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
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
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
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
            QVERIFY(QTest::qWaitForWindowExposed(viewer, korvane::test::kUnhurriedWaitMs));
            viewer->activateWindow();
            area = viewer;
        }
        QVERIFY(area != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(area->window(), korvane::test::kUnhurriedWaitMs));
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

    void tabKeepsEveryStopOnScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("app page") << "app";
        QTest::newRow("Settings, General") << "settings";
    }

    // Tab twice round a window whose page scrolls, into the scrolled area from outside it too: every
    // control the keyboard reaches shows in each scroll area that holds it.
    void tabKeepsEveryStopOnScreen()
    {
        QFETCH(QString, window);
        QWidget* shown = nullptr;
        if (window == QLatin1String("app")) {
            AppDetailPage* page = openAppPage(QSize(1000, 560));
            QVERIFY(page != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget*>("developerLink") != nullptr &&
                                         page->findChild<QWidget*>("developerLink")->isVisible(),
                                     10000);
            shown = page->window();
        } else {
            SettingsView& settings = openSettings();
            settings.tabWidget().setCurrentWidget(settings.tabWidget().findChild<QWidget*>(QStringLiteral("general")));
            settings.resize(settings.width(), 380);
            QTRY_COMPARE(settings.height(), 380);
            shown = &settings;
        }
        QVERIFY(QTest::qWaitForWindowActive(shown, korvane::test::kUnhurriedWaitMs));
        QWidget* start = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : shown;
        QTest::keyClick(start, Qt::Key_Tab);
        start = QApplication::focusWidget();
        QVERIFY(start != nullptr);
        QStringList hidden;
        int rounds = 0;
        for (int presses = 0; presses < 240 && rounds < 2; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr && focus->window() == shown);
            rounds += focus == start ? 1 : 0;
            const QString fault = test::hiddenInScrollArea(*focus);
            if (!fault.isEmpty() && !hidden.contains(fault)) {
                hidden << fault;
            }
        }
        QCOMPARE(rounds, 2);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
    }

    void aBusyControlKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("keeper");
        // The key pressed once the work has ended: Return acts on no control the user never chose; Tab
        // and Shift+Tab, where the keyboard waits on the window, go on from where the control stood.
        QTest::addColumn<QString>("then");
        for (const char* then : {"Return", "Tab", "Shift+Tab"}) {
            // Nothing in the folder: the scan's line ends as a summary, with no control of its own.
            QTest::addRow("onboarding, Scan Applications Folder, then %s", then) << "scanButton"
                                                                                 << "" << then;
        }
        // Every storefront answers: the section ends as a table, with no control of its own, and the
        // keyboard goes to the page's first control.
        QTest::newRow("app page, Compare Storefronts, then Tab") << "compareStorefronts"
                                                                 << "page"
                                                                 << "Tab";
        // No notification service: the button comes back, made anew, beside the reason.
        QTest::newRow("onboarding, Enable Notifications") << "enableNotificationsButton"
                                                          << "enableNotificationsButton"
                                                          << "Return";
    }

    // Space on a control whose line is made anew while its work runs and once it ends: the keyboard
    // stays on the control made anew in its place or, where none is, goes to the page's first control
    // (outside a page, waits on the window), never on the next control (where the next Return would
    // act: the onboarding's Back).
    void aBusyControlKeepsTheKeyboard()
    {
        QFETCH(QString, control);
        QFETCH(QString, keeper);
        QFETCH(QString, then);
        const bool backwards = then == QLatin1String("Shift+Tab");
        QTemporaryDir applications;
        QVERIFY(applications.isValid());
        // Guarded: Return on the onboarding's last step ends it, and its sheet deletes itself.
        QPointer<QWidget> window;
        QPointer<OnboardingView> onboarding;
        if (control == QLatin1String("compareStorefronts")) {
            AppDetailPage* page = openAppPage(QSize(1000, 720));
            QVERIFY(page != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget*>(control) != nullptr, 10000);
            // The page whole, the description's Show More below the section.
            const auto showMoreShows = [page] {
                const QList<QAbstractButton*> buttons = page->findChildren<QAbstractButton*>();
                return std::any_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* button) {
                    return button->text() == QLatin1String("Show More") && button->isVisible();
                });
            };
            QTRY_VERIFY_WITH_TIMEOUT(showMoreShows(), 10000);
            // And its screenshots, which take their place in the Tab chain as they arrive.
            QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget*>(QStringLiteral("screenshotStrip")) != nullptr &&
                                         page->findChild<QWidget*>(QStringLiteral("screenshotStrip"))->isVisible(),
                                     10000);
            window = page->window();
        } else {
            const QPointer<QDialog> sheet = startAfresh(applications.path());
            QVERIFY(sheet != nullptr);
            onboarding = sheet->findChild<OnboardingView*>();
            QVERIFY(onboarding != nullptr);
            window = sheet;
            // Return, as a user does, from step to step until the control shows.
            for (int presses = 0;
                 presses < 5 && onboarding != nullptr && !onboarding->stepView()->findChild<QWidget*>(control);
                 ++presses) {
                const OnboardingView::Step before = onboarding->step();
                // The window manager may hand the sheet the keyboard after it reports the sheet active, and a
                // user waits for the step's button to come back from its work before pressing Return.
                QTRY_VERIFY2(
                    QApplication::focusWidget() != nullptr && QApplication::focusWidget()->isEnabled() &&
                        (QApplication::focusWidget() == sheet || sheet->isAncestorOf(QApplication::focusWidget())),
                    qPrintable("the keyboard is on " + focusName() + ", not on an enabled control of the onboarding"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTRY_VERIFY2(onboarding->step() != before,
                             qPrintable("Return on " + focusName() + " left the onboarding on its step"));
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget*>(control) != nullptr &&
                                     window->findChild<QWidget*>(control)->isVisible(),
                                 10000);
        QWidget* pressed = tabTo(*window, control);
        QVERIFY2(pressed != nullptr, qPrintable(control + " is no stop of the Tab chain"));
        const QPointer<QWidget> first = pressed;
        // The stop beside it, one way round, and back to it.
        const Qt::Key away = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
        QTest::keyClick(pressed, away, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        const QPointer<QWidget> beside = QApplication::focusWidget();
        QVERIFY(beside != nullptr && beside != pressed);
        QTest::keyClick(beside, backwards ? Qt::Key_Tab : Qt::Key_Backtab,
                        backwards ? Qt::NoModifier : Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), pressed);
        const int stepBefore = onboarding != nullptr ? static_cast<int>(onboarding->step()) : 0;
        // Where the page stands: the work's end leaves it there, not at the next control below.
        std::vector<std::pair<QPointer<QScrollArea>, int>> scrolled;
        for (QWidget* above = pressed->parentWidget(); above != nullptr; above = above->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(above)) {
                scrolled.emplace_back(area, area->verticalScrollBar()->value());
            }
        }
        QTest::keyClick(pressed, Qt::Key_Space);

        // The work ends and the line is made anew.
        Services& services = m_korvane->services();
        if (control == QLatin1String("scanButton")) {
            QTRY_VERIFY_WITH_TIMEOUT(!services.myApps().isScanning() && services.myApps().lastSummary(), 10000);
        } else if (control == QLatin1String("enableNotificationsButton")) {
            QTRY_VERIFY_WITH_TIMEOUT(services.notifier().lastPermissionError().has_value(), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget*>("comparisonFootnote") != nullptr, 20000);
        }
        QTRY_VERIFY(first.isNull() || !first->isVisible());
        if (keeper == QLatin1String("page")) {
            auto* page = window->findChild<AppDetailPage*>();
            QTRY_VERIFY2(QApplication::focusWidget() != nullptr && page != nullptr &&
                             page->isAncestorOf(QApplication::focusWidget()),
                         qPrintable("the keyboard is on " + focusName() + ", not on a control of the page"));
            QVERIFY2(QApplication::focusWidget()->objectName() != QLatin1String("watchButton"),
                     "the keyboard is on the Watch button, which takes the app off the watchlist");
            // Tab goes on from there, in the page.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() != nullptr && page->isAncestorOf(QApplication::focusWidget()),
                     qPrintable("Tab took the keyboard to " + focusName()));
            return;
        }
        if (keeper.isEmpty()) {
            QTRY_VERIFY2(QApplication::focusWidget() == window,
                         qPrintable("the keyboard is on " + focusName() + ", not waiting on the window"));
        } else {
            QTRY_VERIFY2(QApplication::focusWidget() != nullptr && QApplication::focusWidget() != first &&
                             QApplication::focusWidget()->objectName() == keeper,
                         qPrintable("the keyboard is on " + focusName() + ", not on the new " + keeper));
        }
        for (const auto& [area, down] : scrolled) {
            QVERIFY(area != nullptr);
            QCOMPARE(area->verticalScrollBar()->value(), down);
        }
        if (then == QLatin1String("Return")) {
            QVERIFY(onboarding != nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY2(onboarding.isNull() || static_cast<int>(onboarding->step()) >= stepBefore,
                     "Return went back a step");
        } else {
            QVERIFY(beside != nullptr && beside->isVisible());
            QTest::keyClick(QApplication::focusWidget(), away, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY2(QApplication::focusWidget() == beside,
                     qPrintable("the keyboard went on to " + focusName() + ", not to " + test::controlName(*beside) +
                                " beside where the control stood"));
        }
    }

    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            const char* name = key == Qt::Key_Return ? "Return" : "Enter";
            QTest::addRow("main window, New Collection, %s", name) << "main"
                                                                   << "newCollection" << key;
            QTest::addRow("Settings, Copy Install Command, %s", name) << "commandLine"
                                                                      << "copyInstallCommandButton" << key;
            // Each kind of button of our own: a tool button, a link, a badge, a screenshot window's control.
            QTest::addRow("search, Save Search, %s", name) << "search"
                                                           << "saveSearchButton" << key;
            QTest::addRow("app page, developer link, %s", name) << "app"
                                                                << "developerLink" << key;
            QTest::addRow("app page, maintenance badge, %s", name) << "app"
                                                                   << "maintenanceBadge" << key;
            QTest::addRow("screenshot viewer, Next, %s", name) << "screenshots"
                                                               << "nextScreenshot" << key;
            QTest::addRow("screenshot viewer, Close, %s", name) << "screenshots"
                                                                << "closeScreenshots" << key;
        }
    }

    // Tab to a button of a window that is no dialog, then Return or Enter: it is pressed once.
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(int, key);
        QWidget* shown = nullptr;
        if (window == QLatin1String("search")) {
            shown = searchWithQuery();
            QVERIFY(shown != nullptr);
        } else if (window == QLatin1String("app")) {
            AppDetailPage* page = openAppPage(QSize(1000, 720));
            QVERIFY(page != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget*>(control) != nullptr &&
                                         page->findChild<QWidget*>(control)->isVisible(),
                                     10000);
            shown = page->window();
        } else if (window == QLatin1String("screenshots")) {
            shown = openScreenshots();
            QVERIFY(shown != nullptr);
        } else if (window == QLatin1String("main")) {
            MainWindow& main = m_korvane->openMainWindow();
            m_korvane->appState().setSidebarSelection(SidebarItem::collections);
            QVERIFY(QTest::qWaitForWindowActive(&main, korvane::test::kUnhurriedWaitMs));
            QTRY_VERIFY(main.findChild<QWidget*>(control) != nullptr && main.findChild<QWidget*>(control)->isVisible());
            shown = &main;
        } else {
            SettingsView& settings = openSettings();
            QVERIFY(settingsControl(settings, window, control) != nullptr);
            shown = &settings;
        }
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : shown, Qt::Key_Tab);
        auto* button = qobject_cast<QAbstractButton*>(tabTo(*shown, control));
        QVERIFY2(button != nullptr, qPrintable(control + " is no stop of the Tab chain"));
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(pressed.count(), 1);
    }

    // Tab to the screenshot window's Next, Space to the last picture (Next can no longer act), Left:
    // Next acts again, has the keyboard back, and shows the one ring.
    void theScreenshotWindowsButtonShowsTheRingWhenTheKeyboardComesBack()
    {
        std::vector<std::string> shots;
        for (int shot = 1; shot <= 2; ++shot) {
            shots.push_back(m_web->baseUrl() + "/shots/" + std::to_string(shot) + ".png");
        }
        ScreenshotViewer* viewer = ScreenshotWindows::open({0, shots, "Inkwell Notes"}, m_korvane->services().images());
        QVERIFY(viewer != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(viewer, korvane::test::kUnhurriedWaitMs));
        auto* next = viewer->findChild<QAbstractButton*>("nextScreenshot");
        QVERIFY(next != nullptr);
        QVERIFY(tabTo(*viewer, QStringLiteral("nextScreenshot")) == next);
        QTest::keyClick(next, Qt::Key_Space);
        QTRY_VERIFY(!next->isEnabled());
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : viewer, Qt::Key_Left);
        QTRY_VERIFY(next->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), next);
        const QString ring = ringShownOn(*next);
        QVERIFY2(!ring.isEmpty(), "Next has the keyboard and shows no ring");
    }

    void closingAPopupGivesTheKeyboardBack_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("close");
        QTest::newRow("quick search palette, from Search's field") << "palette"
                                                                   << "Escape";
        QTest::newRow("filters popover") << "filters"
                                         << "Escape";
        QTest::newRow("maintenance popover") << "maintenance"
                                             << "Escape";
        QTest::newRow("save search prompt, Escape") << "saveSearch"
                                                    << "Escape";
        QTest::newRow("save search prompt, Cancel") << "saveSearch"
                                                    << "Cancel";
    }

    // The keyboard on a control, which opens a popup, palette or sheet; Escape or Cancel closes it: the
    // keyboard is back on that control, and what the user types next goes there.
    void closingAPopupGivesTheKeyboardBack()
    {
        QFETCH(QString, popup);
        QFETCH(QString, close);
        QWidget* window = nullptr;
        QPointer<QWidget> opener;
        QPointer<QWidget> shown;
        if (popup == QLatin1String("maintenance")) {
            AppDetailPage* page = openAppPage(QSize(1000, 720));
            QVERIFY(page != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget*>("maintenanceBadge") != nullptr &&
                                         page->findChild<QWidget*>("maintenanceBadge")->isVisible(),
                                     10000);
            window = page->window();
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window, Qt::Key_Tab);
            opener = tabTo(*window, QStringLiteral("maintenanceBadge"));
            QVERIFY2(opener != nullptr, "the maintenance badge is no stop of the Tab chain");
            QTest::keyClick(opener, Qt::Key_Space);
            auto* badge = static_cast<MaintenanceBadge*>(opener.data());
            QTRY_VERIFY(badge->popover() != nullptr && badge->popover()->isVisible());
            shown = badge->popover();
        } else {
            window = searchWithQuery();
            QVERIFY(window != nullptr);
            auto& page = static_cast<SearchPage&>(*static_cast<MainWindow*>(window)->rootView().stack().currentPage());
            if (popup == QLatin1String("palette")) {
                opener = page.searchField().lineEdit();
                QCOMPARE(QApplication::focusWidget(), opener.data());
                QTest::keyClick(opener, Qt::Key_K, Qt::ControlModifier);
                QTRY_VERIFY(static_cast<MainWindow*>(window)->rootView().showQuickSearch());
                shown = &static_cast<MainWindow*>(window)->rootView().quickSearchOverlay().palette();
            } else if (popup == QLatin1String("filters")) {
                QTRY_VERIFY_WITH_TIMEOUT(page.filterBar().filtersButton()->isVisible(), 20000);
                opener = tabTo(*window, FilterBar::filtersButtonTitle(0));
                QVERIFY2(opener != nullptr, "Filters is no stop of the Tab chain");
                QTest::keyClick(opener, Qt::Key_Space);
                QTRY_VERIFY(page.filterBar().isFilterPopoverOpen());
                shown = page.filterBar().filterForm()->window();
            } else {
                opener = tabTo(*window, QStringLiteral("saveSearchButton"));
                QVERIFY2(opener != nullptr, "Save Search is no stop of the Tab chain");
                QSignalSpy prompted(&page, &SearchPage::savePromptShown);
                QTest::keyClick(opener, Qt::Key_Space);
                QTRY_VERIFY(!prompted.isEmpty());
                shown = prompted.first().first().value<QDialog*>();
                QVERIFY(QTest::qWaitForWindowExposed(shown, korvane::test::kUnhurriedWaitMs));
                shown->activateWindow();
            }
        }
        QTRY_VERIFY2(QApplication::focusWidget() != nullptr && shown != nullptr &&
                         shown->isAncestorOf(QApplication::focusWidget()),
                     qPrintable("the keyboard is on " + focusName() + ", not in what opened"));
        if (close == QLatin1String("Cancel")) {
            QPushButton* cancel = nullptr;
            for (QPushButton* button : shown->findChildren<QPushButton*>()) {
                cancel = button->text() == QLatin1String("Cancel") ? button : cancel;
            }
            QVERIFY(cancel != nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QTRY_VERIFY2(shown == nullptr || !shown->isVisible(), qPrintable(close + " left it open"));
        // Read in the window: the offscreen desktop gives a window no activation back once a sheet closes.
        const auto held = [&opener] {
            QWidget* focus = opener != nullptr ? opener->window()->focusWidget() : nullptr;
            return focus != nullptr ? test::controlName(*focus) : QStringLiteral("nothing");
        };
        QTRY_VERIFY2(
            opener != nullptr && opener->window()->focusWidget() == opener,
            qPrintable(QStringLiteral("after %1 the keyboard is on %2 in its window, not on %3")
                           .arg(close, held(),
                                opener != nullptr ? test::controlName(*opener) : QStringLiteral("a gone control"))));
        if (auto* field = qobject_cast<QLineEdit*>(opener.data())) {
            const QString before = field->text();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s"));
            QCOMPARE(field->text(), before + QStringLiteral("s"));
        }
    }

    void escapeInAnOpenDropDownClosesOnlyTheDropDown_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("control");
        QTest::newRow("Settings, Storefront") << "settings"
                                              << "storefrontPicker";
        QTest::newRow("Filters popover, Price") << "filters"
                                                << "maxPrice";
    }

    // Tab to a drop-down, open it with Alt+Down, then Escape where the keyboard is: the list closes,
    // its window or popover stays, and the drop-down is still the place of its keyboard.
    void escapeInAnOpenDropDownClosesOnlyTheDropDown()
    {
        QFETCH(QString, place);
        QFETCH(QString, control);
        QPointer<QWidget> holder;
        if (place == QLatin1String("settings")) {
            SettingsView& settings = openSettings();
            settings.tabWidget().setCurrentWidget(settings.tabWidget().findChild<QWidget*>(QStringLiteral("general")));
            holder = &settings;
        } else {
            MainWindow& window = m_korvane->openMainWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
            m_korvane->appState().setSidebarSelection(SidebarItem::search);
            FilterBar* bar = nullptr;
            QTRY_VERIFY((bar = window.findChild<FilterBar*>()) != nullptr && bar->isVisible());
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Tab);
            QWidget* filters = tabTo(window, FilterBar::filtersButtonTitle(0));
            QVERIFY2(filters != nullptr, "Filters is no stop of the Tab chain");
            QTest::keyClick(filters, Qt::Key_Space);
            QTRY_VERIFY(bar->isFilterPopoverOpen());
            holder = bar->filterForm()->window();
        }
        const QPointer<QComboBox> box = qobject_cast<QComboBox*>(tabTo(*holder, control));
        QVERIFY2(box != nullptr, qPrintable(control + " is no stop of the Tab chain"));
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(box->view()->isVisible());
        QWidget* list = box->view()->window();
        QTRY_VERIFY(QApplication::activePopupWidget() == list);
        // Where a key goes while the list is open: to the window the desktop gives the keys to.
        QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
        QVERIFY2(QTest::qWaitFor([&] { return box.isNull() || !box->view()->isVisible(); }) && !box.isNull() &&
                     !holder.isNull() && holder->isVisible(),
                 "Escape closed the drop-down's window too");
        QTRY_COMPARE(box->window()->focusWidget(), box);
    }

    void aButtonItsPressLeavesWithNothingToDoHandsTheKeyboardOn_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("control");
        QTest::newRow("App Details, Reset") << "appDetails"
                                            << "resetButton";
        QTest::newRow("App Details, Show All") << "appDetails"
                                               << "showAllButton";
        QTest::newRow("Update Activity, Reset") << "updateActivitySettings"
                                                << "Reset";
    }

    // Tab to a button whose press leaves it nothing to do (it goes out of use for good), then Return:
    // the keyboard is on the next control in use of the window, where Tab would have put it.
    void aButtonItsPressLeavesWithNothingToDoHandsTheKeyboardOn()
    {
        QFETCH(QString, place);
        QFETCH(QString, control);
        // Something to reset and something hidden to show.
        AppDefaults& defaults = m_korvane->appState().defaults();
        const std::vector<DetailSection> reversed(kAllDetailSections.rbegin(), kAllDetailSections.rend());
        QVERIFY(defaults.set(SettingsKeys::detailSectionLayout.key,
                             DetailLayout(reversed, {DetailSection::ratings}).encoded()));
        QVERIFY(defaults.set(SettingsKeys::maintenanceSlowingAfterMonths.key, 7));
        SettingsView& settings = openSettings();
        QAbstractButton* button = settingsControl(settings, place, control);
        QVERIFY(button != nullptr);
        QTRY_VERIFY2(button->isEnabled(), qPrintable(control + " is out of use before it was pressed"));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &settings, Qt::Key_Tab);
        QCOMPARE(tabTo(settings, control), button);
        // Where Tab goes from it, and back.
        QTest::keyClick(button, Qt::Key_Tab);
        const QPointer<QWidget> next = QApplication::focusWidget();
        QVERIFY(next != nullptr && next != button);
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), button);

        QTest::keyClick(button, Qt::Key_Return);
        QTRY_VERIFY(!button->isEnabled());
        QTRY_VERIFY2(QApplication::focusWidget() == next,
                     qPrintable("the keyboard is on " + focusName() + ", not on " +
                                (next != nullptr ? test::controlName(*next) : QStringLiteral("a control gone"))));
        QVERIFY(settings.testAttribute(Qt::WA_KeyboardFocusChange));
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
        // Read in the window: a loaded window manager may meanwhile have made the main window active.
        QCOMPARE(settings.focusWidget(), button);
        QVERIFY2(m_korvane->appState().defaults().boolean(SettingsKeys::hasOnboarded),
                 "the second Space reopened the welcome screen");
        QVERIFY(settings.testAttribute(Qt::WA_KeyboardFocusChange));
    }
};

KORVANE_QTEST_MAIN(KeyboardFocusTest)
#include "KeyboardFocusTest.moc"
