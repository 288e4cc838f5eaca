// One round of Tab, and one of Shift+Tab, through every window of the running application and through
// every popup over it, after what a user does before pressing Tab: the round reaches every control the
// window draws, comes back to where it started, shows each stop whole and marked, and a popup's round
// stays inside the popup.
#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/DemoDataService.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/SidebarItem.h"
#include "components/AppStyle.h"
#include "components/FilterBar.h"
#include "components/Popover.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeStore.h"
#include "support/FirstRunSheets.h"
#include "support/ImageReplies.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/ScreenshotWindowOpening.h"
#include "support/TabWalk.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/settings/SettingsView.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/QuickSearchOverlay.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

using namespace korvane;

namespace {

// The same id stands in the store's reply, in the AppRef that opens the detail window and in
// answerNothingMoreOf. If one of them differs, the detail page has no matching answer to show.
constexpr std::int64_t kRoundAppId = 1900000001;

// The app the detail window and the searches show, as the store answers for it.
std::string roundAppReply(const std::string& base)
{
    std::string shots;
    for (int shot = 1; shot <= 2; ++shot) {
        shots += (shot > 1 ? "," : "") + ("\"" + base + "/shots/" + std::to_string(shot) + ".png\"");
    }
    // The id is spliced in as a bare JSON number and the addresses as ready-quoted strings. Both
    // /lookup and /search are answered with this one text, so a search finds exactly the app that
    // the detail window looks up.
    return R"({"resultCount":1,"results":[{"trackId":)" + std::to_string(kRoundAppId) +
           R"(,"trackName":"Inkwell Notes","kind":"software","artistId":1900,)"
           R"("artistName":"Quiet Harbor Software","sellerName":"Quiet Harbor Software","price":4.99,)"
           R"("formattedPrice":"$4.99","currency":"USD","version":"2.0","averageUserRating":4.6,)"
           R"("userRatingCount":2310,"trackViewUrl":"https://apps.apple.com/us/app/id1900000001",)"
           R"("description":"Notes, lists and reminders.","screenshotUrls":[)" +
           shots + "]}]}";
}

// The faults of one round of Tab or Shift+Tab through `area`, each named with the way round.
QStringList roundFaults(QWidget& area, bool backwards)
{
    const QString way = backwards ? QStringLiteral("Shift+Tab: ") : QStringLiteral("Tab: ");
    // The walk moves the real keyboard focus, so the area's window has to be active before this
    // call. The checks below judge what the walk recorded and do not press Tab again.
    const test::TabRound round = test::walkTabRound(area, backwards);
    QStringList faults;
    for (const QString& fault : round.faults) {
        faults << way + fault;
    }
    // The drawn controls are gathered after the walk, so a control that appeared during the round
    // is expected among the stops too. The failure text lists the stops that were met, which shows
    // where the round went instead.
    if (const QStringList left = test::controlsLeftOut(test::drawnControls(area), round.stops); !left.isEmpty()) {
        QStringList met;
        for (const test::TabStop& stop : round.stops) {
            // A stop's control can be gone by the time the round is over, so it is tested for null
            // before its name is asked for.
            met << (stop.control != nullptr ? test::controlName(*stop.control) : QStringLiteral("deleted"));
        }
        faults << way + QStringLiteral("no stop on ") + left.join(QStringLiteral(", ")) +
                      QStringLiteral(" (its stops: %1)").arg(met.join(QStringLiteral(", ")));
    }
    // Being reached is not enough: a stop that was scrolled partly out of sight counts as a fault
    // of its own, as does one below that shows no mark of the focus.
    if (!round.offScreen.isEmpty()) {
        faults << way + QStringLiteral("not wholly shown: ") + round.offScreen.join(QStringLiteral("; "));
    }
    if (const QStringList faint = test::faintStops(round.stops); !faint.isEmpty()) {
        faults << way + QStringLiteral("no mark: ") + faint.join(QStringLiteral("; "));
    }
    return faults;
}

} // namespace

// Every data row runs with its own store and its own application, made in init() and taken down in
// cleanup(), so neither focus nor open windows carry over from one row to the next. The helpers
// return null or false on failure and leave it to the test function to report it, because a
// QVERIFY inside them would only leave the helper.
class KeyboardRoundTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    // The application is given this store's address, so the store is made before it and goes after
    // it. The order of these two members gives the same result if cleanup() has not run.
    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<KorvaneApp> m_korvane;

    // Asks for the main window, gives it a fixed size and makes it active, on every call. The
    // fixed size keeps the layout, and so what has to scroll into view, the same from row to row.
    MainWindow& mainWindow()
    {
        MainWindow& window = m_korvane->openMainWindow();
        window.resize(1100, 720);
        window.activateWindow();
        // The result is dropped on purpose: the callers that need an active window wait for it
        // again inside a QVERIFY, where a failure can be reported.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs);
        return window;
    }

    // This goes through mainWindow(), so even a plain read of the stack or of the palette's flag
    // resizes the main window and asks for it to be active.
    RootView& root() { return mainWindow().rootView(); }

    // The page is read right after the selection is set, with no wait between, so this relies on
    // the stack changing its page within that call. It returns null if the current page is of
    // another type.
    SearchPage* searchPage()
    {
        m_korvane->appState().setSidebarSelection(SidebarItem::search);
        auto* page = qobject_cast<SearchPage*>(root().stack().currentPage());
        return page;
    }

    // Types the query into the search field as a user does, and waits for its results.
    bool searchFor(SearchPage& page, const QString& query)
    {
        QLineEdit* field = page.searchField().lineEdit();
        // A QLineEdit that gains focus for the Tab reason selects its text, and typing would then
        // replace it. A field that already has the keyboard is left as it is.
        if (!field->hasFocus()) {
            field->setFocus(Qt::TabFocusReason);
        }
        QTest::keyClicks(field, query);
        // The list is looked up once, before the wait, so it must exist by now even if its rows
        // come later. If it is not found, the condition stays false and the call returns false
        // after the full 20 seconds.
        auto* results = page.findChild<QWidget*>(QStringLiteral("searchResultsView"));
        auto* list = results != nullptr ? results->findChild<QListView*>() : nullptr;
        return QTest::qWaitFor([list] { return list != nullptr && list->isVisible() && list->model()->rowCount() > 0; },
                               20000);
    }

    // The palette as Ctrl+K opens it over the main window, with the keyboard in its field.
    QWidget* openPalette()
    {
        MainWindow& window = mainWindow();
        // QTest needs a widget to send the key to. The focused one is used when there is one, so
        // that the shortcut has to work from there; otherwise the window itself gets the key.
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window, Qt::Key_K,
                        Qt::ControlModifier);
        QWidget& palette = root().quickSearchOverlay().palette();
        auto* field = palette.findChild<QLineEdit*>();
        // The palette has to be open as soon as the key is handled, while its field may take a
        // moment to get the focus. Null tells the caller that either of the two failed.
        if (!root().showQuickSearch() || !QTest::qWaitFor([field] { return field->hasFocus(); })) {
            return nullptr;
        }
        return &palette;
    }

    // The tag is the object name of a tab's page, not its title or index: the caller turns
    // "general" into "generalTab". A tag that matches nothing leaves the current tab in place and
    // still returns the window.
    SettingsView* openSettings(const QString& tag)
    {
        m_korvane->showSettings();
        auto* settings = qobject_cast<SettingsView*>(m_korvane->settingsWindow());
        if (settings == nullptr || !QTest::qWaitForWindowActive(settings, korvane::test::kUnhurriedWaitMs)) {
            return nullptr;
        }
        QTabWidget& tabs = settings->tabWidget();
        if (QWidget* tab = tabs.findChild<QWidget*>(tag)) {
            for (int index = 0; index < tabs.count(); ++index) {
                // The named page may itself be the tab's widget or lie deeper inside it, for
                // example within a scroll area, so an ancestor counts as a match as well.
                if (tabs.widget(index) == tab || tabs.widget(index)->isAncestorOf(tab)) {
                    tabs.setCurrentIndex(index);
                }
            }
        }
        return settings;
    }

    // Puts the keyboard on the button by Tab, presses it with Space and waits for its work.
    bool pressBusyButton(QWidget& window, const QString& name)
    {
        auto* button = window.findChild<QAbstractButton*>(name);
        if (button == nullptr) {
            return false;
        }
        // The first Tab is pressed outside the loop, so the button is reached by a key press even
        // if it had the focus to begin with.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The limit ends the search when the button is not in the round. With the press above, at
        // most 61 Tabs are sent before the check below gives up.
        for (int presses = 0; presses < 60 && QApplication::focusWidget() != button; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        if (QApplication::focusWidget() != button) {
            return false;
        }
        QTest::keyClick(button, Qt::Key_Space);
        // Both conditions must hold at once: the service has finished and the button can be used
        // again. Going on earlier would start the round while the button might still be disabled
        // and out of the Tab order.
        return QTest::qWaitFor([&] { return !m_korvane->services().demo().isWorking() && button->isEnabled(); }, 20000);
    }

    // A detail window of the app, as "Open in New Window" opens it, once its page shows.
    AppDetailWindow* openDetailWindow()
    {
        // The main window is opened and activated first, so the detail window opens after it and
        // takes the keyboard from it. Called later, it would take the keyboard back.
        mainWindow();
        AppDetailWindow* window = m_korvane->detailWindows().open(
            AppRef{kRoundAppId, "us", Platform::iphone, "Inkwell Notes"}, AppWindows::Placement::newWindow);
        if (window == nullptr || !QTest::qWaitForWindowActive(window, korvane::test::kUnhurriedWaitMs)) {
            return nullptr;
        }
        // The page is looked up anew at each try, because it may be created only once the store
        // has answered. A pointer taken before the wait could be null for good.
        const bool loaded = QTest::qWaitFor(
            [window] {
                auto* page = window->findChild<AppDetailPage*>();
                return page != nullptr && page->isVisible();
            },
            20000);
        return loaded ? window : nullptr;
    }

    // The viewer is given the fake store's address and the application's own image service, so its
    // pictures come from the /shots/ answers set up in init().
    ScreenshotViewer* openScreenshots()
    {
        return test::openActiveScreenshots(m_web->baseUrl(), 2, m_korvane->services().images());
    }

    // The name is kept rather than the style object, since QApplication deletes the old style when
    // another is set.
    QString m_foundStyle;

private slots:

    // The controls as the application draws them: in its style, over the desktop's.
    void initTestCase()
    {
        // The name must be read before AppStyle::install(), or cleanupTestCase() would put back
        // the application's style instead of the one found here.
        m_foundStyle = QApplication::style()->name();
        AppStyle::install();
    }

    // The style belongs to the whole process, so it is put back once after the last row and not
    // after each one.
    void cleanupTestCase() { QApplication::setStyle(m_foundStyle); }

    void init()
    {
        // The folders come first, before anything else here can read or write settings or files.
        // cleanup() closes them last for the same reason.
        m_folders.begin();
        m_web = std::make_unique<test::FakeStore>();
        m_web->answer("/lookup", test::FakeReply::json(roundAppReply(m_web->baseUrl())));
        m_web->answer("/search", test::FakeReply::json(roundAppReply(m_web->baseUrl())));
        QImage shot(196, 348, QImage::Format_RGB32);
        // A new QImage holds uninitialised memory, so it has to be filled before it is encoded as
        // a PNG.
        shot.fill(QColor(0x4a, 0x7d, 0xc0));
        // One prefix answers both /shots/1.png and /shots/2.png with the same picture.
        m_web->answerPrefix("/shots/", test::pngReply(shot));
        // The catalog and the product page know nothing more of the app: its page tells no failure.
        test::answerNothingMoreOf(*m_web, kRoundAppId);
        // The store's address and the skipped first-run sheets are settled before KorvaneApp is
        // made, so the application starts with them. A sheet opening by itself would take the
        // keyboard from the window under test.
        test::PageHarness::useStoreAt(m_web->baseUrl());
        test::skipFirstRunSheets();
        m_korvane = std::make_unique<KorvaneApp>();
    }

    void cleanup()
    {
        // The application goes first, while the store it may still be asking is there, and the
        // folders are ended only when both are gone. Qt Test calls this after a failed row too, so
        // the next row starts afresh.
        m_korvane.reset();
        m_web.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    // Each row names the window, the page or tab in it, and what the user does before the round.
    // An empty text means that there is no such choice, or nothing done beforehand.
    void tabGoesRoundEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("before");
        for (SidebarItem item : SidebarItems::allCases) {
            // The raw value is copied into a std::string because addRow's %s needs a terminated
            // text. The same text is compared again in the test to find the item.
            const std::string name(rawValue(item));
            QTest::addRow("main window, %s", name.c_str()) << "main" << QString::fromStdString(name) << "";
        }
        QTest::newRow("search, the query cleared and typed again") << "main"
                                                                   << "search"
                                                                   << "retype";
        QTest::newRow("search, after the palette") << "main"
                                                   << "search"
                                                   << "palette";
        QTest::newRow("detail window") << "detail"
                                       << ""
                                       << "";
        QTest::newRow("detail window, after a click") << "detail"
                                                      << ""
                                                      << "click";
        // The rows follow SettingsView's own table, so a tab added there is tested without a
        // change here.
        for (const SettingsView::Tab& tab : SettingsView::tabs()) {
            QTest::addRow("settings, %s", tab.tag) << "settings" << QString::fromLatin1(tab.tag) << "";
        }
        QTest::newRow("settings, after a busy button") << "settings"
                                                       << "general"
                                                       << "busy";
        QTest::newRow("screenshot viewer") << "screenshots"
                                           << ""
                                           << "";
    }

    // Tab round the window, then Shift+Tab round it, from where the keyboard was left.
    void tabGoesRoundEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, place);
        QFETCH(QString, before);
        QWidget* area = nullptr;
        if (window == QLatin1String("main")) {
            MainWindow& shown = mainWindow();
            // Search takes a path of its own because its page needs a typed query before there are
            // results for the round to reach. The other pages only have to be selected.
            if (place == QLatin1String("search")) {
                SearchPage* page = searchPage();
                QVERIFY(page != nullptr);
                QVERIFY2(searchFor(*page, QStringLiteral("notes")), "the search shows no results");
                if (before == QLatin1String("retype")) {
                    // Round the window once, then Tab to the clear button and press it, as a user
                    // does by keyboard.
                    QLineEdit* field = page->searchField().lineEdit();
                    // The field has the keyboard after searchFor(). The first Tab must leave it
                    // before the loop starts, or the loop would end at once on the field it
                    // started from.
                    QTest::keyClick(field, Qt::Key_Tab);
                    for (int presses = 0; presses < 80 && QApplication::focusWidget() != field; ++presses) {
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    }
                    QCOMPARE(QApplication::focusWidget(), field);
                    // The clear button is expected to be the very next stop after the field, so
                    // one Tab has to reach it.
                    QTest::keyClick(field, Qt::Key_Tab);
                    QCOMPARE(QApplication::focusWidget(), page->searchField().clearButton());
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                    // The old query must be gone before the new one is typed, or the field would
                    // hold both joined together.
                    QTRY_VERIFY(field->text().isEmpty());
                    QVERIFY2(searchFor(*page, QStringLiteral("inkwell")), "the new search shows no results");
                } else if (before == QLatin1String("palette")) {
                    QWidget* palette = openPalette();
                    QVERIFY2(palette != nullptr, "the palette did not open with the keyboard");
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    // Until the palette has closed, the keyboard may still be inside it, and the
                    // round of the main window would start from there.
                    QTRY_VERIFY(!root().showQuickSearch());
                }
            } else {
                for (SidebarItem item : SidebarItems::allCases) {
                    if (QString::fromStdString(std::string(rawValue(item))) == place) {
                        m_korvane->appState().setSidebarSelection(item);
                    }
                }
            }
            area = &shown;
        } else if (window == QLatin1String("detail")) {
            AppDetailWindow* detail = openDetailWindow();
            QVERIFY2(detail != nullptr, "the detail window did not show its app");
            if (before == QLatin1String("click")) {
                auto* page = detail->findChild<AppDetailPage*>();
                // The point is halfway across the page and 20 pixels above its bottom edge: on a
                // page of 800 by 600 it is (400, 580). The round then starts from wherever the
                // click left the focus.
                QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() - 20));
            }
            area = detail;
        } else if (window == QLatin1String("settings")) {
            SettingsView* settings = openSettings(place + QStringLiteral("Tab"));
            QVERIFY(settings != nullptr);
            if (before == QLatin1String("busy")) {
                QVERIFY2(pressBusyButton(*settings, QStringLiteral("loadSampleButton")),
                         "Load Sample Data was not pressed by the keyboard");
            }
            area = settings;
        } else {
            area = openScreenshots();
            QVERIFY2(area != nullptr, "the screenshot viewer did not open");
        }
        // Qt gives the keyboard focus only within the active window, and the steps above may have
        // moved activation, so it is waited for again just before the walk.
        QVERIFY(QTest::qWaitForWindowActive(area->window(), korvane::test::kUnhurriedWaitMs));
        // What the window shows has arrived: no list is still reading.
        QTRY_VERIFY(!test::drawnControls(*area).empty());

        QStringList faults;
        // Both directions run before anything is judged, so one failure message holds the faults
        // of both.
        for (const bool backwards : {false, true}) {
            faults << roundFaults(*area, backwards);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n   "))));
        // A detail window's page takes the keyboard in the order it is drawn in, as in the main window.
        if (window == QLatin1String("detail")) {
            const QStringList back = test::stepsAgainstDrawnOrder(test::walkTabChain(*area));
            QVERIFY2(back.isEmpty(),
                     qPrintable("Tab goes back against the drawn order: " + back.join(QStringLiteral("; "))));
        }
    }

    // The value of a palette row is matched by its parts: both begin with "palette", and the
    // ending "results" adds a query. The test also compares with plain "palette" for the steps
    // that need an empty field, so a new name has to respect all three.
    void aPopupKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::newRow("quick search") << "palette";
        QTest::newRow("quick search with results") << "palette with results";
        QTest::newRow("filters popover") << "filters";
        QTest::newRow("maintenance popover") << "maintenance";
        QTest::newRow("what's new sheet") << "whatsNew";
        QTest::newRow("onboarding sheet") << "onboarding";
    }

    // Tab and Shift+Tab go round the popup alone; Return there acts on nothing behind it; Escape
    // closes it, wherever the keyboard went.
    void aPopupKeepsTheKeyboard()
    {
        QFETCH(QString, popup);
        MainWindow& window = mainWindow();
        // Closing a popup may delete it. A QPointer turns null when that happens, so the check
        // after Escape can ask about it without touching freed memory.
        QPointer<QWidget> area;
        if (popup.startsWith(QLatin1String("palette"))) {
            area = openPalette();
            QVERIFY2(area != nullptr, "the palette did not open with the keyboard");
            if (popup.endsWith(QLatin1String("results"))) {
                QTest::keyClicks(area->findChild<QLineEdit*>(), QStringLiteral("inkwell"));
                auto* list = area->findChild<QWidget*>(QStringLiteral("quickSearchResults"));
                QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 20000);
            }
        } else if (popup == QLatin1String("filters")) {
            SearchPage* page = searchPage();
            QVERIFY(page != nullptr);
            QVERIFY2(searchFor(*page, QStringLiteral("notes")), "the search shows no results");
            auto* bar = page->findChild<FilterBar*>();
            QVERIFY(bar != nullptr);
            bar->filtersButton()->setFocus(Qt::TabFocusReason);
            // The popover is opened by Space on the focused button, not by a click, so the round
            // starts as it does for someone who uses only the keyboard.
            QTest::keyClick(bar->filtersButton(), Qt::Key_Space);
            Popover* shown = nullptr;
            // The popover is looked up at each try, as it may exist only after the key press.
            // Being found is not enough, since it must also be visible before it is walked.
            QTRY_VERIFY((shown = bar->findChild<Popover*>()) != nullptr && shown->isVisible());
            area = shown;
        } else if (popup == QLatin1String("maintenance")) {
            AppDetailWindow* detail = openDetailWindow();
            QVERIFY2(detail != nullptr, "the detail window did not show its app");
            auto* badge = detail->findChild<QWidget*>(QStringLiteral("maintenanceBadge"));
            QVERIFY(badge != nullptr);
            badge->setFocus(Qt::TabFocusReason);
            QTest::keyClick(badge, Qt::Key_Space);
            QWidget* shown = nullptr;
            QTRY_VERIFY((shown = badge->findChild<Popover*>()) != nullptr && shown->isVisible());
            area = shown;
        } else {
            if (popup == QLatin1String("onboarding")) {
                // init() made the application skip its first-run sheets, so the onboarding sheet
                // is brought up by changing the setting while the application runs. The other
                // sheet is asked for by its signal.
                m_korvane->defaults().setBoolean(SettingsKeys::hasOnboarded.key, false);
            } else {
                emit m_korvane->appSignals().showWhatsNew();
            }
            // Looks for the sheet by being a visible dialog under the main window, not by its
            // type, so one lookup serves both sheets. Hidden dialogs are passed over, and null
            // lets the wait below try again.
            const auto shownSheet = [&window]() -> QWidget* {
                for (QDialog* dialog : window.findChildren<QDialog*>()) {
                    if (dialog->isVisible()) {
                        return dialog;
                    }
                }
                return nullptr;
            };
            QTRY_VERIFY((area = shownSheet()) != nullptr);
            // The window manager gives a window that opens the keyboard.
            QTRY_VERIFY(QTest::qWaitForWindowExposed(area, korvane::test::kUnhurriedWaitMs));
            area->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), area.data());
        }
        QVERIFY(QTest::qWaitForWindowActive(area->window(), korvane::test::kUnhurriedWaitMs));
        // The keyboard is in the popup, or on no control of its window.
        QTRY_VERIFY(QApplication::focusWidget() == nullptr ? QApplication::activeWindow() == area->window()
                                                           : area->isAncestorOf(QApplication::focusWidget()));
        // The page stack and the selected item are noted before any key of the round is pressed,
        // so the later comparison covers the round as well as Return.
        const std::vector<NavigationValue> path = root().stack().path();
        const SidebarItem selected = m_korvane->appState().sidebarSelection();

        QStringList faults;
        for (const bool backwards : {false, true}) {
            faults << roundFaults(*area, backwards);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n   "))));

        // Tab on, then Return and Escape where the keyboard is.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The focus is read again after the Tab, because the key may have moved it, and Return and
        // Escape must go to where the keyboard is now.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus != nullptr && area->isAncestorOf(focus),
                 qPrintable(QStringLiteral("Tab left the keyboard on %1")
                                .arg(focus != nullptr ? test::controlName(*focus) : QStringLiteral("nothing"))));
        // This is for the palette with an empty field only. With results listed, Return would have
        // something to open, and staying open would no longer be the right outcome.
        if (popup == QLatin1String("palette")) {
            QTest::keyClick(focus, Qt::Key_Return);
            QVERIFY2(root().showQuickSearch(), "Return closed the palette with nothing to open");
            QCOMPARE(root().stack().path().size(), path.size());
            QCOMPARE(m_korvane->appState().sidebarSelection(), selected);
            // Edit › Find, whose field is on the page beneath, leaves the keyboard in the palette.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
            // Ctrl+F is the key that could move the focus, so the earlier pointer is not relied
            // on. Escape below then goes to the control found here.
            focus = QApplication::focusWidget();
            QVERIFY2(focus != nullptr && area->isAncestorOf(focus),
                     qPrintable(QStringLiteral("Find put the keyboard on %1")
                                    .arg(focus != nullptr ? test::controlName(*focus) : QStringLiteral("nothing"))));
        }
        QTest::keyClick(focus, Qt::Key_Escape);
        // Either outcome counts as closed: the popup was deleted, which makes the pointer null, or
        // it was only hidden and kept for later.
        QTRY_VERIFY2(area == nullptr || !area->isVisible(), "Escape left it open");
        if (popup.startsWith(QLatin1String("palette"))) {
            // The palette's open state is also kept as a flag on the root view, which must agree
            // with what is on screen.
            QVERIFY(!root().showQuickSearch());
        }
    }
};

KORVANE_QTEST_MAIN(KeyboardRoundTest)
#include "KeyboardRoundTest.moc"
