// The watchlist, alerts and tray screens over a temporary store, with prices from the fake store.
#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/AppWindows.h"
#include "app/LoopTimer.h"
#include "app/MyAppsActions.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "app/WatchlistMonitor.h"
#include "components/AppContextMenu.h"
#include "components/ContentUnavailableView.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/SaveFailureAlert.h"
#include "components/SheetPresenter.h"
#include "models/OwnedApp.h"
#include "models/UserLocale.h"
#include "platform/AppPaths.h"
#include "platform/Predicate.h"
#include "platform/Store.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnText.h"
#include "support/FakeStore.h"
#include "support/FullDisk.h"
#include "support/Gate.h"
#include "support/HeldWriteLock.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RefusedWrites.h"
#include "support/Screenshots.h"
#include "support/SheetLook.h"
#include "support/TempXdg.h"
#include "support/UnhurriedTyping.h"
#include "support/WatchlistRowMenu.h"
#include "views/alerts/AlertListModel.h"
#include "views/alerts/AlertsPage.h"
#include "views/collections/AddAppsSheet.h"
#include "views/menus/QuitCommand.h"
#include "views/menus/TrayMenu.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/MoveStorefrontSheet.h"
#include "views/watchlist/WatchCardDelegate.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <memory>

using namespace korvane;

namespace {

// Fills only the fields these tests share. Link, version and formatted price stay unset, so a test
// that depends on one sets it on the returned value. The row menu of a plain storeApp entry, for
// instance, has its "Copy App Store Link" item switched off.
ITunesApp storeApp(std::int64_t trackId, const std::string& name, double price)
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = name;
    app.price = price;
    app.currency = "USD";
    app.sellerName = "Maker";
    return app;
}

// Flattens the model into one string per row so that content and order can be compared in one
// step. A header gives its bare title and an app row gives "section:name", such as "all:Sketches".
// An app listed in two sections therefore yields two different strings.
QStringList shownIds(const WatchlistModel& model)
{
    QStringList ids;
    for (const WatchRow& row : model.records()) {
        ids << (row.kind == WatchRow::Kind::header
                    ? row.title
                    : row.section + QLatin1Char(':') + QString::fromStdString(row.app.name));
    }
    return ids;
}

} // namespace

// Drives the real pages, menus and sheets against a fresh store and a local fake server for each
// test. Tests change data through mainContext() or through the widgets, while pages and the tray
// catch up later, so results that arrive by that path are awaited with the QTRY macros. A slot
// named like a test with "_data" added supplies its rows, and the test reads them with QFETCH.
// Widgets live in the test function and are gone before cleanup() takes down the harness they
// refer to.
class WatchlistScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    // Both variables carry the fake server's address for as long as a test runs. They are held as
    // members because the requests go out long after init() has returned.
    std::unique_ptr<test::ScopedEnv> m_search;
    std::unique_ptr<test::ScopedEnv> m_pages;
    // Declared last, so that destruction in reverse order would also drop the harness before the
    // environment and the server, the same order cleanup() uses.
    std::unique_ptr<test::PageHarness> m_harness;

    // Goes through m_harness on each call instead of keeping a reference, because two tests
    // replace the harness midway and a kept reference would then dangle.
    ModelContext& mainContext() { return m_harness->store->mainContext(); }

    // Stores an iPhone entry for the United States storefront and saves at once, so that pages and
    // the tray can read it. A current price below the price in app makes a drop without running a
    // price check: watch(storeApp(1, "Calendar & Tasks", 4.99), 1.99) is a fall from 4.99 to 1.99.
    void watch(const ITunesApp& app, double currentPrice = -1)
    {
        WatchedApp row(app, Platform::iphone, "us");
        // The default of -1 means "leave the price the constructor took from app". Zero is a real
        // price, that of a free app, so only negative values are treated as absent.
        if (currentPrice >= 0) {
            row.currentPrice = currentPrice;
        }
        mainContext().insert(row);
        mainContext().save();
    }

    // The watchlist page as its destination row builds it, shown with its one row.
    std::unique_ptr<Page> shownWatchlistOfOne()
    {
        // The page is built from the same destination table the window uses, and it keeps working
        // with the harness's context. The caller has to let go of it before m_harness is reset or
        // replaced.
        std::unique_ptr<Page> page(Destinations::standard().row(SidebarItem::watchlist).makePage(*m_harness->context));
        page->show();
        // The result is ignored because QVERIFY expands to a plain return, which a function
        // returning a value can't use. Tests that depend on the rows wait for them separately.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs);
        return page;
    }

    // The first row's menu button, then the named item of its menu once it is in use.
    static void chooseFromFirstRowMenu(Page& page, const QString& item)
    {
        // A failed QVERIFY here returns from this helper only, and the calling test runs on. A
        // caller that would go on to use the opened sheet therefore asks
        // QTest::currentTestFailed() first.
        auto* watchlist = qobject_cast<WatchlistPage*>(&page);
        QVERIFY(watchlist != nullptr);
        // The model fills after the page is made, and record(0) needs a row. A count of exactly 1
        // also means there is no header: an entry with a price drop would add section headers and
        // a second row, so this helper suits a single entry that has not fallen in price.
        QTRY_COMPARE(watchlist->model().rowCount(), 1);
        QVERIFY2(test::chooseFromWatchlistRowMenu(*watchlist, watchlist->model().record(0).app.id, item),
                 qPrintable(QStringLiteral("\u201C%1\u201D stayed out of use in the row's menu").arg(item)));
    }

private slots:

    void init()
    {
        // The server has to exist before its address can be put into the environment, and the
        // harness comes last so that whatever it sets up already finds the fake addresses.
        m_web = std::make_unique<test::FakeStore>();
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_web->baseUrl());
        m_pages = std::make_unique<test::ScopedEnv>("KORVANE_WEB_URL", m_web->baseUrl());
        // Tests that make the store refuse writes replace this harness with one that has a 20 ms
        // busy time-out. The rest run on this one.
        m_harness = test::PageHarness::fresh("screens");
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(): the harness with its clients and workers goes
        // first, while the server they may still be talking to is alive.
        m_harness.reset();
        m_pages.reset();
        m_search.reset();
        m_web.reset();
    }

    // Follows one app through the whole circle: empty page, added from the context menu in the
    // storefront chosen at that moment, shown with its price, then removed from a menu built
    // afresh, which empties the page again.
    void anAppWatchedFromTheContextMenuAppearsOnTheWatchlist()
    {
        WatchlistPage page(*m_harness->context);
        // The tester listens to the model for the whole test and turns an inconsistent insert,
        // removal or index into a test failure, even where no line below looks at it.
        QAbstractItemModelTester tester(&page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.show();
        // The empty state appears only after the first read of the store has come back, hence the
        // wait. The subtitle and the button are compared directly after it because they follow
        // from the same state.
        QTRY_VERIFY(page.isShowingEmptyState());
        QCOMPARE(page.subtitle(), QString("0 apps"));
        QVERIFY(!page.checkButton().isEnabled());

        // Both add buttons open the add-apps sheet for the watchlist.
        page.addAppButton().click();
        QVERIFY(page.addAppsSheet().isPresented());
        auto* adding = page.addAppsSheet().dialog()->findChild<AddAppsSheet*>();
        QVERIFY(adding != nullptr);
        QCOMPARE(adding->destination().kind, AddDestination::Kind::watchlist);
        page.addAppsSheet().dismiss();
        QVERIFY(!page.addAppsSheet().isPresented());
        // The search goes through the empty view first, because the page has an add button of its
        // own and a search from the page could find that one instead.
        auto* emptyAdd = page.findChild<ContentUnavailableView*>()->findChild<QPushButton*>();
        QCOMPARE(emptyAdd->text(), QString("Add Apps…"));
        emptyAdd->click();
        QVERIFY(page.addAppsSheet().isPresented());
        page.addAppsSheet().dismiss();

        WatchedKeys keys(m_harness->context->storeWorker);
        // contains() gives an optional, so "not read yet" differs from "not watched". The menu is
        // built only after loading, when the keys can say which of Add and Remove applies.
        QTRY_VERIFY(keys.isLoaded());
        AppMenuActions actions = AppContextMenu::watchActions(keys, nullptr);
        const ITunesApp app = storeApp(42, "Sketches", 4.99);
        // The storefront is set before the menu is built because the menu is handed the country as
        // a value. The entry must end up in "gb", not in the storefront the state started with.
        m_harness->state->setCountry("gb");
        QMenu menu;
        AppContextMenu::addItems(menu, app, *m_harness->state, actions,
                                 {m_harness->state->country(), m_harness->state->platform()});
        QVERIFY(test::actionNamed(menu, "Add to Watchlist") != nullptr);
        test::actionNamed(menu, "Add to Watchlist")->trigger();

        QTRY_COMPARE(shownIds(page.model()), QStringList{"all:Sketches"});
        QVERIFY(!page.isShowingEmptyState());
        // Taking the price over from the search result is not a price check, so the header says
        // "not checked yet" although the row already shows 4.99.
        QCOMPARE(page.subtitle(), QString("1 app · not checked yet"));
        QVERIFY(page.checkButton().isEnabled());
        const WatchedApp& shown = page.model().record(0).app;
        QCOMPARE(shown.country, std::string("gb"));
        QCOMPARE(shown.priceWhenAdded, 4.99);

        // The menu built again reads the new state and takes the app off in that storefront only.
        QTRY_COMPARE(keys.contains(42, "gb"), std::optional<bool>(true));
        // The key is the app together with its storefront: the same track id counts as watched in
        // "gb" and as not watched in "us".
        QCOMPARE(keys.contains(42, "us"), std::optional<bool>(false));
        QMenu again;
        AppContextMenu::addItems(again, app, *m_harness->state, actions,
                                 {m_harness->state->country(), m_harness->state->platform()});
        test::actionNamed(again, "Remove from Watchlist")->trigger();
        QTRY_VERIFY(page.isShowingEmptyState());
    }

    // An app added while the clock ran ahead reads as added now, never after one added after it.
    void anAppAddedWhileTheClockRanAheadStaysBelowOneAddedAfterIt()
    {
        WatchedApp ahead(storeApp(1, "Added ahead", 0.99), Platform::iphone, "us");
        // One hundred days ahead, against one hour in the past for the entry stored second. Sorted
        // by these two dates alone, newest first, "Added ahead" would come out on top. The
        // expected list has it below, so the order in which the two are saved here matters.
        ahead.addedAt = Date::now().addingSeconds(100 * 86400.0);
        mainContext().insert(ahead);
        mainContext().save();
        WatchedApp after(storeApp(2, "Added after", 0.99), Platform::iphone, "us");
        after.addedAt = Date::now().addingSeconds(-3600);
        mainContext().insert(after);
        mainContext().save();

        WatchlistPage page(*m_harness->context);
        page.show();
        QTRY_COMPARE(shownIds(page.model()), (QStringList{"all:Added after", "all:Added ahead"}));
    }

    // One price check has to reach three listeners that were open before it began: the watchlist,
    // the alerts page and the tray menu. The second half then works on the nine alerts it
    // produced: filter, read, delete and clear.
    void aPriceDropFromTheMonitorShowsOnTheWatchlistTheAlertsAndTheTray()
    {
        // Nine apps fall, one rises; the store answers with today's prices.
        QString results;
        for (int i = 1; i <= 10; ++i) {
            const double added = 10;
            // App i falls by i times 0.50, so App 1 goes from 10 to 9.50 and App 9 to 5.50, while
            // App 10 rises to 12. Since every fall has a different size, the tray's order by size
            // has just one right answer.
            const double now = i == 10 ? 12 : 10 - i * 0.5;
            watch(storeApp(i, "App " + std::to_string(i), added));
            // The first arg() replaces both %1 markers, so the one value fills the track id and
            // the name. The leading comma is left out for the first entry to keep the joined text
            // valid JSON.
            results +=
                (results.isEmpty() ? QString() : QStringLiteral(",")) +
                QStringLiteral(R"({"trackId":%1,"trackName":"App %1","price":%2,"currency":"USD"})").arg(i).arg(now);
        }
        m_web->answer(
            "/lookup",
            test::FakeReply::json(QStringLiteral(R"({"resultCount":10,"results":[%1]})").arg(results).toStdString()));

        WatchlistPage watchlist(*m_harness->context);
        AlertsPage alerts(*m_harness->context);
        QAbstractItemModelTester watchTester(&watchlist.model(),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester alertTester(&alerts.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QMenu trayMenu;
        int opened = 0;
        // Of the three callbacks only the first counts its calls. Choosing a price drop further
        // down has to run it once, to bring up the window.
        TrayMenu tray(trayMenu, m_harness->context->storeWorker, m_harness->context->monitor,
                      m_harness->context->notifier,
                      {[&opened] { ++opened; }, [] {},
                       [] {
                       }});
        // The three views must have finished their first read before the check starts. Otherwise
        // they could read the finished result at first load, and the test would pass without any
        // update having reached them.
        QTRY_VERIFY(tray.isLoaded());
        // The menu is rebuilt on the turn of the event loop after the rows arrive.
        QTRY_COMPARE(test::actionTexts(trayMenu).first(), QString("No price drops"));
        QTRY_COMPARE(watchlist.model().rowCount(), 10);
        QTRY_COMPARE(alerts.shownContent(), &alerts.noAlertsView());

        m_harness->context->monitor.refresh();
        QTRY_VERIFY(m_harness->context->monitor.lastRefresh().has_value());

        // Nine fallen apps stand under the "Price Drops" header and again among all ten under a
        // second header: 1 + 9 + 1 + 10 = 21 rows.
        QTRY_COMPARE(watchlist.model().rowCount(), 9 + 2 + 10);
        QCOMPARE(shownIds(watchlist.model()).first(), QString("Price Drops"));
        QVERIFY(watchlist.subtitle().startsWith("10 apps · 9 dropped · checked "));

        // The cast gives both sides the type QWidget*, since the comparison macro needs one common
        // type.
        QTRY_COMPARE(alerts.shownContent(), static_cast<QWidget*>(&alerts.list()));
        // Nine and not ten: App 10 went up in price, and a rise makes no alert.
        QTRY_VERIFY(alerts.subtitle().startsWith("9 alerts · 9 new"));
        // Row 0 is the day's header, so the first alert is row 1. The lines below that take
        // record(1) rely on this.
        QCOMPARE(alerts.model().record(0).title, QString("Today"));
        QVERIFY(alerts.markAllReadButton().isEnabled());

        // The tray: a "Price Drops" section with the eight largest falls, largest first.
        // The menu is rebuilt after the check's last change has been told.
        QTRY_VERIFY(test::actionTexts(trayMenu).size() > 11 &&
                    test::actionTexts(trayMenu).at(10) == "Check Prices Now");
        // The list is copied once and read by position: 0 is the section title, 1 to 8 are the
        // drops, 9 is the separator with its empty text, 10 the check command and 11 the time. App
        // 9 fell by 4.50 and leads, App 2 fell by 1.00 and closes the eight, and App 1 with its
        // 0.50 no longer fits.
        const QStringList texts = test::actionTexts(trayMenu);
        QCOMPARE(texts.at(0), QString("Price Drops"));
        QCOMPARE(texts.at(1), QString("App 9 — $10.00 → $5.50"));
        QCOMPARE(texts.at(8), QString("App 2 — $10.00 → $9.00"));
        QCOMPARE(texts.at(9), QString());
        QCOMPARE(texts.at(10), QString("Check Prices Now"));
        QVERIFY(texts.at(11).startsWith("Last checked "));
        // Choosing a drop leaves the app and its storefront with the notifier as pending and then
        // calls the first callback. The window that opens can pick up from there which app to
        // show.
        trayMenu.actions().at(1)->trigger();
        QCOMPARE(m_harness->context->notifier.pendingTrackId(), std::optional<std::int64_t>(9));
        QCOMPARE(m_harness->context->notifier.pendingCountry(), std::string("us"));
        QCOMPARE(opened, 1);

        // The kind filter counts every record; a kind without records shows its own empty state.
        alerts.setKindFilter(PriceAlertEvent::Kind::newVersion);
        QCOMPARE(alerts.shownContent(), &alerts.noMatchesView());
        QVERIFY(alerts.subtitle().startsWith("9 alerts"));
        // The counts in the filter menu come from all nine records although the filter in force
        // shows none of them. "Price drop" sits at position 2 and "New version" at position 5 of
        // that menu.
        const QStringList filters = test::actionTexts(*alerts.filterButton().menu());
        QCOMPARE(filters.at(2), QString("Price drop (9)"));
        QCOMPARE(filters.at(5), QString("New version (0)"));
        // The filter has to be off again before row 1 is read below, because with "New version"
        // chosen the list has no rows.
        alerts.setKindFilter(std::nullopt);

        // Read and unread, one by one and all at once, and deleting.
        const AlertRecord first = alerts.model().record(1).record;
        std::unique_ptr<QMenu> rowMenu(alerts.makeRowMenu(first, nullptr));
        QCOMPARE(test::actionTexts(*rowMenu), (QStringList{"Mark as Read", "Delete"}));
        rowMenu->actions().at(0)->trigger();
        // One of nine alerts was marked through its menu, which leaves 8 new. The total stays at
        // 9, because reading an alert does not remove it.
        QTRY_VERIFY(alerts.subtitle().startsWith("9 alerts · 8 new"));
        alerts.markAllRead();
        QTRY_VERIFY(!alerts.subtitle().contains("new"));
        QVERIFY(!alerts.markAllReadButton().isEnabled());
        // Row 1 is read again from the model rather than reusing the earlier copy, as the records
        // have been reloaded since.
        alerts.deleteRecord(alerts.model().record(1).record);
        QTRY_VERIFY(alerts.subtitle().startsWith("8 alerts"));
        alerts.clearHistory();
        QTRY_COMPARE(alerts.shownContent(), &alerts.noAlertsView());
        // Clearing the history removes alerts only. All ten watched apps are still stored.
        QCOMPARE(mainContext().fetchCount<WatchedApp>(), std::int64_t(10));
    }

    void aRowSpeaksItsPricesAsItShowsThem_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("spoken");
        // The store's own text is shown alone; beside the price at adding, both are in the entry's format.
        QTest::newRow("unchanged") << 39.99 << QStringLiteral("Atlas, 39,99 \u20AC");
        QTest::newRow("dropped") << 19.99 << QStringLiteral("Atlas, \u20AC19.99, down from \u20AC39.99");
    }

    // Compares the text a screen reader gets with the prices on the card. For an unchanged price
    // this is the store's own text, "39,99 €". After a fall both prices are written in the entry's
    // format, "€19.99, down from €39.99", so that the two can be compared by ear.
    void aRowSpeaksItsPricesAsItShowsThem()
    {
        QFETCH(double, current);
        QFETCH(QString, spoken);
        ITunesApp app = storeApp(1, "Atlas", 39.99);
        app.currency = "EUR";
        // The exact comparison of doubles holds because both values come from the same literal
        // 39.99. The text set here belongs to the current price, as the store would send it.
        app.formattedPrice = current == 39.99 ? "39,99 \u20AC" : "19,99 \u20AC";
        watch(app, current);
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        auto* watchlist = qobject_cast<WatchlistPage*>(page.get());
        QVERIFY(watchlist != nullptr);
        // Finds the first row that is not a header: a price drop puts a header on row 0, while an
        // unchanged entry stands there itself. As long as nothing is loaded it returns an invalid
        // index, which lets the wait below call it repeatedly.
        const auto card = [&]() -> QModelIndex {
            for (int row = 0; row < watchlist->model().rowCount(); ++row) {
                const QModelIndex index = watchlist->model().index(row, 0);
                if (!index.data(WatchlistModel::IsHeaderRole).toBool()) {
                    return index;
                }
            }
            return {};
        };
        QTRY_VERIFY(card().isValid());
        QCOMPARE(card().data(Qt::AccessibleTextRole).toString(), spoken);
    }

    // Qt reads a single ampersand in an action's text as the mark of a keyboard mnemonic and does
    // not draw it. A name such as "Calendar & Tasks" must be escaped to show whole.
    void anAmpersandInAnAppNameShowsInTheTrayPriceDrop()
    {
        // The entry is stored as already fallen from 4.99 to 1.99, so the tray has a drop to list
        // without a price check.
        watch(storeApp(1, "Calendar & Tasks", 4.99), 1.99);
        QMenu trayMenu;
        TrayMenu tray(trayMenu, m_harness->context->storeWorker, m_harness->context->monitor,
                      m_harness->context->notifier,
                      {[] {}, [] {},
                       [] {
                       }});
        QTRY_COMPARE(test::actionTexts(trayMenu).first(), QString("Price Drops"));
        // Position 0 is the "Price Drops" title, so the one drop is at position 1.
        const QAction& drop = *trayMenu.actions().at(1);
        QVERIFY2(test::shownText(drop).startsWith("Calendar & Tasks \u2014 "), qPrintable(test::shownText(drop)));
        // Checks the raw text as well as the shown one: the name must not claim a letter as a
        // shortcut by accident.
        QVERIFY2(QKeySequence::mnemonic(drop.text()).isEmpty(), qPrintable(drop.text()));
    }

    // With no store text to fall back on, both prices must be written from the number and the
    // currency code. Yen has no minor units, so 500 becomes "¥500" without decimals, and the
    // dollar the other tests use must not slip in.
    void aChartEntryInYenShowsBothTrayPricesInYen()
    {
        // Entries taken from a chart have a currency but no store price text.
        ITunesApp app = storeApp(1, "Yen App", 500);
        app.currency = "JPY";
        watch(app, 300);
        QMenu trayMenu;
        TrayMenu tray(trayMenu, m_harness->context->storeWorker, m_harness->context->monitor,
                      m_harness->context->notifier,
                      {[] {}, [] {},
                       [] {
                       }});
        QTRY_COMPARE(test::actionTexts(trayMenu).first(), QString("Price Drops"));
        QCOMPARE(test::shownText(*trayMenu.actions().at(1)), QString("Yen App \u2014 \u00a5500 \u2192 \u00a5300"));
    }

    // Long amounts and different regional formats make the price part of the row wide, which is
    // what forces the name to shrink. The last row adds cents to a seven-digit sum.
    void theTrayShortensANameSoThatBothPricesShowWhole_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("was");
        QTest::addColumn<double>("now");
        QTest::newRow("de_DE, rupiah") << "de_DE.UTF-8"
                                       << "IDR" << 19998000.0 << 19000000.0;
        QTest::newRow("de_DE, won") << "de_DE.UTF-8"
                                    << "KRW" << 19800000.0 << 9900000.0;
        QTest::newRow("fr_FR, rupiah") << "fr_FR.UTF-8"
                                       << "IDR" << 19998000.0 << 19000000.0;
        QTest::newRow("fr_FR, dollars") << "fr_FR.UTF-8"
                                        << "USD" << 1999999.99 << 1499999.99;
    }

    // A drop whose row is wider than the screen the tray's menu opens on: its name gives way, and the
    // menu lies on the screen with both prices drawn whole.
    void theTrayShortensANameSoThatBothPricesShowWhole()
    {
        QFETCH(QString, lang);
        QFETCH(QString, currency);
        QFETCH(double, was);
        QFETCH(double, now);
        // Set before the tray and the expected text are made, because the prices are formatted
        // under the region in force at that moment.
        const test::LocaleGuard region(lang.toStdString());
        ITunesApp app = storeApp(1,
                                 "Vantage Creative Photo and Video Studio Professional Edition with Cloud Library "
                                 "Sync, Team Sharing and Print Layouts",
                                 was);
        app.currency = currency.toStdString();
        watch(app, now);
        // This copy is never stored. It serves to work out the expected price text with the same
        // formatting calls, so the test does not have to spell out each region's separators.
        WatchedApp watched(app, Platform::iphone, "us");
        watched.currentPrice = now;
        const QString prices = QString::fromStdString(watched.formatPrice(was)) + QStringLiteral(" \u2192 ") +
                               QString::fromStdString(watched.currentPriceText());

        QMenu trayMenu;
        TrayMenu tray(trayMenu, m_harness->context->storeWorker, m_harness->context->monitor,
                      m_harness->context->notifier,
                      {[] {}, [] {},
                       [] {
                       }});
        QTRY_COMPARE(test::actionTexts(trayMenu).first(), QString("Price Drops"));
        const QRect screen = trayMenu.screen()->availableGeometry();
        // Polishing applies the application's style to the menu. Without it the width below could
        // be measured with a different font from the one the menu is drawn in.
        trayMenu.ensurePolished();
        // Guards the test's own premise. On a screen wide enough for the full row nothing would be
        // shortened, and the checks below would prove nothing.
        QVERIFY2(QFontMetricsF(trayMenu.font(), &trayMenu).horizontalAdvance(TrayMenu::dropText(watched)) >
                     screen.width(),
                 "the whole row fits the screen: the name has nothing to give");
        // Where a tray in the top right corner opens it.
        trayMenu.popup(screen.topRight());
        // Geometry and drawn text are read next, and they count only once the window is really on
        // the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&trayMenu, korvane::test::kUnhurriedWaitMs));
        const QRect menu = trayMenu.geometry();
        // Both edges are checked: a menu opened at the right corner could be pushed back inside by
        // moving left, and one that is too wide would then stick out on the left.
        QVERIFY2(menu.left() >= screen.left() && menu.right() <= screen.right(),
                 qPrintable(QStringLiteral("the menu spans x %1 to %2 of a screen from %3 to %4")
                                .arg(menu.left())
                                .arg(menu.right())
                                .arg(screen.left())
                                .arg(screen.right())));
        QAction* drop = trayMenu.actions().at(1);
        const QString shown = test::shownText(*drop);
        // Takes what stands before the first spaced em dash. The app's name contains no such dash,
        // so this is the name as shortened.
        const QString name = shown.section(QStringLiteral(" \u2014 "), 0, 0);
        // A shortened name ends in an ellipsis, and what stands before it must be an unchanged
        // beginning of the real name. For "Vantage Crea…" the last character is cut off and
        // "Vantage Crea" is a prefix of the full name. The size check refuses a lone ellipsis, and
        // the last comparison requires the prices to follow uncut.
        QVERIFY2(name.size() > 1 && name.endsWith(u'\u2026') &&
                     QString::fromStdString(app.trackName).startsWith(name.chopped(1)) &&
                     shown == name + QStringLiteral(" \u2014 ") + prices,
                 qPrintable(shown));
        const QRect row = trayMenu.actionGeometry(drop);
        // The action's text alone does not show what reaches the screen, since the style could
        // still cut or wrap it. The text actually painted inside this row must be one line and
        // equal to the action's text.
        const QList<test::DrawnLine> lines = test::drawnLines(test::drawnRuns(trayMenu), row);
        QStringList drawn;
        for (const test::DrawnLine& line : lines) {
            drawn << line.text;
        }
        QVERIFY2(lines.size() == 1 && lines.first().text == shown, qPrintable(drawn.join(QStringLiteral(" | "))));
        const test::DrawnLine& line = lines.first();
        // The half pixel leaves room for text positions that are not whole numbers. The menu's own
        // width is checked too, in case the row's rectangle reaches beyond it.
        QVERIFY2(line.isWhole && line.box.right() <= row.right() + 0.5 && line.box.right() <= trayMenu.width(),
                 qPrintable(QStringLiteral("\"%1\" ends at %2 of a row ending at %3 (cut: %4)")
                                .arg(line.text)
                                .arg(line.box.right())
                                .arg(row.right())
                                .arg(!line.isWhole)));
        trayMenu.hide();
    }

    // The rows give the age of the check in seconds. 200 seconds are 3.3 minutes and read as "3
    // minutes ago", 90 seconds are 1.5 and read as "1 minute ago", so parts of a minute are
    // dropped. One and a half days, 129600 seconds, already read as "yesterday".
    void theTrayNamesTheTimeOfTheLastCheck_data()
    {
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("line");
        QTest::newRow("just checked") << 0.0 << "en_US.UTF-8"
                                      << "Last checked now";
        QTest::newRow("a day and a half ago") << 1.5 * 86400 << "en_US.UTF-8"
                                              << "Last checked yesterday";
        // The interface is English in every region.
        QTest::newRow("Japanese") << 200.0 << "ja_JP.UTF-8"
                                  << "Last checked 3 minutes ago";
        QTest::newRow("German") << 90.0 << "de_DE.UTF-8"
                                << "Last checked 1 minute ago";
    }

    void theTrayNamesTheTimeOfTheLastCheck()
    {
        QFETCH(double, secondsAgo);
        QFETCH(QString, lang);
        QFETCH(QString, line);
        const test::LocaleGuard locale(lang.toStdString());
        m_web->answer("/lookup",
                      test::FakeReply::json(R"({"resultCount":1,"results":[)"
                                            R"({"trackId":1,"trackName":"One","price":0.99,"currency":"USD"}]})"));
        // The in-app purchases are answered too, so that the check is whole.
        m_web->answer("/api/apps/v1/catalog/us/apps", test::FakeReply::json(R"({"data":[]})"));
        watch(storeApp(1, "One", 0.99));
        // A monitor whose clock says when its check of one watched app ran (a check with nothing to
        // look up records no time).
        const Date checkedAt = Date::now().addingSeconds(-secondsAgo);
        Services& services = *m_harness->services;
        // Declared before the monitor, which is given a reference to it. Locals are destroyed in
        // reverse order, so the timer outlives the monitor, and the monitor in turn outlives the
        // tray below.
        BootClockTimer timer;
        // The last argument is the monitor's clock. It captures checkedAt by value and gives the
        // same moment on every call, so the recorded time can be compared exactly instead of
        // within a tolerance.
        WatchlistMonitor monitor({services.clients().itunes, services.clients().catalog, *services.clients().dataStore,
                                  services.notifier(), *m_harness->defaults, timer, services.pagePool(),
                                  services.storeWorker(), [checkedAt] {
                                      return checkedAt;
                                  }});
        QMenu trayMenu;
        // The tray watches the local monitor and not the context's, whose clock the test does not
        // control.
        TrayMenu tray(trayMenu, services.storeWorker(), monitor, services.notifier(),
                      {[] {}, [] {},
                       [] {
                       }});
        // Waiting for the first load keeps the stored row from arriving together with the check,
        // so the menu is settled before its time line is read.
        QTRY_VERIFY(tray.isLoaded());
        monitor.refresh();
        QTRY_COMPARE(monitor.lastRefresh(), std::optional(checkedAt));
        // The price stays at 0.99, so no drop is listed. In the layout with eight drops the time
        // stands at position 11, and without those eight rows it moves up to position 3.
        QTRY_COMPARE(test::actionTexts(trayMenu).at(3), line);
    }

    // One alert is a new version and two are price drops. The filter is set to new versions before
    // the page is hidden, so the two price drops are out of sight at that moment and must still be
    // marked.
    void leavingTheAlertsPageMarksEveryAlertRead()
    {
        for (int i = 1; i <= 3; ++i) {
            AlertRecord record;
            record.trackId = i;
            record.country = "us";
            record.appName = "App";
            record.kindRaw = i == 1 ? "newVersion" : "priceDrop";
            record.date = Date::now();
            mainContext().insert(record);
        }
        mainContext().save();
        AlertsPage alerts(*m_harness->context);
        // Leaving is detected when the page is hidden, and a page that was never shown could not
        // be left.
        alerts.show();
        // The page has to know its three unread alerts before it is hidden, or there would be
        // nothing loaded to judge the change by.
        QTRY_VERIFY(alerts.subtitle().contains("3 new"));
        alerts.setKindFilter(PriceAlertEvent::Kind::newVersion);
        alerts.hide();
        // Counts unread records in the store itself rather than on the page, because the change
        // must outlast the page.
        QTRY_COMPARE(mainContext().fetchCount<AlertRecord>(Predicate::equal("isRead", false)), std::int64_t(0));
    }

    // Changes the alert switches and the target price through the sheet, and reads each result
    // back from the store. A switch is saved as soon as it is used, the target price when the
    // sheet is accepted.
    void theAlertSettingsAreSavedAsTheyChange()
    {
        watch(storeApp(7, "Notes", 4.99));
        WatchlistPage page(*m_harness->context);
        // The page is never shown here: its model loads without being visible, and the row menu
        // needs only the loaded row.
        QTRY_COMPARE(page.model().rowCount(), 1);
        std::unique_ptr<QMenu> menu(page.makeRowMenu(page.model().record(0).app, nullptr));
        // The complete menu in order, with an empty string for each separator. "View in App Store"
        // is missing because storeApp() sets no link, and for the same reason the copy item below
        // is present but switched off.
        QCOMPARE(test::actionTexts(*menu),
                 (QStringList{"Configure Alerts…", "Move to Storefront…", "", "Open in New Window", "Open in New Tab",
                              "", "Add to Compare", "Add to Collection", "Add to My Apps", "", "Copy App Store Link",
                              "", "Remove from Watchlist"}));
        QVERIFY(!test::actionNamed(*menu, "Copy App Store Link")->isEnabled());
        test::actionNamed(*menu, "Configure Alerts…")->trigger();
        auto* sheet = page.findChild<AlertSettingsSheet*>();
        QVERIFY(sheet != nullptr);
        QVERIFY(!sheet->findChild<QCheckBox*>("useTarget")->isChecked());
        // The switches are addressed by their position in the sheet: 0 is any price drop and 2 is
        // a new version. A new box added in front of them would shift these numbers, here and in
        // the other tests that use them.
        const auto boxes = sheet->findChildren<QCheckBox*>();
        boxes.at(2)->setChecked(true); // Notify on new version
        // The switch is already stored while the sheet is still open, before it is accepted.
        QTRY_VERIFY(mainContext().fetch<WatchedApp>().front().alertOnNewVersion);
        sheet->findChild<QCheckBox*>("useTarget")->setChecked(true);
        // Typed with a decimal comma. The stored value must be 3.49, and the reopened sheet below
        // writes it with a point.
        sheet->findChild<QLineEdit*>("targetPrice")->setText("3,49");
        sheet->accept();
        QTRY_COMPARE(mainContext().fetch<WatchedApp>().front().targetPrice, std::optional<double>(3.49));
        // The store having the target does not mean the page has it yet, so this waits until the
        // reloaded row mentions it in its summary.
        QTRY_VERIFY(page.model().record(0).app.alertSummary().find("below") != std::string::npos);

        // The sheet opens again from what is stored; an emptied field clears the target.
        QTRY_VERIFY(page.findChild<AlertSettingsSheet*>() == nullptr);
        std::unique_ptr<QMenu> reopening(page.makeRowMenu(page.model().record(0).app, nullptr));
        test::actionNamed(*reopening, "Configure Alerts…")->trigger();
        auto* reopened = page.findChild<AlertSettingsSheet*>();
        QVERIFY(reopened != nullptr);
        QCOMPARE(reopened->findChild<QLineEdit*>("targetPrice")->text(), QString("3.49"));
        reopened->findChild<QLineEdit*>("targetPrice")->clear();
        reopened->accept();
        QTRY_COMPARE(mainContext().fetch<WatchedApp>().front().targetPrice, std::optional<double>());
        // Clearing the target must not take the other settings with it: the switch turned on in
        // the first visit is still on.
        QVERIFY(mainContext().fetch<WatchedApp>().front().alertOnNewVersion);

        std::unique_ptr<QMenu> again(page.makeRowMenu(page.model().record(0).app, nullptr));
        test::actionNamed(*again, "Remove from Watchlist")->trigger();
        QTRY_COMPARE(mainContext().fetchCount<WatchedApp>(), std::int64_t(0));
    }

    // Each row pairs a typed text with the number it has to become. A separator's role depends on
    // the text: "1,299.00" has a grouping comma and is 1299, while "1.299,50 €" has a decimal
    // comma and is 1299.5. A currency symbol or code is accepted only if it fits the entry's
    // currency, and yen take no fraction.
    void aTargetIsReadAsThePriceTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("country");
        QTest::addColumn<double>("stored");   // -1: the sheet says the text is no price
        QTest::addColumn<QString>("example"); // the price the sheet then gives as an example
        // Takes plain C strings to keep the table below readable. Only the typed text can contain
        // characters beyond Latin-1, such as the euro sign, so it alone is decoded as UTF-8.
        const auto row = [](const char* name, const char* typed, const char* currency, const char* country,
                            double stored) {
            // A currency without minor units is given a whole example.
            const char* example = QByteArray(currency) == "JPY" ? "1,200" : "4.99";
            QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromLatin1(currency)
                                << QString::fromLatin1(country) << stored << QString::fromLatin1(example);
        };
        row("dollar sign", "$5", "USD", "us", 5.0);
        row("euro sign after a decimal comma", "5,00 \u20AC", "EUR", "fr", 5.0);
        row("grouped thousands", "1,299.00", "USD", "us", 1299.0);
        row("grouped by points, decimal comma", "1.299,50 \u20AC", "EUR", "de", 1299.5);
        row("the storefront's own symbol", "kr 49", "SEK", "se", 49.0);
        row("the currency code", "USD 2.49", "USD", "us", 2.49);
        row("letters", "abc", "USD", "us", -1.0);
        row("a number and words", "5 apples", "USD", "us", -1.0);
        row("negative", "-1", "USD", "us", -1.0);
        // Groups of two digits are accepted as well: removing the commas from "1,29,900" leaves
        // 129900.
        row("grouped as India groups", "1,29,900", "USD", "us", 129900.0);
        row("yen with a fraction", "\u00A512.50", "JPY", "jp", -1.0);
        row("a sign of another currency", "\u20AC5", "USD", "us", -1.0);
    }

    // The entry has a target of 4.99; Done reads the price as typed, and keeps the stored target and
    // the sheet open, saying why, for a text that is no price.
    void aTargetIsReadAsThePriceTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, currency);
        QFETCH(QString, country);
        QFETCH(double, stored);
        QFETCH(QString, example);
        ITunesApp app = storeApp(7, "Notes", 9.99);
        app.currency = currency.toStdString();
        WatchedApp entry(app, Platform::iphone, country.toStdString());
        // A known target, different from every value in the table, tells a refused text from one
        // that was stored.
        entry.targetPrice = 4.99;
        mainContext().insert(entry);
        mainContext().save();
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        chooseFromFirstRowMenu(*page, "Configure Alerts…");
        // The helper's failed check returned from the helper alone. Without this the test would go
        // on and look for a sheet that was never opened.
        if (QTest::currentTestFailed()) {
            return;
        }
        // The sheet may be deleted once it is done, and QPointer then turns null where a plain
        // pointer would dangle.
        QPointer<AlertSettingsSheet> sheet = page->findChild<AlertSettingsSheet*>();
        QVERIFY(sheet != nullptr);
        auto* field = sheet->findChild<QLineEdit*>("targetPrice");
        QCOMPARE(field->text(), QString("4.99"));
        // With everything selected, the insertion replaces the "4.99" in the field instead of
        // adding to it.
        field->selectAll();
        field->insert(typed); // as typed: key clicks carry Latin-1 only
        QTest::keyClick(field, Qt::Key_Return);
        auto* error = sheet->findChild<QLabel*>("targetPriceError");
        if (stored < 0) {
            QVERIFY(sheet->isVisible());
            QVERIFY(error->isVisible());
            QCOMPARE(
                error->text(),
                QString::fromUtf8("\u201C%1\u201D is not a price. Type a number, such as %2.").arg(typed, example));
            QCOMPARE(mainContext().fetch<WatchedApp>().front().targetPrice, std::optional<double>(4.99));
            // Any edit takes the error away, even if the text is still no price. The message
            // speaks of the text as it was when Done was pressed.
            QTest::keyClick(field, Qt::Key_Backspace);
            QVERIFY(!error->isVisible());
            // The refused text is left behind without saving, which closes the sheet before the
            // page goes.
            sheet->reject();
            return;
        }
        // Accepted means closed, whether the sheet has been deleted by now or is only hidden. The
        // null test has to come first.
        QTRY_VERIFY(sheet.isNull() || !sheet->isVisible());
        QTRY_COMPARE(mainContext().fetch<WatchedApp>().front().targetPrice, std::optional<double>(stored));
    }

    // Each price as Korvane writes it, with its sign and as an axis rounds it, under a region, English
    // with German prices and French numbers, and English with German prices and US numbers.
    void aPriceKorvaneWritesReadsBackInTheTargetAndFilterFields_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("monetary");
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("whole");

        struct Region
        {
            const char* name;
            const char* lang;
            const char* monetary;
            const char* numeric;
        };

        struct Amount
        {
            const char* currency;
            double amount;
            bool whole;
        };

        // Four regions times five amounts give twenty rows. In the last two, language, money and
        // numbers follow different countries, so a reader that takes separators from the wrong
        // category fails there while it would pass under a uniform region.
        const Region regions[] = {{"de_DE", "de_DE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8"},
                                  {"en_US", "en_US.UTF-8", "en_US.UTF-8", "en_US.UTF-8"},
                                  {"de prices, fr numbers", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"},
                                  {"de prices, us numbers", "en_US.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}};
        // The flag chooses the rounded form an axis uses: 1500 is written without decimals there,
        // while 1234.5 keeps them. The yen amount needs no flag, as yen are whole anyway.
        const Amount amounts[] = {
            {"USD", 4.79, false}, {"USD", 1234.5, false}, {"USD", 1500, true},
            {"JPY", 500, false},  {"EUR", 4.99, false},
        };
        for (const Region& region : regions) {
            for (const Amount& amount : amounts) {
                // The row names are put together in printf style, for example "de_DE: 1500 USD
                // whole".
                QTest::addRow("%s: %g %s%s", region.name, amount.amount, amount.currency, amount.whole ? " whole" : "")
                    << QString::fromLatin1(region.lang) << QString::fromLatin1(region.monetary)
                    << QString::fromLatin1(region.numeric) << QString::fromLatin1(amount.currency) << amount.amount
                    << amount.whole;
            }
        }
    }

    // The target field reads the price in the app's currency, the filter's field in the region's.
    void aPriceKorvaneWritesReadsBackInTheTargetAndFilterFields()
    {
        QFETCH(QString, lang);
        QFETCH(QString, monetary);
        QFETCH(QString, numeric);
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(bool, whole);
        // The guard sets language and money, and the next line sets the number category by itself,
        // since two of the regions need it to differ from both. Both must be in force before the
        // sheet and the form are made.
        const test::LocaleGuard region(test::RegionSettings{lang.toStdString(), monetary.toStdString()});
        const test::ScopedEnv numbers("LC_NUMERIC", numeric.toStdString());
        // Writes the amount with the same functions the program uses for display. The test thus
        // holds the parser to whatever the formatter produces, without spelling out the texts.
        const auto written = [whole, amount](const std::string& code) {
            return QString::fromStdString(whole ? UserLocale::wholeCurrencyText(amount, code)
                                                : UserLocale::currencyText(amount, code));
        };

        ITunesApp app = storeApp(7, "Notes", 9.99);
        app.currency = currency.toStdString();
        // The storefront is matched to the currency, "jp" for yen, "de" for euros and "us" for
        // dollars, so that the entry is one that could really exist.
        WatchedApp entry(app, Platform::iphone, currency == "JPY" ? "jp" : (currency == "EUR" ? "de" : "us"));
        mainContext().insert(entry);
        mainContext().save();
        std::unique_ptr<Page> watchlist = shownWatchlistOfOne();
        chooseFromFirstRowMenu(*watchlist, "Configure Alerts…");
        if (QTest::currentTestFailed()) {
            return;
        }
        QPointer<AlertSettingsSheet> sheet = watchlist->findChild<AlertSettingsSheet*>();
        QVERIFY(sheet != nullptr);
        // The entry was stored without a target, so the target has to be switched on before a
        // price typed into its field counts.
        sheet->findChild<QCheckBox*>("useTarget")->setChecked(true);
        auto* target = sheet->findChild<QLineEdit*>("targetPrice");
        const QString targetText = written(currency.toStdString());
        target->insert(targetText); // as typed: key clicks carry Latin-1 only
        QTest::keyClick(target, Qt::Key_Return);
        // If the sheet is gone, the text was accepted. If it is still there, closing may be under
        // way, and only a visible error would mean a refusal. The message shows the text that
        // failed.
        QVERIFY2(sheet.isNull() || !sheet->findChild<QLabel*>("targetPriceError")->isVisible(), qPrintable(targetText));
        QTRY_COMPARE(mainContext().fetch<WatchedApp>().front().targetPrice, std::optional<double>(amount));

        std::unique_ptr<Page> search(Destinations::standard().row(SidebarItem::search).makePage(*m_harness->context));
        auto* bar = search->findChild<FilterBar*>();
        QVERIFY(bar != nullptr);
        // The filter form is looked for only after the popover has been opened, as the checks
        // below need it to exist.
        bar->toggleFilterPopover();
        QVERIFY(bar->filterForm() != nullptr);
        auto* maxPrice = bar->filterForm()->findChild<QComboBox*>("maxPrice");
        const int custom = maxPrice->findText("Custom…");
        maxPrice->setCurrentIndex(custom);
        // Setting the index from code does not emit activated(), which Qt reserves for a choice
        // made by the user. It is emitted by hand so that the form reacts as it would to a click
        // on "Custom…".
        emit maxPrice->activated(custom);
        auto* filterPrice = bar->filterForm()->findChild<QLineEdit*>("customPrice");
        // The same amount is written again in the region's currency, because a filter belongs to
        // no single app. Under German prices the row for 4.79 dollars is typed here as 4.79 euros.
        const QString filterText = written(UserLocale::currencyCode());
        filterPrice->insert(filterText);
        QTest::keyClick(filterPrice, Qt::Key_Return);
        QVERIFY2(bar->filters().maxPrice == std::optional<double>(amount), qPrintable(filterText));
    }

    // Done on a sheet left as it opened writes no target: one the field shows rounded stays as stored,
    // and so does one that another writer stored while the sheet was open.
    void doneLeavesTheStoredTargetAsItWas_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("stored"); // -1: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("storedMeanwhile"); // -1: nothing is stored meanwhile
        QTest::newRow("de_DE") << "de_DE.UTF-8" << 4.789 << "4,789" << -1.0;
        // The field shows 4.789123 for a stored 4.7891234567. Reading the field back on Done would
        // cut the stored value to what is shown, so an untouched field must not be written.
        QTest::newRow("en_US, more digits than shown") << "en_US.UTF-8" << 4.7891234567 << "4.789123" << -1.0;
        QTest::newRow("de_DE, another target stored meanwhile") << "de_DE.UTF-8" << 4.789 << "4,789" << 3.0;
        // Here the sheet opens without a target. Done must not take its empty field as an order to
        // clear the 3.00 that was stored in the meantime.
        QTest::newRow("no target, one stored meanwhile") << "en_US.UTF-8" << -1.0 << "" << 3.0;
    }

    void doneLeavesTheStoredTargetAsItWas()
    {
        QFETCH(QString, locale);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(double, storedMeanwhile);
        const test::LocaleGuard region(locale.toStdString());
        WatchedApp entry(storeApp(7, "Notes", 9.99), Platform::iphone, "us");
        // The table can't hold an empty optional, so -1 stands for "no target". The last line of
        // the test turns it back the same way with value_or(-1.0).
        entry.targetPrice = stored < 0 ? std::nullopt : std::optional<double>(stored);
        mainContext().insert(entry);
        mainContext().save();
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        chooseFromFirstRowMenu(*page, "Configure Alerts…");
        if (QTest::currentTestFailed()) {
            return;
        }
        QPointer<AlertSettingsSheet> sheet = page->findChild<AlertSettingsSheet*>();
        QVERIFY(sheet != nullptr);
        QCOMPARE(sheet->findChild<QLineEdit*>("targetPrice")->text(), shown);
        if (storedMeanwhile >= 0) {
            // Changes only the target of the stored entry while the sheet still holds what it read
            // on opening. This plays the part of a second window.
            mainContext().amend<WatchedApp>(entry.id, [&](WatchedApp& other) { other.targetPrice = storedMeanwhile; });
            mainContext().save();
        }
        auto* field = sheet->findChild<QLineEdit*>("targetPrice");
        // Without a target the price field is hidden and can't take the key, so Return goes to the
        // sheet itself. The cast gives both branches the same pointer type.
        QTest::keyClick(field->isVisible() ? static_cast<QWidget*>(field) : sheet.data(), Qt::Key_Return);
        QTRY_VERIFY(sheet.isNull() || !sheet->isVisible());
        // Done queued its writes, if any, before the sheet closed: they have landed once the worker is idle.
        m_harness->context->storeWorker.waitForDone();
        // The value stored last by someone else wins over the one the sheet was opened with. With
        // stored 4.789 and 3.0 written meanwhile, 3.0 must remain.
        const double kept = storedMeanwhile >= 0 ? storedMeanwhile : stored;
        QCOMPARE(mainContext().fetch<WatchedApp>().front().targetPrice.value_or(-1.0), kept);
    }

    // The rows combine a control with a way for the write to fail. The control is the menu item to
    // choose, "told" is the change the message has to name, and "reason" is how the explanation
    // has to begin.
    void aChangeThatCannotBeSavedIsToldAndTheStoredEntryShown_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("reason");
        const QString remove = QStringLiteral("Remove \u201CNotes\u201D from the watchlist");
        const QString alerts = QStringLiteral("Change the alerts of \u201CNotes\u201D");
        const QString owned = QStringLiteral("Add \u201CNotes\u201D to My Apps");
        const QString locked = QStringLiteral("Another program is using the library");
        const QString full = QStringLiteral("The disk is full");
        QTest::newRow("the row menu's remove, the lock held")
            << QStringLiteral("Remove from Watchlist") << remove << false << locked;
        QTest::newRow("the row menu's remove, the disk full")
            << QStringLiteral("Remove from Watchlist") << remove << true << full;
        QTest::newRow("an alert switch, the lock held")
            << QStringLiteral("Configure Alerts…") << alerts << false << locked;
        QTest::newRow("an alert switch, the disk full")
            << QStringLiteral("Configure Alerts…") << alerts << true << full;
        QTest::newRow("the row menu's My Apps, the disk full")
            << QStringLiteral("Add to My Apps") << owned << true << full;
    }

    // Another process holds the store's write lock past the busy time-out: the window says which
    // change was not saved and why, the page and the sheet show the entry as stored, and no later
    // save writes the change.
    void aChangeThatCannotBeSavedIsToldAndTheStoredEntryShown()
    {
        QFETCH(QString, control);
        QFETCH(QString, told);
        QFETCH(bool, diskFull);
        QFETCH(QString, reason);
        // Replaces the harness from init() with one whose busy time-out is 20 ms, so that a held
        // lock leads to a refusal quickly. This has to come before anything takes a reference to
        // the context.
        m_harness = test::PageHarness::fresh("unsaved", std::chrono::milliseconds(20));
        watch(storeApp(7, "Notes", 4.99));
        // Has to exist before the write fails, because it learns of failures from the worker it is
        // given.
        SaveFailureAlert failures(m_harness->context->storeWorker);
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        auto* watchlist = qobject_cast<WatchlistPage*>(page.get());
        QVERIFY(watchlist != nullptr);

        // The page's reads run on the store's reader, not on the worker: its menu offers My Apps only
        // once My Apps is read, so the item is chosen once it is in use (chooseFromFirstRowMenu).
        m_harness->context->storeWorker.waitForDone();
        // Optionals let the fault begin after the entry has been stored and the page has loaded,
        // and end at a chosen line further down. Only one of the two is filled in each row.
        std::optional<test::HeldWriteLock> lock;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            full.emplace(m_harness->store->file());
        } else {
            lock.emplace(*m_harness->store);
        }
        // Announced before the write because the warning is logged while it fails. QTest also
        // fails the test if the announced message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed")));
        chooseFromFirstRowMenu(*page, control);
        QCheckBox* anyDrop = nullptr;
        if (control == QStringLiteral("Configure Alerts…")) {
            auto* sheet = page->findChild<AlertSettingsSheet*>();
            QVERIFY(sheet != nullptr);
            anyDrop = sheet->findChildren<QCheckBox*>().at(0); // Notify on any price drop
            QVERIFY(anyDrop->isChecked());
            // The click alone starts the save, with no Done. The box shows the new state at once
            // and must return to the stored one when the write is refused.
            anyDrop->click();
            QVERIFY(!anyDrop->isChecked());
        }
        // The write runs on the store's worker, which a loaded machine may keep busy for seconds.
        QTRY_VERIFY_WITH_TIMEOUT(failures.alert() != nullptr, 20000);
        QCOMPARE(failures.alert()->text(), QStringLiteral("This change could not be saved:\n") + told);
        // Only the beginning is compared: the reason, a full stop and a line break. What follows
        // is free to change.
        QVERIFY2(failures.alert()->informativeText().startsWith(reason + QStringLiteral(".\n")),
                 qPrintable(failures.alert()->informativeText()));
        QVERIFY(failures.alert()->isVisible());
        if (anyDrop != nullptr) {
            // The box was on in the store, so after the refusal it has to be on again. The test
            // waits, as the sheet is set back some time after the click.
            QTRY_VERIFY(anyDrop->isChecked());
        }
        // Both are released without asking which one was used, since resetting an empty optional
        // does nothing.
        lock.reset();
        full.reset();

        // The next save on the worker's context carries nothing of the forgotten change.
        m_harness->context->storeWorker.write(QStringLiteral("nothing"), [](ModelContext&) {});
        m_harness->context->storeWorker.waitForDone();
        // A new context reads what is really in the file. A context that was already open could
        // still answer from what it holds.
        const auto stored = m_harness->store->newContext()->fetch<WatchedApp>();
        // For the refused removal this shows that the entry is still there, and for the refused
        // switch that it was not doubled.
        QCOMPARE(stored.size(), std::size_t(1));
        QVERIFY(stored.front().alertOnAnyDrop);
        QCOMPARE(watchlist->model().rowCount(), 1);
        QVERIFY(watchlist->model().record(0).app.alertOnAnyDrop);
        failures.alert()->accept();
        QTRY_VERIFY(failures.alert() == nullptr);
    }

    void aPriceCheckThatCannotBeSavedIsToldAndIsNotTheLastCheck_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the lock held") << false << QStringLiteral("Another program is using the library");
        QTest::newRow("the disk full") << true << QStringLiteral("The disk is full");
    }

    // Check Prices Now while the store cannot take the results: the header and the tray do not read
    // "checked", the window tells why, the stored price stays; the next check records the drop.
    void aPriceCheckThatCannotBeSavedIsToldAndIsNotTheLastCheck()
    {
        QFETCH(bool, diskFull);
        QFETCH(QString, reason);
        m_harness = test::PageHarness::fresh("unchecked", std::chrono::milliseconds(20));
        watch(storeApp(7, "Things 3", 59.99));
        // The store answers 49.99 for an app kept at 59.99, so a check that can be saved records
        // exactly one drop.
        m_web->answer("/lookup", test::FakeReply::json(
                                     R"({"resultCount":1,"results":[{"trackId":7,"trackName":"Things 3","price":49.99,)"
                                     R"("currency":"USD"}]})"));
        SaveFailureAlert failures(m_harness->context->storeWorker);
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        auto* watchlist = qobject_cast<WatchlistPage*>(page.get());
        QVERIFY(watchlist != nullptr);
        QMenu trayMenu;
        TrayMenu tray(trayMenu, m_harness->context->storeWorker, m_harness->context->monitor,
                      m_harness->context->notifier,
                      {[] {}, [] {},
                       [] {
                       }});
        // The tray and the page must have read the entry before the store is blocked, so that what
        // they show afterwards is the effect of the failed check and not of a missing first load.
        QTRY_VERIFY(tray.isLoaded());
        QTRY_COMPARE(watchlist->model().rowCount(), 1);
        auto* check = page->findChild<QPushButton*>(QStringLiteral("checkPricesNow"));
        QVERIFY(check != nullptr);

        std::optional<test::HeldWriteLock> lock;
        std::optional<test::FullDisk> full;
        if (diskFull) {
            full.emplace(m_harness->store->file());
        } else {
            lock.emplace(*m_harness->store);
        }
        WatchlistMonitor& monitor = m_harness->context->monitor;
        QTRY_VERIFY(check->isEnabled());
        check->click();
        // The check is under way as soon as click() returns. That makes the wait for its end below
        // meaningful, as it could otherwise pass before the check had begun.
        QVERIFY(monitor.isRefreshing());
        QTRY_VERIFY(!monitor.isRefreshing());

        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(),
                 QStringLiteral("This change could not be saved:\nRecord the prices of the price check"));
        QVERIFY2(failures.alert()->informativeText().startsWith(reason + QStringLiteral(".\n")),
                 qPrintable(failures.alert()->informativeText()));
        // The answer did arrive, but a check counts as the last one only when its prices were
        // saved. The header and the tray take their wording from this.
        QVERIFY(!monitor.lastRefresh().has_value());
        QCOMPARE(watchlist->subtitle(), QStringLiteral("1 app · not checked yet"));
        QVERIFY2(!test::actionTexts(trayMenu).join(QLatin1Char('|')).contains(QStringLiteral("Last checked")),
                 qPrintable(test::actionTexts(trayMenu).join(QLatin1Char('|'))));
        const auto unchanged = m_harness->store->newContext()->fetch<WatchedApp>();
        QCOMPARE(unchanged.size(), std::size_t(1));
        QCOMPARE(unchanged.front().currentPrice, 59.99);
        // The alert for the drop is refused together with the price. An alert without its price
        // would be announced a second time by the next check.
        QCOMPARE(m_harness->store->newContext()->fetchCount<AlertRecord>(), std::int64_t(0));
        failures.alert()->accept();

        lock.reset();
        full.reset();
        // The same answer is fetched again. As the stored price is still 59.99, the fall to 49.99
        // is found anew and now recorded.
        check->click();
        QTRY_VERIFY(monitor.lastRefresh().has_value());
        QTRY_VERIFY(watchlist->subtitle().startsWith(QStringLiteral("1 app · 1 dropped · checked ")));
        QCOMPARE(m_harness->store->newContext()->fetch<WatchedApp>().front().currentPrice, 49.99);
        // One alert, not two: the refused attempt left nothing behind that the second one adds to.
        QCOMPARE(m_harness->store->newContext()->fetchCount<AlertRecord>(), std::int64_t(1));
    }

    // The expected header is a regular expression because the time text depends on when the test
    // runs. The part "[^·]+" takes any text up to the next middle dot, and the end anchor makes
    // sure that no "not checked yet" part follows unless the row asks for it.
    void theHeaderTellsWhenTheAppsShownWereChecked_data()
    {
        QTest::addColumn<int>("watchedAtTheCheck");
        QTest::addColumn<int>("addedAfter");
        QTest::addColumn<bool>("aCheckCounts");
        QTest::addColumn<QString>("header");
        QTest::newRow("nothing watched at the check, three added after")
            << 0 << 3 << false << QStringLiteral("^3 apps · not checked yet$");
        QTest::newRow("three watched at the check") << 3 << 0 << true << QStringLiteral("^3 apps · checked [^·]+$");
        QTest::newRow("two watched at the check, one added after")
            << 2 << 1 << true << QStringLiteral("^3 apps · checked [^·]+ · 1 not checked yet$");
    }

    // A price check, then apps added to the watchlist: the header's time is that of the apps it
    // shows, and a check that had nothing to check is no check at all.
    void theHeaderTellsWhenTheAppsShownWereChecked()
    {
        QFETCH(int, watchedAtTheCheck);
        QFETCH(int, addedAfter);
        QFETCH(bool, aCheckCounts);
        QFETCH(QString, header);
        // The answer lists all three apps whatever was asked for, so one reply serves every row of
        // the table.
        m_web->answer("/lookup",
                      test::FakeReply::json(R"({"resultCount":3,"results":[)"
                                            R"({"trackId":1,"trackName":"One","price":0.99,"currency":"USD"},)"
                                            R"({"trackId":2,"trackName":"Two","price":0.99,"currency":"USD"},)"
                                            R"({"trackId":3,"trackName":"Three","price":0.99,"currency":"USD"}]})"));
        // Counts on through both loops. With two watched before and one added after, the ids are 1
        // and 2, then 3, and no app is stored twice.
        int trackId = 0;
        for (int watched = 0; watched < watchedAtTheCheck; ++watched) {
            ++trackId;
            watch(storeApp(trackId, "App " + std::to_string(trackId), 0.99));
        }
        WatchlistMonitor& monitor = m_harness->context->monitor;
        monitor.refresh();
        QTRY_VERIFY(!monitor.isRefreshing());
        // With nothing watched the check ends as well, but it leaves no time behind, so the apps
        // added later are not shown as checked.
        QCOMPARE(monitor.lastRefresh().has_value(), aCheckCounts);
        for (int added = 0; added < addedAfter; ++added) {
            ++trackId;
            watch(storeApp(trackId, "App " + std::to_string(trackId), 0.99));
        }

        WatchlistPage page(*m_harness->context);
        page.show();
        // The header is read only once all three apps are in the model, as a count taken earlier
        // would give a different text.
        QTRY_COMPARE(page.model().watched().size(), std::size_t(3));
        QVERIFY2(QRegularExpression(header).match(page.subtitle()).hasMatch(), qPrintable(page.subtitle()));
    }

    // Three ways to open a sheet, each under a light and a dark palette, make six rows.
    void theWatchlistSheetsDimThePageAndStandOutFromIt_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<bool>("dark");
        for (const char* opening : {"Configure Alerts…", "Move to Storefront…", "Add Apps…"}) {
            QTest::addRow("%s, light", opening) << QString::fromUtf8(opening) << false;
            QTest::addRow("%s, dark", opening) << QString::fromUtf8(opening) << true;
        }
    }

    void theWatchlistSheetsDimThePageAndStandOutFromIt()
    {
        QFETCH(QString, opening);
        QFETCH(bool, dark);
        // In force before the page and the sheet are made, and for as long as they exist, so that
        // all colors come from one palette.
        const test::ApplicationPaletteScope palette(dark ? test::darkDesktopPalette() : QApplication::palette());
        watch(storeApp(7, "Notes", 4.99));
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        // Large enough for part of the page to stay visible around the sheet. The contrast at the
        // edge can only be measured where the two meet.
        page->resize(1000, 700);
        // The row menu's sheets, or the add button's.
        if (opening == QString::fromUtf8("Add Apps…")) {
            qobject_cast<WatchlistPage*>(page.get())->addAppButton().click();
        } else {
            chooseFromFirstRowMenu(*page, opening);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QPointer<QDialog> sheet;
        // The three openings lead to different sheet classes, so the search is for their common
        // base QDialog. The assignment inside the condition repeats the search until a sheet is
        // found.
        QTRY_VERIFY((sheet = page->findChild<QDialog*>()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.data(), korvane::test::kUnhurriedWaitMs));

        // The helper returns a description of what is wrong, and an empty text means the scrim
        // covers the page as it should. Comparing with the empty string puts the description into
        // the failure message.
        QCOMPARE(test::scrimCoverFault(*page), QString());
        const std::optional<double> contrast = test::edgeContrast(*sheet);
        QVERIFY2(contrast.has_value(), "the sheet hides the whole page");
        QVERIFY2(*contrast >= 3, qPrintable(QString("the edge stands out only %1:1").arg(*contrast, 0, 'f', 2)));
        const std::optional<QColor> divider = test::lightestDivider(*sheet);
        // Not every sheet has a divider, so a missing one is no failure. In the dark palette a
        // light line would glare, hence the limit of half lightness.
        if (dark && divider) {
            QVERIFY2(divider->lightnessF() < 0.5, qPrintable("a divider draws " + divider->name()));
        }

        sheet->reject();
        // The dimming has to leave together with the sheet, or the page would stay dark.
        QVERIFY(!test::hasShownScrim(*page));
    }

    // The target price's label keeps the room between label and field that the other forms keep.
    void theTargetPriceLabelStandsApartFromItsField()
    {
        watch(storeApp(7, "Notes", 4.99));
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        chooseFromFirstRowMenu(*page, QString::fromUtf8("Configure Alerts…"));
        if (QTest::currentTestFailed()) {
            return;
        }
        QPointer<AlertSettingsSheet> sheet;
        QTRY_VERIFY((sheet = page->findChild<AlertSettingsSheet*>()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.data(), korvane::test::kUnhurriedWaitMs));
        // The label and the field are measured only after the target has been switched on, which
        // makes them visible.
        sheet->findChild<QCheckBox*>("useTarget")->setChecked(true);
        auto* field = sheet->findChild<QLineEdit*>("targetPrice");
        QLabel* label = nullptr;
        for (QLabel* candidate : sheet->findChildren<QLabel*>()) {
            // Goes through all labels and keeps the one with this text. Without a match the
            // pointer stays null and the check below reports it.
            label = candidate->text() == "Target price" ? candidate : label;
        }
        QVERIFY(field != nullptr && label != nullptr);
        QTRY_VERIFY(field->isVisible() && label->isVisible());
        // Label and field may have different parents, so both positions are mapped into the sheet
        // before they are compared. A label ending at x 90 with its field starting at 96 has a gap
        // of 6 and just passes.
        const int labelEnd = label->mapTo(sheet.data(), QPoint(label->width(), 0)).x();
        const int gap = field->mapTo(sheet.data(), QPoint(0, 0)).x() - labelEnd;
        QVERIFY2(gap >= 6, qPrintable(QString("the label ends %1 px before its field").arg(gap)));
        sheet->reject();
    }

    // A check that lands while the alert sheet is open keeps its prices and version, and the switches
    // used before and after it keep theirs; the next check announces nothing again.
    void aPriceCheckLandingWhileTheAlertSheetIsOpenKeepsBoth()
    {
        ITunesApp notes = storeApp(7, "Notes", 4.99);
        // A known version to start from. The answer below carries "2.0", so the same check finds a
        // new version as well as a lower price.
        notes.version = "1.0";
        watch(notes);
        m_web->answer("/lookup", test::FakeReply::json(R"({"resultCount":1,"results":[{"trackId":7,)"
                                                       R"("trackName":"Notes","price":1.99,"currency":"USD",)"
                                                       R"("version":"2.0"}]})"));
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        chooseFromFirstRowMenu(*page, "Configure Alerts…");
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* sheet = page->findChild<AlertSettingsSheet*>();
        QVERIFY(sheet != nullptr);
        const auto boxes = sheet->findChildren<QCheckBox*>();
        // Fetches the entry anew on each call, so the waits below see what has been stored in the
        // meantime.
        const auto stored = [this] {
            return mainContext().fetch<WatchedApp>().front();
        };

        boxes.at(2)->click(); // Notify on new version
        // The switch must be stored before the check starts, because the check decides by the
        // stored entry whether a new version is worth an alert.
        QTRY_VERIFY(stored().alertOnNewVersion);

        WatchlistMonitor& monitor = m_harness->context->monitor;
        monitor.refresh();
        QTRY_VERIFY(!monitor.isRefreshing());
        QCOMPARE(stored().currentPrice, 1.99);
        // Two alerts from one check: the price fell from 4.99 to 1.99 and the version went from
        // 1.0 to 2.0. The second exists only because the switch was saved in time.
        QCOMPARE(mainContext().fetchCount<AlertRecord>(), std::int64_t(2));

        // The sheet was opened with the entry as it was before the check, at 4.99 and version 1.0.
        // Writing that whole entry back would undo the check, so each change has to touch its own
        // fields only.
        boxes.at(0)->click(); // Notify on any price drop, now off
        sheet->findChild<QCheckBox*>("useTarget")->click();
        sheet->findChild<QLineEdit*>("targetPrice")->setText("1.50");
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_COMPARE(stored().targetPrice, std::optional<double>(1.5));
        const WatchedApp entry = stored();
        QVERIFY(!entry.alertOnAnyDrop);
        QVERIFY(entry.alertOnNewVersion);
        QCOMPARE(entry.currentPrice, 1.99);
        QCOMPARE(entry.lastKnownVersion, std::optional<std::string>("2.0"));
        QCOMPARE(entry.lastNotifiedPrice, std::optional<double>(1.99));

        monitor.refresh();
        QTRY_VERIFY(!monitor.isRefreshing());
        // The answer has not changed. The version and the price are already recorded as known and
        // announced, and 1.99 is not below the new target of 1.50, so the count stays at 2.
        QCOMPARE(mainContext().fetchCount<AlertRecord>(), std::int64_t(2));
    }

    // Checks the row menu's entries that reach beyond the watchlist: opening windows and tabs,
    // adding to and removing from My Apps, and how ownership in another storefront is treated.
    void theRowMenuOpensWindowsAndTogglesMyApps()
    {
        ITunesApp notes = storeApp(7, "Notes", 4.99);
        // With a full https link the menu gains "View in App Store" and the copy item becomes
        // usable, neither of which a plain storeApp entry has.
        notes.trackViewUrl = "https://apps.example.com/app/notes/id7";
        watch(notes);
        WatchlistPage page(*m_harness->context);
        QTRY_COMPARE(page.model().rowCount(), 1);
        const WatchedApp entry = page.model().record(0).app;

        // Without a window opener (no application around) the two open entries are unavailable.
        std::unique_ptr<QMenu> alone(page.makeRowMenu(entry, nullptr));
        QVERIFY(!test::actionNamed(*alone, "Open in New Window")->isEnabled());
        QVERIFY(test::actionNamed(*alone, "View in App Store") != nullptr);
        QVERIFY(test::actionNamed(*alone, "Copy App Store Link")->isEnabled());

        // Collects what the opener is asked for instead of opening windows, in the order of the
        // calls.
        std::vector<std::pair<AppRef, AppWindows::Placement>> opened;
        AppWindows::setOpener(
            [&opened](const AppRef& ref, AppWindows::Placement placement) { opened.emplace_back(ref, placement); });
        // My Apps is read in the background, and the menu offers its entry once it has been.
        const auto offersMyApps = [&page, &entry] {
            const std::unique_ptr<QMenu> probe(page.makeRowMenu(entry, nullptr));
            return test::actionNamed(*probe, "Add to My Apps")->isEnabled();
        };
        QTRY_VERIFY(offersMyApps());
        std::unique_ptr<QMenu> menu(page.makeRowMenu(entry, nullptr));
        test::actionNamed(*menu, "Open in New Window")->trigger();
        test::actionNamed(*menu, "Open in New Tab")->trigger();
        // The opener belongs to the class and not to a window, and the one set above refers to the
        // local list. It is taken out again so that no later call can reach a list that is gone.
        AppWindows::setOpener({});
        const AppRef ref{7, "us", Platform::iphone, "Notes"};
        QCOMPARE(opened.size(), std::size_t(2));
        QVERIFY(opened[0] == std::pair(ref, AppWindows::Placement::newWindow));
        QVERIFY(opened[1] == std::pair(ref, AppWindows::Placement::newTab));

        // My Apps: a manual record on the entry's platform and storefront, taken out again.
        test::actionNamed(*menu, "Add to My Apps")->trigger();
        QTRY_COMPARE(mainContext().fetchCount<OwnedApp>(), std::int64_t(1));
        const OwnedApp owned = mainContext().fetch<OwnedApp>().front();
        QCOMPARE(owned.country, std::string("us"));
        QCOMPARE(owned.platform(), Platform::iphone);
        QVERIFY(owned.isManual());
        // Each attempt builds a fresh menu, because a menu shows the state at the time it was
        // made. The temporary pointer lives until the end of the expression and then deletes the
        // menu.
        QTRY_VERIFY(test::actionNamed(*std::unique_ptr<QMenu>(page.makeRowMenu(entry, nullptr)),
                                      "Remove from My Apps") != nullptr);
        std::unique_ptr<QMenu> again(page.makeRowMenu(entry, nullptr));
        test::actionNamed(*again, "Remove from My Apps")->trigger();
        QTRY_COMPARE(mainContext().fetchCount<OwnedApp>(), std::int64_t(0));
        QTRY_VERIFY(!page.model().index(0).data(WatchlistModel::IsOwnedRole).toBool());

        // An app owned in another storefront is not owned here.
        OwnedApp elsewhere(notes, Platform::iphone, "gb", true, std::nullopt);
        mainContext().insert(elsewhere);
        mainContext().save();
        // The row's mark and the menu answer different questions. The mark says the app is owned
        // in some storefront, here "gb", while the menu goes by the entry's own storefront "us"
        // and therefore still offers to add it.
        QTRY_VERIFY(page.model().index(0).data(WatchlistModel::IsOwnedRole).toBool());
        std::unique_ptr<QMenu> third(page.makeRowMenu(entry, nullptr));
        QVERIFY(test::actionNamed(*third, "Add to My Apps") != nullptr);

        test::actionNamed(*third, "Move to Storefront…")->trigger();
        QVERIFY(page.findChild<MoveStorefrontSheet*>() != nullptr);
    }

    // Takes one entry through every outcome of a move, in order: refused as a duplicate, not sold
    // there, unreadable answer, done, and finally done after its sheet was closed. The entry must
    // stay as it was until a move succeeds.
    void aStorefrontMoveIsRefusedForADuplicateAndDoneOtherwise()
    {
        watch(storeApp(7, "Notes", 4.99));
        WatchedApp gb(storeApp(7, "Notes", 3.99), Platform::iphone, "gb");
        mainContext().insert(gb);
        mainContext().save();
        // Two entries for the same app are stored, so the one to move is picked by its storefront
        // and not by position.
        WatchedApp entry = mainContext()
                               .fetch<WatchedApp>(FetchDescriptor{Predicate::equal("country", "us"), {}, std::nullopt})
                               .front();
        // Each of these values has its own fate in a move to a store with another currency: the
        // target and the last announced price must go, the alert switch must stay.
        entry.targetPrice = 2.5;
        entry.alertOnNewVersion = true;
        entry.lastNotifiedPrice = 4.49;
        mainContext().update(entry);
        mainContext().save();

        MoveStorefrontSheet sheet(entry, *m_harness->context);
        QCOMPARE(sheet.target(), std::string("us"));
        // The sheet starts on the entry's own storefront, and a move to where it already is has
        // nothing to do.
        QVERIFY(!sheet.moveButton().isEnabled());
        sheet.setTarget("gb");
        QVERIFY(sheet.moveButton().isEnabled());
        QCOMPARE(sheet.explanation(),
                 QString("The price will be re-read from the United Kingdom store, and future alerts will use that "
                         "store's pricing. Price history already recorded stays with United States — the two aren't "
                         "comparable. The target price (below $2.50) is cleared if that store sells in another "
                         "currency; set a new one in Configure Alerts."));

        // Watched there already: refused before any request. Move stays on for another try.
        sheet.moveButton().click();
        QTRY_VERIFY(!sheet.isMoving());
        QCOMPARE(sheet.errorMessage(), QString("Notes is already on your watchlist for United Kingdom."));
        // The duplicate is found in the store alone, so the fake server must not have been asked
        // at all.
        QCOMPARE(m_web->requestCount(), std::size_t(0));
        QVERIFY(sheet.moveButton().isEnabled());

        // Not sold there (an empty answer) or the store failing: refused, the entry unchanged, and
        // Move tries the same storefront again.
        sheet.setTarget("de");
        QVERIFY(sheet.moveButton().isEnabled());
        // The replies are used up one after the other: first an empty result, then a text that is
        // not JSON. The refusals below stand in the same order.
        m_web->answerInTurn(
            "/lookup", {test::FakeReply::json(R"({"resultCount":0,"results":[]})"), test::FakeReply::json("not json")});
        const QString refusals[] = {QStringLiteral("Notes isn't available on the Germany store."),
                                    QStringLiteral("Notes couldn't be looked up on the Germany store: Apple's reply "
                                                   "could not be read.")};
        for (const QString& refusal : refusals) {
            sheet.moveButton().click();
            // Looked at right after the click: the message of the previous attempt is cleared at
            // the start, so it can't be taken for the result of the new one.
            QVERIFY(sheet.errorMessage().isEmpty());
            QTRY_VERIFY(!sheet.isMoving());
            QVERIFY2(sheet.errorMessage().startsWith(refusal), qPrintable(sheet.errorMessage()));
            QVERIFY(sheet.moveButton().isEnabled());
        }
        QCOMPARE(mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "de")), std::int64_t(0));

        // Sold there, on a third try: the entry is rewritten in place with the new storefront's price.
        m_web->answer("/lookup", test::FakeReply::json(
                                     R"({"resultCount":1,"results":[{"trackId":7,"trackName":"Notes DE","price":2.99,)"
                                     R"("currency":"EUR","formattedPrice":"2,99 €","version":"3.1"}]})"));
        // Attached before the click, because a signal sent earlier would not be counted.
        QSignalSpy moved(&sheet, &MoveStorefrontSheet::moved);
        sheet.moveButton().click();
        QTRY_COMPARE(moved.count(), 1);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QVERIFY(m_web->requestsFor("/lookup").back().query.find("country=de") != std::string::npos);
        WatchedApp written;
        for (const WatchedApp& stored : mainContext().fetch<WatchedApp>()) {
            // The id stays the same through a move, and it tells the moved entry from the "gb" one
            // that is stored beside it.
            if (stored.id == entry.id) {
                written = stored;
            }
        }
        QCOMPARE(written.country, std::string("de"));
        QCOMPARE(written.currentPrice, 2.99);
        // The price at adding becomes 2.99 as well. Measured against the old 4.99 dollars the
        // entry would look like a drop although only the store and the currency changed.
        QCOMPARE(written.priceWhenAdded, 2.99);
        QCOMPARE(written.currency, std::optional<std::string>("EUR"));
        QCOMPARE(written.name, std::string("Notes DE"));
        QCOMPARE(written.lastKnownVersion, std::optional<std::string>("3.1"));
        // The 4.49 announced earlier was a price in dollars and must not hold back alerts for
        // prices in euros.
        QCOMPARE(written.lastNotifiedPrice, std::optional<double>());
        QVERIFY(written.lastCheckedAt.has_value());
        // A target in dollars is never read in euros; the alert rules stay.
        QCOMPARE(written.targetPrice, std::optional<double>());
        QVERIFY(written.alertOnNewVersion);
        // Still two entries: the move rewrote one of them and neither added a third nor left the
        // old one behind.
        QCOMPARE(mainContext().fetchCount<WatchedApp>(), std::int64_t(2));
        QTRY_VERIFY(m_harness->context->clients.dataStore->cachedApp(7, "de").has_value());

        // From the row menu: closing the sheet while the move runs does not stop it, and the sheet
        // goes once the move is done.
        WatchlistPage page(*m_harness->context);
        QTRY_COMPARE(page.model().rowCount(), 2);
        std::unique_ptr<QMenu> menu(page.makeRowMenu(written, nullptr));
        test::actionNamed(*menu, "Move to Storefront…")->trigger();
        QPointer<MoveStorefrontSheet> fromMenu = page.findChild<MoveStorefrontSheet*>();
        QVERIFY(fromMenu != nullptr);
        QCOMPARE(fromMenu->target(), std::string("de"));
        fromMenu->setTarget("fr");
        fromMenu->move();
        // Closed straight after the start, with the answer still to come. The entry must reach
        // "fr" all the same, and the sheet may be deleted only after that.
        fromMenu->reject();
        QTRY_VERIFY(fromMenu.isNull());
        QCOMPARE(mainContext().fetchCount<WatchedApp>(Predicate::equal("country", "fr")), std::int64_t(1));
    }

    // Notes watched in the United States and answered for in Germany, and the move sheet of the
    // watchlist page's row menu open with Germany chosen; null when it did not show.
    QPointer<MoveStorefrontSheet> moveSheetOfNotesToGermany(std::unique_ptr<Page>& page)
    {
        watch(storeApp(7, "Notes", 4.99));
        m_web->answer("/lookup", test::FakeReply::json(
                                     R"({"resultCount":1,"results":[{"trackId":7,"trackName":"Notes DE","price":2.99,)"
                                     R"("currency":"EUR","formattedPrice":"2,99 €"}]})"));
        // The page is handed back through the parameter because the sheet is its child. The caller
        // has to keep it alive for as long as the sheet is used.
        page = shownWatchlistOfOne();
        chooseFromFirstRowMenu(*page, "Move to Storefront…");
        auto* sheet = page->findChild<MoveStorefrontSheet*>();
        // Covers both a menu choice that failed and a sheet that never came up. The caller sees
        // null and has to check for it, along with QTest::currentTestFailed().
        if (!sheet || !QTest::qWaitForWindowExposed(sheet, korvane::test::kUnhurriedWaitMs)) {
            return nullptr;
        }
        auto* picker = sheet->findChild<QComboBox*>("storefrontPicker");
        // Chosen by the storefront code kept as item data, which does not depend on the order or
        // the wording of the list.
        picker->setCurrentIndex(picker->findData(QString("de")));
        return sheet;
    }

    void aStorefrontMoveThatCannotBeSavedSaysSoAndKeepsTheSheetOpen()
    {
        std::unique_ptr<Page> page;
        QPointer<MoveStorefrontSheet> sheet = moveSheetOfNotesToGermany(page);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(sheet != nullptr);
        QSignalSpy moved(sheet.data(), &MoveStorefrontSheet::moved);

        // The disk is filled only now, after the entry has been stored. The optional allows it to
        // be freed further down while the test goes on.
        std::optional<test::FullDisk> full(std::in_place, m_harness->store->file());
        // Logged, and said in the sheet with SQLite's reason.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed: .*disk is full")));
        sheet->moveButton().click();
        // A sheet that is already gone would also end the wait, and the next line then reports it
        // as closed instead of using a null pointer.
        QTRY_VERIFY(sheet.isNull() || !sheet->isMoving());
        QVERIFY2(!sheet.isNull() && sheet->isVisible(), "the sheet closed");
        QCOMPARE(sheet->errorMessage(), QString("Notes couldn't be moved to the Germany store: The disk is full."));
        QCOMPARE(moved.count(), 0);
        // The sheet's own copy must not run ahead of the store. It still holds "us", so the same
        // move can be tried again.
        QCOMPARE(sheet->app().country, std::string("us"));
        QCOMPARE(mainContext().fetch<WatchedApp>().front().country, std::string("us"));
        // The looked-up app is put into the cache only with a move that was saved. Otherwise the
        // cache would hold an entry for a storefront the app was not moved to.
        QVERIFY(!m_harness->context->clients.dataStore->cachedApp(7, "de"));

        // Closed while the move runs, the sheet can say nothing: the window tells it.
        SaveFailureAlert failures(m_harness->context->storeWorker);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed: .*disk is full")));
        sheet->moveButton().click();
        // Hidden right after the click, before the answer is back, so that the failure finds no
        // visible sheet.
        sheet->hide();
        QTRY_VERIFY(sheet.isNull() || !sheet->isMoving());
        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(),
                 QString::fromUtf8("This change could not be saved:\nMove \u201CNotes\u201D to the Germany store"));
        QVERIFY(failures.alert()->informativeText().startsWith(QStringLiteral("The disk is full.\n")));
        delete failures.alert();
        // After a failure behind a hidden sheet, the sheet may or may not have been deleted. Both
        // cases lead to an open sheet with Germany chosen, from which the move is tried a last
        // time.
        if (sheet.isNull()) {
            chooseFromFirstRowMenu(*page, "Move to Storefront…");
            sheet = page->findChild<MoveStorefrontSheet*>();
            QVERIFY(sheet != nullptr && QTest::qWaitForWindowExposed(sheet, korvane::test::kUnhurriedWaitMs));
            auto* picker = sheet->findChild<QComboBox*>("storefrontPicker");
            picker->setCurrentIndex(picker->findData(QString("de")));
        } else {
            sheet->show();
        }
        // A new spy, as the sheet may now be another object than the one the first spy was
        // attached to.
        QSignalSpy movedAtLast(sheet.data(), &MoveStorefrontSheet::moved);

        // Once the store takes the entry, Move moves it, keeping what was set meanwhile elsewhere.
        full.reset();
        // Another window changes the same entry while the sheet still holds its older copy. The
        // move must start from the stored entry, so the free-app switch turned off here has to be
        // off afterwards.
        WatchedApp elsewhere = mainContext().fetch<WatchedApp>().front();
        elsewhere.targetPrice = 1.49;
        elsewhere.alertOnFree = false;
        mainContext().update(elsewhere);
        mainContext().save();
        sheet->moveButton().click();
        QTRY_VERIFY(sheet.isNull());
        QCOMPARE(movedAtLast.count(), 1);
        const WatchedApp stored = mainContext().fetch<WatchedApp>().front();
        QCOMPARE(stored.country, std::string("de"));
        QVERIFY(!stored.alertOnFree);
        QVERIFY(m_harness->context->clients.dataStore->cachedApp(7, "de"));
    }

    // A move that fails while Quit waits for it is said in the sheet and named by Quit, which asks
    // rather than quit.
    void aStorefrontMoveThatFailsWhileQuitWaitsIsNamedByQuit()
    {
        std::unique_ptr<Page> page;
        QPointer<MoveStorefrontSheet> sheet = moveSheetOfNotesToGermany(page);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(sheet != nullptr);
        StoreWorker& worker = m_harness->context->storeWorker;
        SaveFailureAlert failures(worker);
        bool quitRan = false;
        // Both callbacks set the same flag, so it turns true whichever way Quit goes ahead.
        QuitCommand quit(
            worker, *m_harness->signals_, failures, [&quitRan] { quitRan = true; }, [&quitRan] { quitRan = true; });
        // The disk stays full to the end of the test. There is no later attempt that would need it
        // free.
        test::FullDisk full(m_harness->store->file());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed: .*disk is full")));
        // The worker busy: the move's write waits behind that job, and Quit behind the move.
        test::Gate busy{test::Gate::workerCap};
        // Holds the worker until the gate opens. Without it the move's write could fail before
        // Quit was asked for, and the case of Quit waiting on it would not arise.
        worker.run([&busy](ModelContext&) { busy.wait(); });
        sheet->moveButton().click();
        // First the request has to reach the server and then the pool has to finish with the
        // answer. Only then is there a result on its way to the sheet.
        QTRY_COMPARE(m_web->requestsFor("/lookup").size(), std::size_t(1));
        m_harness->context->pool.waitForDone();
        // The looked-up price reaches the sheet, which hands its write to the worker.
        QCoreApplication::sendPostedEvents();
        // The order is now fixed: the held job, then the move's write, then Quit. Opening the gate
        // lets them run one after the other.
        quit.request();
        busy.open();

        // Waits for either outcome, so that a Quit that wrongly goes ahead is reported by the next
        // line at once and not as a time-out.
        QTRY_VERIFY(quitRan || (quit.prompt() != nullptr && quit.prompt()->windowTitle() == "Change Not Saved"));
        QVERIFY2(!quitRan, "Quit went ahead without naming the move");
        QCOMPARE(quit.prompt()->text(),
                 QString::fromUtf8("This change could not be saved:\nMove \u201CNotes\u201D to the "
                                   "Germany store (The disk is full)"));
        // The failure belongs to Quit's question here. A separate box would tell the user the same
        // thing twice.
        QVERIFY2(failures.alert() == nullptr, "the failure opened a second box");
        QCOMPARE(sheet->errorMessage(), QString("Notes couldn't be moved to the Germany store: The disk is full."));
        quit.prompt()->findChild<QPushButton*>("stay")->click();
        QVERIFY(!quitRan);
    }

    // The buttons stand apart in the desktop's order, and an error line takes its room below the
    // header, whose name and caption stay together.
    void theMoveSheetLaysOutItsButtonsAndHeaderAsDialogsDo()
    {
        std::unique_ptr<Page> page;
        QPointer<MoveStorefrontSheet> sheet = moveSheetOfNotesToGermany(page);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(sheet != nullptr);
        // The expected order is worked out from the button roles and the desktop in use, because
        // desktops differ on whether Move or Cancel comes first.
        const QStringList order = test::desktopButtonOrder(
            {{QString("Move"), QDialogButtonBox::AcceptRole}, {QString("Cancel"), QDialogButtonBox::RejectRole}});
        QCOMPARE(test::buttonsLeftToRight(*sheet), order);
        const auto buttonNamed = [&sheet](const QString& text) {
            for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
                if (button->text() == text) {
                    return button;
                }
            }
            // The cast gives this return the same type as the one in the loop, which a lambda
            // without a declared return type needs.
            return static_cast<QPushButton*>(nullptr);
        };
        const QString gap = test::buttonGapFault(*buttonNamed(order.front()), *buttonNamed(order.back()));
        QVERIFY2(gap.isEmpty(), qPrintable(gap));

        QLabel* name = nullptr;
        QLabel* caption = nullptr;
        for (QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->text() == "Notes") {
                name = label;
            } else if (label->text().startsWith("Currently tracked on")) {
                caption = label;
            }
        }
        QVERIFY(name != nullptr && caption != nullptr);
        const auto headerLines = [&] {
            // The vertical positions of name and caption, measured in the sheet. Taken before and
            // after the error appears, they show whether the new line pushed the two apart or
            // moved them down.
            return QPair<int, int>(name->mapTo(sheet, QPoint()).y(), caption->mapTo(sheet, QPoint()).y());
        };
        const auto before = headerLines();
        // Replaces the helper's answer with an empty one, which makes the move fail with a message
        // and leaves the sheet open.
        m_web->answer("/lookup", test::FakeReply::json(R"({"resultCount":0,"results":[]})"));
        sheet->moveButton().click();
        QTRY_VERIFY(!sheet->errorMessage().isEmpty());
        QTRY_VERIFY(!sheet->isMoving());
        // Lets the pending layout work run, so that the positions are read with the error line in
        // its place.
        QCoreApplication::processEvents();
        test::keepScreenshot(*sheet, "move-sheet-error");
        QCOMPARE(headerLines(), before);
        sheet->reject();
    }

    void aMoveOfAnEntryTakenOffMeanwhileSaysSoAndCloses()
    {
        std::unique_ptr<Page> page;
        QPointer<MoveStorefrontSheet> sheet = moveSheetOfNotesToGermany(page);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(sheet != nullptr);
        QSignalSpy moved(sheet.data(), &MoveStorefrontSheet::moved);

        // The entry disappears from the store while the sheet is still open on it, as if it had
        // been removed in another window.
        mainContext().remove(mainContext().fetch<WatchedApp>().front());
        mainContext().save();
        sheet->moveButton().click();
        QTRY_VERIFY2(sheet.isNull() || !sheet->isVisible(), "the sheet stayed open over an entry that is gone");
        // The box is searched for below the page's window and not below the sheet, since the sheet
        // is closing and would take its own children with it.
        auto* gone = page->window()->findChild<QMessageBox*>("moveEntryGone");
        QVERIFY(gone != nullptr);
        QCOMPARE(gone->text(), QString("Notes is no longer on your watchlist."));
        // Nothing was moved: a failure, with the warning icon.
        QCOMPARE(gone->icon(), QMessageBox::Warning);
        QCOMPARE(moved.count(), 0);
        // The move must not bring the entry back by writing its copy.
        QCOMPARE(mainContext().fetchCount<WatchedApp>(), std::int64_t{0});
    }

    void aMoveFromAStorefrontOutsideTheTableStartsWithNothingChosen()
    {
        // The code "zz" has no entry in the table of storefronts, so the picker has nothing it
        // could select for it.
        WatchedApp entry(storeApp(7, "Notes", 4.99), Platform::iphone, "zz");
        mainContext().insert(entry);
        mainContext().save();
        WatchlistPage page(*m_harness->context);
        page.show();
        QTRY_COMPARE(page.model().rowCount(), 1);
        std::unique_ptr<QMenu> menu(page.makeRowMenu(page.model().record(0).app, nullptr));
        test::actionNamed(*menu, "Move to Storefront…")->trigger();
        QPointer<MoveStorefrontSheet> sheet = page.findChild<MoveStorefrontSheet*>();
        QVERIFY(sheet != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.data(), korvane::test::kUnhurriedWaitMs));

        auto* picker = sheet->findChild<QComboBox*>("storefrontPicker");
        // An index of -1 is a combo box without a choice. The disabled Move follows from it, as
        // there is no storefront to move to.
        QCOMPARE(picker->currentIndex(), -1);
        QVERIFY(!sheet->moveButton().isEnabled());
        // The entry has no target price, so the sentence about clearing the target is absent here,
        // unlike in the explanation for the entry that has one.
        QCOMPARE(sheet->explanation(),
                 QString("The price will be re-read from the Argentina store, and future alerts will use that "
                         "store's pricing. Price history already recorded stays with Argentina — the two aren't "
                         "comparable."));
        // Return presses no disabled Move: no move starts.
        QTest::keyClick(sheet.data(), Qt::Key_Return);
        QVERIFY(!sheet->isMoving());
        QVERIFY(sheet->isVisible());

        picker->setCurrentIndex(picker->findData(QString("ar")));
        QVERIFY(sheet->moveButton().isEnabled());
        sheet->reject();
    }

    void aStorefrontIsChosenByTypingItsName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inOpenList");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a whole name") << "Germany" << false << "de";
        QTest::newRow("in lower case") << "japan" << false << "jp";
        QTest::newRow("past a name of the same start") << "Swi" << false << "ch";
        QTest::newRow("with a space, in the open list") << "united kingdom" << true << "gb";
    }

    void aStorefrontIsChosenByTypingItsName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, inOpenList);
        QFETCH(QString, chosen);
        // Qt's search by typing starts over after a pause between keys. On a slow machine a name
        // could be split that way, and its later letters would then choose another storefront.
        const test::UnhurriedTyping typing;
        watch(storeApp(7, "Notes", 4.99));
        std::unique_ptr<Page> page = shownWatchlistOfOne();
        chooseFromFirstRowMenu(*page, "Move to Storefront…");
        if (QTest::currentTestFailed()) {
            return;
        }
        QPointer<MoveStorefrontSheet> sheet = page->findChild<MoveStorefrontSheet*>();
        QVERIFY(sheet != nullptr && QTest::qWaitForWindowExposed(sheet.data(), korvane::test::kUnhurriedWaitMs));
        auto* picker = sheet->findChild<QComboBox*>("storefrontPicker");
        picker->setFocus();
        if (inOpenList) {
            // With the list open the keys belong to its view, and Return takes the marked line. A
            // space is part of the name there and must not choose or close anything.
            picker->showPopup();
            QTest::keyClicks(picker->view(), typed);
            QTest::keyClick(picker->view(), Qt::Key_Return);
        } else {
            QTest::keyClicks(picker, typed);
        }
        // Read from the item's data, because the move uses the storefront's code and not the
        // displayed name.
        QCOMPARE(picker->currentData().toString(), chosen);
        QVERIFY(sheet->moveButton().isEnabled());
        sheet->reject();
    }

    void theAppContextMenuTogglesMyAppsInItsStorefrontAndOffersTheStorePage()
    {
        WatchedKeys watched(m_harness->context->storeWorker);
        OwnedKeys owned(m_harness->context->storeWorker);
        // Both sets of keys must be loaded, since the menu takes the wording of its watchlist item
        // from one and of its My Apps item from the other.
        QTRY_VERIFY(watched.isLoaded() && owned.isLoaded());
        AppMenuActions actions = AppContextMenu::watchActions(watched, &m_harness->context->collections);
        // The watch actions alone know nothing of owned apps. This adds what the My Apps item
        // needs before the menu is built.
        AppContextMenu::followOwned(actions, owned);
        ITunesApp app = storeApp(42, "Sketches", 4.99);
        app.trackViewUrl = "https://apps.example.com/app/sketches/id42";
        m_harness->state->setCountry("gb");
        m_harness->state->setPlatform(Platform::ipad);

        QMenu menu;
        AppContextMenu::addItems(menu, app, *m_harness->state, actions,
                                 {m_harness->state->country(), m_harness->state->platform()});
        // The first three entries are left out of the comparison. What follows is the fixed order
        // of the list commands, a separator and the store link.
        QCOMPARE(test::actionTexts(menu).mid(3), (QStringList{"Add to Watchlist", "Add to Compare", "Add to My Apps",
                                                              "Add to Collection", "", "View in App Store"}));
        QVERIFY(!test::actionNamed(menu, "Add to My Apps")->icon().isNull());
        QVERIFY(test::actionNamed(menu, "Add to Collection")->isEnabled());
        test::actionNamed(menu, "Add to My Apps")->trigger();
        QTRY_COMPARE(owned.contains(42, "gb"), std::optional<bool>(true));
        const OwnedApp record = mainContext().fetch<OwnedApp>().front();
        // The record takes its platform from the state at the time of the choice, iPad here, and
        // not from the app, which says nothing about it.
        QCOMPARE(record.platform(), Platform::ipad);
        QVERIFY(record.isManual());

        // Another storefront is another entry; the menu reads the state anew each time.
        m_harness->state->setCountry("us");
        QMenu elsewhere;
        AppContextMenu::addItems(elsewhere, app, *m_harness->state, actions,
                                 {m_harness->state->country(), m_harness->state->platform()});
        QVERIFY(test::actionNamed(elsewhere, "Add to My Apps") != nullptr);
        // Back to the storefront that has the record. A menu built for "us" would offer to add and
        // not to remove.
        m_harness->state->setCountry("gb");
        QMenu again;
        AppContextMenu::addItems(again, app, *m_harness->state, actions,
                                 {m_harness->state->country(), m_harness->state->platform()});
        test::actionNamed(again, "Remove from My Apps")->trigger();
        QTRY_COMPARE(owned.contains(42, "gb"), std::optional<bool>(false));
        // The keys saying "not owned" is not enough: the record itself must be gone from the
        // store.
        QCOMPARE(mainContext().fetchCount<OwnedApp>(), std::int64_t(0));

        // A store link that is no whole https address gives no entry.
        app.trackViewUrl = "http://apps.example.com/app/sketches/id42";
        QMenu unlinked;
        AppContextMenu::addItems(unlinked, app, *m_harness->state, actions,
                                 {m_harness->state->country(), m_harness->state->platform()});
        QVERIFY(test::actionNamed(unlinked, "View in App Store") == nullptr);
    }

    // A store link is offered to open only when it is https; it can be copied either way.
    void onlyHttpsStoreLinksAreOffered()
    {
        ITunesApp secure = storeApp(7, "Notes", 4.99);
        secure.trackViewUrl = "https://apps.example.com/us/app/id7";
        ITunesApp plain = storeApp(8, "Paint", 1.99);
        plain.trackViewUrl = "http://apps.example.com/us/app/id8";
        watch(secure);
        watch(plain);
        WatchlistPage page(*m_harness->context);
        QTRY_COMPARE(page.model().rowCount(), 2);
        // Which of the two apps comes first does not matter, because the expectation is taken from
        // each row's own track id: 7 has the https link, 8 the http one.
        for (int row = 0; row < 2; ++row) {
            const WatchedApp& app = page.model().record(row).app;
            std::unique_ptr<QMenu> menu(page.makeRowMenu(app, nullptr));
            // Compares two truth values, so it fails both when the https link is missing from the
            // menu and when the http link is offered.
            QCOMPARE(test::actionNamed(*menu, "View in App Store") != nullptr, app.trackId == 7);
            QVERIFY(test::actionNamed(*menu, "Copy App Store Link")->isEnabled());
        }
    }
};

// Supplies main() for this test class. The class uses Q_OBJECT inside a .cpp file, so the moc
// output has to be included after its definition as well, or the slots would have no meta-object
// code to be called through.
KORVANE_QTEST_MAIN(WatchlistScreensTest)
#include "WatchlistScreensTest.moc"
