// The history page and the History menu over a temporary store of viewed apps.
#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/MyAppsActions.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/KeyboardFocusMark.h"
#include "models/CachedApp.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/ClockJumpRows.h"
#include "support/CutText.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/history/HistoryList.h"
#include "views/history/HistoryMenu.h"
#include "views/history/HistoryModel.h"
#include "views/history/HistoryPage.h"
#include "views/shell/Destinations.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/Page.h"
#include "views/shell/PushedPages.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <set>
#include <thread>

using namespace korvane;

namespace {

// 2024-03-10 12:00 UTC.
const Date kNow = Date::fromUnixTime(1710072000);

// Builds an entry in memory without touching the store, for the tests that call the list functions
// directly. The seller is optional so that an app with no known developer can be tried too.
HistoryEntry entry(std::int64_t trackId, const std::string& name, std::optional<std::string> seller, Date viewed,
                   std::string country = "us")
{
    HistoryEntry made;
    made.app.trackId = trackId;
    made.app.trackName = name;
    made.app.sellerName = std::move(seller);
    made.viewedAt = viewed;
    made.country = std::move(country);
    return made;
}

// Reduces rows to their app names in the order given, so that one comparison checks both which
// entries were kept and how they are sorted. The entries are only pointed to, so the list they
// came from has to outlive the call.
QStringList names(const std::vector<const HistoryEntry*>& entries)
{
    QStringList out;
    for (const HistoryEntry* shown : entries) {
        out << QString::fromStdString(shown->app.trackName);
    }
    return out;
}

} // namespace

// Tests of two kinds share this class. Some pass hand-made entries and a fixed time to the list
// functions and check the result at once. The others write viewed apps through the harness's
// store, build a page or menu over its context, and wait with the QTRY macros, because rows arrive
// through the event loop.
class HistoryScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PageHarness> m_harness;

    // Stores one viewed app and saves at once, so callers need no further step before they build a
    // page or menu. The last viewed time is what puts the row into the history. Calling it with
    // the same id and another country makes a second row, as the storefront tests need.
    void viewed(std::int64_t trackId, const std::string& name, const std::string& country, Date when)
    {
        CachedApp cached;
        cached.trackId = trackId;
        cached.country = country;
        cached.name = name;
        cached.lastViewedAt = when;
        m_harness->store->mainContext().insert(cached);
        m_harness->store->mainContext().save();
    }

private slots:

    // Qt Test calls this before each test function and each data row, so no stored app or
    // selection carries over to the next.
    void init() { m_harness = test::PageHarness::fresh("history"); }

    // Runs after the test function has returned, when its local pages and menus are already
    // destroyed. They refer to the harness's context and state, so the harness has to go last.
    void cleanup() { m_harness.reset(); }

    void theFilterSearchesNameAndDeveloperInAnyCase()
    {
        const std::vector<HistoryEntry> entries{entry(1, "Sketch Pad", "Blue Labs", kNow),
                                                entry(2, "Notes", std::nullopt, kNow),
                                                entry(3, "Weather", "SKETCHY Inc", kNow)};
        // The blanks and the tab around the word are dropped before matching. The first app
        // matches by name and the third by its developer in capitals, while the one without a
        // developer is passed over.
        QCOMPARE(names(HistoryList::filtered(entries, " \tsketch ")), (QStringList{"Sketch Pad", "Weather"}));
        // A filter of blanks alone is empty once trimmed, and an empty filter keeps all three
        // entries.
        QCOMPARE(names(HistoryList::filtered(entries, "   ")).size(), 3);
        QVERIFY(HistoryList::filtered(entries, "zzz").empty());
        // A line break is not trimmed like a blank or a tab: it stays part of the text searched
        // for, so nothing matches.
        QVERIFY(HistoryList::filtered(entries, "sketch\n").empty());
        // The two code points are the regional indicators G and B, which are drawn together as a
        // flag. A code without a flag, such as zz, falls back to its capital letters.
        QCOMPARE(HistoryList::storefrontLabel("gb"), QString::fromUtf8("\U0001F1EC\U0001F1E7"));
        QCOMPARE(HistoryList::storefrontLabel("zz"), QString("ZZ"));
        QCOMPARE(HistoryList::subtitle(0), QString());
        QCOMPARE(HistoryList::subtitle(1), QString("1 app"));
        QCOMPARE(HistoryList::subtitle(37), QString("37 apps"));
        // The id joins the app's number and the storefront, so one app viewed in two storefronts
        // makes two separate entries.
        QCOMPARE(entry(123, "A", std::nullopt, kNow, "gb").id(), QString("123-gb"));
    }

    // The filter field reads as the other search fields: a magnifier before its text, and the text
    // as far in as theirs.
    void theFilterFieldLooksLikeTheOtherSearchFields()
    {
        std::unique_ptr<Page> history(Destinations::standard().row(SidebarItem::history).makePage(*m_harness->context));
        std::unique_ptr<Page> myApps(Destinations::standard().row(SidebarItem::myApps).makePage(*m_harness->context));
        auto* filter = history->findChild<QLineEdit*>("historyFilter");
        auto* search = myApps->findChild<QLineEdit*>("myAppsSearch");
        QVERIFY(filter != nullptr && search != nullptr);
        for (Page* page : {history.get(), myApps.get()}) {
            page->resize(900, 600);
            page->show();
            // The pages have to be shown before measuring, since the text position below depends
            // on a finished layout.
            QVERIFY(QTest::qWaitForWindowExposed(page, korvane::test::kUnhurriedWaitMs));
        }
        // QIcon has no equality operator, so each action's icon is drawn at 16 by 16 and the
        // pixels are compared instead.
        const auto leadingSymbols = [](const QLineEdit* field) {
            QList<QImage> symbols;
            for (const QAction* action : field->actions()) {
                symbols << action->icon().pixmap(16, 16).toImage();
            }
            return symbols;
        };
        // The count comes first because two fields with no icons at all would also compare equal.
        QCOMPARE(leadingSymbols(filter).size(), qsizetype(1));
        QVERIFY2(leadingSymbols(filter) == leadingSymbols(search), "the filter field shows no magnifier");
        // Both fields are empty, so the cursor stands where text would begin. Its left edge is
        // measured from the field itself and does not depend on where the field sits on its page.
        const auto textStart = [](const QLineEdit* field) {
            return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        };
        QCOMPARE(textStart(filter), textStart(search));
        QCOMPARE(test::cutTitlesAndPlaceholders(*filter), QStringList());
    }

    void entriesFallIntoDaysNewestFirst()
    {
        // Counted back from noon UTC on March 10: B is at 11:00 the same day, C at noon on March 9
        // and D at noon on March 7.
        const std::vector<HistoryEntry> entries{entry(1, "A", std::nullopt, kNow),
                                                entry(2, "B", std::nullopt, kNow.addingSeconds(-3600)),
                                                entry(3, "C", std::nullopt, kNow.addingSeconds(-86400)),
                                                entry(4, "D", std::nullopt, kNow.addingSeconds(-3 * 86400))};
        QStringList titles;
        // The rows come back as one flat list with each day's heading ahead of its apps, so
        // headings and names can be checked in a single sequence.
        for (const ViewedRow& row : HistoryList::rows(HistoryList::filtered(entries, {}), kNow)) {
            titles << (row.isHeader ? row.title : QString::fromStdString(row.entry.app.trackName));
        }
        QCOMPARE(titles, (QStringList{"Today", "A", "B", "Yesterday", "C", "Mar 7, 2024", "D"}));
    }

    // An app viewed while the clock ran ahead, by months or by a day and some hours, is under
    // today, at the time of now rather than a time to come.
    void anEntryStoredAheadOfTheClockIsUnderTodayAtNow_data() { test::addClockJumpRows(); }

    // Runs once for each row of clock jumps, with the first app stored that many seconds after
    // now.
    void anEntryStoredAheadOfTheClockIsUnderTodayAtNow()
    {
        QFETCH(double, aheadSeconds);
        const test::LocaleGuard guard;
        const std::vector<HistoryEntry> entries{entry(1, "A", std::nullopt, kNow.addingSeconds(aheadSeconds)),
                                                entry(2, "B", std::nullopt, kNow.addingSeconds(-3600)),
                                                entry(3, "C", std::nullopt, kNow.addingSeconds(-86400))};
        QStringList titles;
        // Left empty unless the app's row turns up, so a missing row fails the comparison below
        // just as a wrong time does.
        std::optional<Date> shownForA;
        for (const ViewedRow& row : HistoryList::rows(HistoryList::filtered(entries, {}), kNow)) {
            titles << (row.isHeader ? row.title : QString::fromStdString(row.entry.app.trackName));
            if (!row.isHeader && row.entry.app.trackId == 1) {
                shownForA = row.entry.viewedAt;
            }
        }
        // The app ahead of the clock must not open a day of its own above today, and it still
        // sorts before the app viewed an hour ago.
        QCOMPARE(titles, (QStringList{"Today", "A", "B", "Yesterday", "C"}));
        QCOMPARE(shownForA, std::optional<Date>(kNow));
    }

    // Tab into the list, then Home, End and Home: the keyboard lands on apps, never on a day's
    // heading. Down from the first app leaves nothing of its ring on the screen: what shows is what
    // the list draws afresh.
    void theKeyboardStepsOverTheDaysAndLeavesNoTrace()
    {
        KeyboardFocusMark::install();
        // The page goes by the real clock, so these entries are dated from the present rather than
        // from the fixed time.
        const Date now = Date::now();
        for (int i = 1; i <= 3; ++i) {
            viewed(3000 + i, "App " + std::to_string(i), "us", now.addingSeconds(-60.0 * i));
        }
        HistoryPage page(*m_harness->context);
        page.resize(700, 520);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page, korvane::test::kUnhurriedWaitMs));
        auto* list = page.findChild<QListView*>("historyList");
        QVERIFY(list != nullptr);
        // One heading and three apps make four rows. The page loads them after it is built, hence
        // the wait.
        QTRY_COMPARE(list->model()->rowCount(), 4);
        // Gives an empty text when the keyboard is on an app and a message otherwise. Having no
        // current row counts as a fault too.
        const auto onAnApp = [list](const char* after) {
            const QModelIndex current = list->currentIndex();
            return current.isValid() && !current.data(HistoryModel::IsHeaderRole).toBool()
                       ? QString()
                       : QStringLiteral("after %1 the keyboard is on row %2, a heading").arg(after).arg(current.row());
        };
        // The number of presses is bounded, so a list that Tab cannot reach fails the check below
        // instead of looping without end.
        for (int presses = 0; presses < 12 && !list->hasFocus(); ++presses) {
            // The key goes to whichever widget has the focus at that moment, as a real key press
            // would, and to the page while none has it.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &page, Qt::Key_Tab);
        }
        QVERIFY2(list->hasFocus(), "Tab does not reach the list");
        QString fault = onAnApp("Tab");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The second Home comes back from the far end and leaves the keyboard on the first app,
        // which the ring check below starts from.
        for (const auto& [key, name] :
             {std::pair{Qt::Key_Home, "Home"}, {Qt::Key_End, "End"}, {Qt::Key_Home, "Home"}}) {
            QTest::keyClick(list, key);
            fault = onAnApp(name);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }

        const QRect first = list->visualRect(list->model()->index(1, 0));
        // A strip 8 pixels high that starts 3 above the first app's top, so it covers the end of
        // the heading and the first 5 pixels of the row. It is mapped to the page because both
        // grabs below are taken relative to the page.
        const QRect edge(list->viewport()->mapTo(&page, first.topLeft() - QPoint(0, 3)), QSize(first.width(), 8));
        const auto shownAsDrawn = [&page, &edge] {
            // Reads the pixels that are on the screen now, including any left over from an earlier
            // paint.
            const QImage shown = page.screen()
                                     ->grabWindow(page.winId(), edge.x(), edge.y(), edge.width(), edge.height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            // Paints the same strip anew, so leftovers cannot appear in it. Both images are
            // brought to one format without alpha, so that only colours are compared.
            const QImage drawn = page.grab(edge).toImage().convertToFormat(QImage::Format_RGB32);
            return shown == drawn;
        };
        // The two must agree before the key press, or a difference afterwards would prove nothing
        // about the ring.
        QTRY_VERIFY2(shownAsDrawn(), "the screen does not show what the list draws: this test cannot tell");
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        // The repaint comes through the event loop, so the comparison is repeated until it holds
        // or time runs out.
        QTRY_VERIFY2(shownAsDrawn(), "the first app's top edge keeps a line of its ring");
    }

    void thePageListsTheNewestHundredAndRemovesOneStorefrontAtATime()
    {
        const Date now = Date::now();
        // A minute apart going back, so App 1 is the newest of the 150 and App 150 the oldest.
        for (int i = 1; i <= 150; ++i) {
            viewed(1000 + i, "App " + std::to_string(i), "us", now.addingSeconds(-60.0 * i));
        }
        // Both are newer than App 1, and the us one is a second newer than the gb one, which fixes
        // their order at the top.
        viewed(123, "Twice", "us", now);
        viewed(123, "Twice", "gb", now.addingSeconds(-1));
        HistoryPage page(*m_harness->context);
        // Checks the model's signals and indexes against Qt's rules at each change from here on,
        // and reports a breach as a test failure.
        QAbstractItemModelTester tester(&page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.show();
        QTRY_COMPARE(page.subtitle(), QString("100 apps"));
        // Row 0 is the day's heading, so the first entry is record 1.
        QCOMPARE(page.model().record(1).entry.id(), QString("123-us"));
        QCOMPARE(page.model().record(2).entry.id(), QString("123-gb"));

        const int before = m_harness->state->historyRevision();
        // The hundred are the two entries named Twice and App 1 to App 98. Once the us entry goes,
        // App 99 fills the free place.
        page.removeEntry(page.model().record(1).entry);
        QCOMPARE(m_harness->state->historyRevision(), before + 1);
        QTRY_COMPARE(page.model().record(1).entry.id(), QString("123-gb"));
        QCOMPARE(page.subtitle(), QString("100 apps")); // the 101st moved in

        page.setFilter("twice");
        // The heading and the gb entry are left. The subtitle counts the history and not the
        // matches, so it stays at 100.
        QCOMPARE(page.model().rowCount(), 2);
        QCOMPARE(page.subtitle(), QString("100 apps"));
        // The filter is lifted first, so that the empty state below comes from the clearing and
        // not from a filter without matches.
        page.setFilter({});

        page.clearHistory();
        QTRY_VERIFY(page.isShowingEmptyState());
        QCOMPARE(page.subtitle(), QString());
        QVERIFY(!page.clearButton().isEnabled());
        // Removing and clearing take apps out of the history but keep their rows: 150 and the two
        // named Twice are all still stored.
        QCOMPARE(m_harness->store->mainContext().fetchCount<CachedApp>(), std::int64_t(152));
    }

    // The store records a search's apps while the clearing is between its read of the viewed apps and
    // its save: the recording waits for the clearing and then changes the cleared rows.
    void clearingTheHistoryWhileItsAppsAreRecordedKeepsBoth()
    {
        viewed(7, "Old name", "us", Date::now());
        PageContext& context = *m_harness->context;
        DataStore& dataStore = *context.clients.dataStore;
        // Written on the worker and read here only after the wait for it has ended.
        bool saved = false;
        std::thread recording;
        context.storeWorker.run([&](ModelContext& worker) {
            saved = StoreWorker::commitLoggingFailure(worker, [&](ModelContext& store) {
                HistoryList::clearViewed(store, std::nullopt);
                // Started after the rows are cleared and before the save that follows this
                // function. It must not be joined in here: the recording waits for the clearing,
                // and the clearing would then wait for the recording.
                recording =
                    std::thread([&dataStore] { dataStore.recordApps({test::appRecord(7, "New name", 0.99)}, "us"); });
            });
        });
        // The worker is waited for first because it is the one that starts the recording thread.
        // Joining earlier could find no thread to join.
        context.storeWorker.waitForDone();
        recording.join();
        QVERIFY(saved);
        const auto rows = m_harness->store->mainContext().fetch<CachedApp>();
        // The recording has to update the row for the same app and storefront rather than add a
        // second one.
        QCOMPARE(rows.size(), std::size_t(1));
        // An unset time shows that the recording did not bring back the viewed time it might have
        // read before the clearing, and the new name shows that the clearing did not overwrite the
        // recording.
        QVERIFY(!rows.front().lastViewedAt.has_value());
        QCOMPARE(rows.front().name, std::string("New name"));
    }

    void theHistoryMenuListsTenRecentAppsWithTheirShortcuts()
    {
        QMenu menu;
        HistoryMenu history(menu, m_harness->context->storeWorker, *m_harness->state);
        QTRY_VERIFY(history.isLoaded());
        // The empty text is the separator. With no history the menu still holds these four
        // actions, with the first and last disabled.
        QTRY_COMPARE(test::actionTexts(menu),
                     (QStringList{"No Recently Viewed Apps", "", "Show All History", "Clear History"}));
        QVERIFY(!menu.actions().at(0)->isEnabled());
        QVERIFY(!menu.actions().at(3)->isEnabled());

        const Date now = Date::now();
        for (int i = 1; i <= 12; ++i) {
            viewed(i, "App " + std::to_string(i), "us", now.addingSeconds(-60.0 * i));
        }
        // Ten of the twelve apps, the separator and the two commands.
        QTRY_COMPARE(menu.actions().size(), 13);
        QCOMPARE(menu.actions().at(0)->text(), QString("App 1"));
        QCOMPARE(menu.actions().at(0)->shortcut(), QKeySequence("Ctrl+Alt+1"));
        QCOMPARE(menu.actions().at(9)->text(), QString("App 10"));
        // The shortcuts count from 1 to 9, and the tenth app takes the digit 0.
        QCOMPARE(menu.actions().at(9)->shortcut(), QKeySequence("Ctrl+Alt+0"));
        // Position 10 is the separator, so 11 is Show All History and 12 is Clear History.
        QCOMPARE(menu.actions().at(11)->shortcut(), QKeySequence("Ctrl+Y"));

        // Choosing an app does not open a page itself: it leaves the app in the shared state as
        // pending. Position 2 is the third newest, with id 3.
        menu.actions().at(2)->trigger();
        QVERIFY(m_harness->state->pendingApp().has_value());
        QCOMPARE(m_harness->state->pendingApp()->trackId, std::int64_t(3));
        menu.actions().at(11)->trigger();
        QCOMPARE(m_harness->state->sidebarSelection(), SidebarItem::history);

        menu.actions().at(12)->trigger();
        QTRY_COMPARE(test::actionTexts(menu).first(), QString("No Recently Viewed Apps"));
        // Clearing from the menu also keeps all twelve stored rows, including the two that it
        // never listed.
        QCOMPARE(m_harness->store->mainContext().fetchCount<CachedApp>(), std::int64_t(12));
    }

    // Qt reads a single ampersand in an action's text as the mark of a mnemonic and a doubled one
    // as a literal ampersand. Each name here would lose a character if it were set unescaped.
    void anAppNameShowsInTheHistoryMenuAsItIs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ampersand between words") << "Calendar & Tasks";
        QTest::newRow("ampersand before a letter") << "R&D Notes";
        QTest::newRow("doubled ampersand") << "Tom && Jerry";
    }

    void anAppNameShowsInTheHistoryMenuAsItIs()
    {
        QFETCH(QString, name);
        viewed(7, name.toStdString(), "us", Date::now());
        QMenu menu;
        HistoryMenu history(menu, m_harness->context->storeWorker, *m_harness->state);
        QTRY_COMPARE(test::shownText(*menu.actions().at(0)), name);
        // Unescaped, the name R&D Notes would show as RD Notes and claim Alt+D.
        QVERIFY2(QKeySequence::mnemonic(menu.actions().at(0)->text()).isEmpty(), "the name makes no mnemonic");
        menu.actions().at(0)->trigger();
        // The escaping is for display only, so the app handed on keeps its plain name.
        QCOMPARE(m_harness->state->pendingApp()->trackName, name.toStdString());
    }

    void aHistoryEntryOpensInTheStorefrontItWasViewedIn()
    {
        // The window's storefront differs from the entry's, so opening the app in the wrong one
        // would show.
        m_harness->state->setCountry("us");
        viewed(5, "Maps", "gb", Date::now());
        NavigationStack stack(
            [this](const NavigationValue& value) { return makePushedPage(value, *m_harness->context); });
        // Handed to the stack as its root and not deleted here.
        auto* page = new HistoryPage(*m_harness->context);
        stack.setRoot(page);
        stack.show();
        QTRY_COMPARE(page->model().rowCount(), 2);
        auto* list = page->findChild<QListView*>();
        // Sends the list's signal directly, so the test does not depend on where the row is drawn.
        // Row 0 is the heading and row 1 the app.
        emit list->clicked(page->model().index(1));
        QCOMPARE(stack.path().size(), std::size_t(1));
        // The pushed value is the kind that carries a storefront with the app, which is how the
        // detail page comes to gb while the window stays on us.
        QVERIFY(std::holds_alternative<StorefrontApp>(stack.path().front()));
        auto* detail = qobject_cast<AppDetailPage*>(stack.currentPage());
        QVERIFY(detail != nullptr);
        QCOMPARE(detail->state().country(), std::string("gb"));
        QCOMPARE(detail->state().app().trackId, std::int64_t(5));

        // The History menu hands the storefront on with the app.
        QMenu menu;
        HistoryMenu history(menu, m_harness->context->storeWorker, *m_harness->state);
        QTRY_COMPARE(menu.actions().at(0)->text(), QString("Maps"));
        menu.actions().at(0)->trigger();
        QCOMPARE(m_harness->state->pendingApp()->trackId, std::int64_t(5));
        QCOMPARE(m_harness->state->pendingAppCountry(), std::optional<std::string>("gb"));
        // Dropping the pending app drops its storefront too, so gb cannot cling to the next app
        // that is opened.
        m_harness->state->setPendingApp(std::nullopt);
        QCOMPARE(m_harness->state->pendingAppCountry(), std::optional<std::string>());
    }

    // The app is watched and compared in the window's storefront only; its row viewed in another
    // storefront offers to add it there, and adding leaves the window's entry alone.
    void aRowMenuActsOnTheStorefrontTheRowNames()
    {
        m_harness->state->setCountry("us");
        const ITunesApp maps = test::appRecord(5, "Maps", 0.99);
        // Watched and compared under us while the history row is under gb. A menu that went by the
        // window's storefront would find the app already in both.
        WatchedApp watchedHere(maps, Platform::iphone, "us");
        m_harness->store->mainContext().insert(watchedHere);
        m_harness->store->mainContext().save();
        m_harness->state->toggleCompare(maps, Platform::iphone, "us");
        viewed(5, "Maps", "gb", Date::now());
        HistoryPage page(*m_harness->context);
        page.resize(600, 400);
        page.show();
        QTRY_COMPARE(page.model().rowCount(), 2);
        // The menu is opened only once both sets of keys have loaded, so an offer to add cannot
        // merely mean that the us entry was not known yet.
        QTRY_VERIFY(page.findChild<WatchedKeys*>()->isLoaded());
        QTRY_VERIFY(page.findChild<OwnedKeys*>()->isLoaded());

        auto* list = page.findChild<QListView*>();
        const QPoint position = list->visualRect(page.model().index(1)).center();
        // The event carries the position both within the viewport and on the screen, and goes to
        // the viewport because that is where a list view receives its mouse input.
        QContextMenuEvent click(QContextMenuEvent::Mouse, position, list->viewport()->mapToGlobal(position));
        QApplication::sendEvent(list->viewport(), &click);
        QMenu* menu = nullptr;
        // The assignment is inside the condition so that each retry looks for the popup again.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        const QStringList shown = test::actionTexts(*menu);
        QVERIFY2(shown.contains("Add to Watchlist") && shown.contains("Add to Compare"), qPrintable(shown.join('|')));
        test::actionNamed(*menu, "Add to Watchlist")->trigger();
        // Triggering an action from code does not close its menu as a click would, so the popup is
        // closed by hand.
        menu->close();

        // Reads the store anew on each call, so the wait below sees the new entry once it is
        // saved.
        const auto countries = [this] {
            std::set<std::string> stored;
            for (const WatchedApp& entry : m_harness->store->mainContext().fetch<WatchedApp>()) {
                stored.insert(entry.country);
            }
            return stored;
        };
        // Finding us beside gb shows that adding for the row's storefront neither replaced nor
        // moved the window's entry.
        QTRY_COMPARE(countries(), (std::set<std::string>{"gb", "us"}));
    }
};

// The test class is declared in this source file, so the code moc generates for it is included
// right after. Without it the members that Q_OBJECT declares would have no definitions at link
// time.
KORVANE_QTEST_MAIN(HistoryScreensTest)
#include "HistoryScreensTest.moc"
