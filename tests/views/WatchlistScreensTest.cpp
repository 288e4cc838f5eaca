// The watchlist, alerts and tray screens over a temporary store, with prices from the fake store.
#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/StoreWorker.h"
#include "app/TrayMenu.h"
#include "app/WatchlistActions.h"
#include "app/WatchlistMonitor.h"
#include "components/AppContextMenu.h"
#include "components/ContentUnavailableView.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/TempXdg.h"
#include "views/alerts/AlertListModel.h"
#include "views/alerts/AlertsPage.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <memory>

using namespace korvane;

namespace {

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

class WatchlistScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<test::ScopedEnv> m_search;
    std::unique_ptr<test::ScopedEnv> m_pages;
    std::unique_ptr<AppDefaults> m_defaults;
    std::optional<Store> m_store;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppSignals> m_signals;
    std::optional<PageContext> m_context;

    ModelContext& mainContext() { return m_store->mainContext(); }

    void watch(const ITunesApp& app, double currentPrice = -1)
    {
        WatchedApp row(app, Platform::iphone, "us");
        if (currentPrice >= 0) {
            row.currentPrice = currentPrice;
        }
        mainContext().insert(row);
        mainContext().save();
    }

private slots:

    void init()
    {
        m_web = std::make_unique<test::FakeStore>();
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_web->baseUrl());
        m_pages = std::make_unique<test::ScopedEnv>("KORVANE_WEB_URL", m_web->baseUrl());
        m_defaults = std::make_unique<AppDefaults>();
        static int opened = 0;
        m_store.emplace(Store::open(AppPaths::dataDir() / ("screens-" + std::to_string(++opened) + ".store")));
        m_state = std::make_unique<AppState>(*m_defaults);
        m_services = std::make_unique<Services>(*m_defaults, *m_store);
        m_signals = std::make_unique<AppSignals>();
        m_context.emplace(PageContext::make(*m_state, *m_services, *m_signals));
    }

    void cleanup()
    {
        m_context.reset();
        m_signals.reset();
        m_services.reset();
        m_state.reset();
        m_store.reset();
        m_defaults.reset();
        m_pages.reset();
        m_search.reset();
        m_web.reset();
    }

    void anAppWatchedFromTheContextMenuAppearsOnTheWatchlist()
    {
        WatchlistPage page(*m_context);
        QAbstractItemModelTester tester(&page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.show();
        QTRY_VERIFY(page.isShowingEmptyState());
        QCOMPARE(page.subtitle(), QString("0 apps"));
        QVERIFY(!page.checkButton().isEnabled());

        WatchedKeys keys(m_context->storeWorker);
        QTRY_VERIFY(keys.isLoaded());
        AppMenuActions actions;
        actions.isWatched = [&keys](const ITunesApp& app, const std::string& country) {
            return keys.contains(app.trackId, country);
        };
        actions.toggleWatch = [&keys](const ITunesApp& app, Platform platform, const std::string& country) {
            keys.toggle(app, platform, country);
        };
        const ITunesApp app = storeApp(42, "Sketches", 4.99);
        m_state->setCountry("gb");
        QMenu menu;
        AppContextMenu::addItems(menu, app, *m_state, actions);
        QVERIFY(test::actionNamed(menu, "Add to Watchlist") != nullptr);
        test::actionNamed(menu, "Add to Watchlist")->trigger();

        QTRY_COMPARE(shownIds(page.model()), QStringList{"all:Sketches"});
        QVERIFY(!page.isShowingEmptyState());
        QCOMPARE(page.subtitle(), QString("1 app"));
        QVERIFY(page.checkButton().isEnabled());
        const WatchedApp& shown = page.model().record(0).app;
        QCOMPARE(shown.country, std::string("gb"));
        QCOMPARE(shown.priceWhenAdded, 4.99);

        // The menu built again reads the new state and takes the app off in that storefront only.
        QTRY_VERIFY(keys.contains(42, "gb"));
        QVERIFY(!keys.contains(42, "us"));
        QMenu again;
        AppContextMenu::addItems(again, app, *m_state, actions);
        test::actionNamed(again, "Remove from Watchlist")->trigger();
        QTRY_VERIFY(page.isShowingEmptyState());
    }

    void aPriceDropFromTheMonitorShowsOnTheWatchlistTheAlertsAndTheTray()
    {
        // Nine apps fall, one rises; the store answers with today's prices.
        QString results;
        for (int i = 1; i <= 10; ++i) {
            const double added = 10;
            const double now = i == 10 ? 12 : 10 - i * 0.5;
            watch(storeApp(i, "App " + std::to_string(i), added));
            results +=
                (results.isEmpty() ? QString() : QStringLiteral(",")) +
                QStringLiteral(R"({"trackId":%1,"trackName":"App %1","price":%2,"currency":"USD"})").arg(i).arg(now);
        }
        m_web->answer(
            "/lookup",
            test::FakeReply::json(QStringLiteral(R"({"resultCount":10,"results":[%1]})").arg(results).toStdString()));

        WatchlistPage watchlist(*m_context);
        AlertsPage alerts(*m_context);
        QAbstractItemModelTester watchTester(&watchlist.model(),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester alertTester(&alerts.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QMenu trayMenu;
        int opened = 0;
        TrayMenu tray(trayMenu, m_context->storeWorker, m_context->monitor, m_context->notifier,
                      {[&opened] { ++opened; }, [] {},
                       [] {
                       }});
        QTRY_VERIFY(tray.isLoaded());
        QCOMPARE(test::actionTexts(trayMenu).first(), QString("No price drops"));
        QTRY_COMPARE(watchlist.model().rowCount(), 10);
        QCOMPARE(alerts.shownContent(), &alerts.noAlertsView());

        m_context->monitor.refresh();
        QTRY_VERIFY(m_context->monitor.lastRefresh().has_value());

        QTRY_COMPARE(watchlist.model().rowCount(), 9 + 2 + 10);
        QCOMPARE(shownIds(watchlist.model()).first(), QString("Price Drops"));
        QVERIFY(watchlist.subtitle().startsWith("10 apps · 9 dropped · checked "));

        QTRY_COMPARE(alerts.shownContent(), static_cast<QWidget*>(&alerts.list()));
        QTRY_VERIFY(alerts.subtitle().startsWith("9 alerts · 9 new"));
        QCOMPARE(alerts.model().record(0).title, QString("Today"));
        QVERIFY(alerts.markAllReadButton().isEnabled());

        // The tray: a "Price Drops" section with the eight largest falls, largest first.
        // The menu is rebuilt after the check's last change has been told.
        QTRY_VERIFY(test::actionTexts(trayMenu).size() > 11 &&
                    test::actionTexts(trayMenu).at(10) == "Check Prices Now");
        const QStringList texts = test::actionTexts(trayMenu);
        QCOMPARE(texts.at(0), QString("Price Drops"));
        QCOMPARE(texts.at(1), QString("App 9 — $10.00 → 5.50"));
        QCOMPARE(texts.at(8), QString("App 2 — $10.00 → 9.00"));
        QCOMPARE(texts.at(9), QString());
        QCOMPARE(texts.at(10), QString("Check Prices Now"));
        QVERIFY(texts.at(11).startsWith("Last checked "));
        trayMenu.actions().at(1)->trigger();
        QCOMPARE(m_context->notifier.pendingTrackId(), std::optional<std::int64_t>(9));
        QCOMPARE(opened, 1);

        // The kind filter counts every record; a kind without records shows its own empty state.
        alerts.setKindFilter(PriceAlertEvent::Kind::newVersion);
        QCOMPARE(alerts.shownContent(), &alerts.noMatchesView());
        QVERIFY(alerts.subtitle().startsWith("9 alerts"));
        const QStringList filters = test::actionTexts(*alerts.filterButton().menu());
        QCOMPARE(filters.at(2), QString("Price drop (9)"));
        QCOMPARE(filters.at(5), QString("New version (0)"));
        alerts.setKindFilter(std::nullopt);

        // Read and unread, one by one and all at once, and deleting.
        const AlertRecord first = alerts.model().record(1).record;
        std::unique_ptr<QMenu> rowMenu(alerts.makeRowMenu(first, nullptr));
        QCOMPARE(test::actionTexts(*rowMenu), (QStringList{"Mark as Read", "Delete"}));
        rowMenu->actions().at(0)->trigger();
        QTRY_VERIFY(alerts.subtitle().startsWith("9 alerts · 8 new"));
        alerts.markAllRead();
        QTRY_VERIFY(!alerts.subtitle().contains("new"));
        QVERIFY(!alerts.markAllReadButton().isEnabled());
        alerts.deleteRecord(alerts.model().record(1).record);
        QTRY_VERIFY(alerts.subtitle().startsWith("8 alerts"));
        alerts.clearHistory();
        QTRY_COMPARE(alerts.shownContent(), &alerts.noAlertsView());
        QCOMPARE(mainContext().fetchCount<WatchedApp>(), std::int64_t(10));
    }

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
        AlertsPage alerts(*m_context);
        alerts.show();
        QTRY_VERIFY(alerts.subtitle().contains("3 new"));
        alerts.setKindFilter(PriceAlertEvent::Kind::newVersion);
        alerts.hide();
        QTRY_COMPARE(mainContext().fetchCount<AlertRecord>(Predicate::equal("isRead", false)), std::int64_t(0));
    }

    void theAlertSettingsAreSavedAsTheyChange()
    {
        watch(storeApp(7, "Notes", 4.99));
        WatchlistPage page(*m_context);
        QTRY_COMPARE(page.model().rowCount(), 1);
        std::unique_ptr<QMenu> menu(page.makeRowMenu(page.model().record(0).app, nullptr));
        QCOMPARE(test::actionTexts(*menu), (QStringList{"Configure Alerts…", "", "Add to Collection", "Add to Compare",
                                                        "", "Copy App Store Link", "", "Remove from Watchlist"}));
        QVERIFY(!test::actionNamed(*menu, "Copy App Store Link")->isEnabled());
        test::actionNamed(*menu, "Configure Alerts…")->trigger();
        auto* sheet = page.findChild<AlertSettingsSheet*>();
        QVERIFY(sheet != nullptr);
        QVERIFY(!sheet->findChild<QCheckBox*>("useTarget")->isChecked());
        const auto boxes = sheet->findChildren<QCheckBox*>();
        boxes.at(2)->setChecked(true); // Notify on new version
        QTRY_VERIFY(mainContext().fetch<WatchedApp>().front().alertOnNewVersion);
        sheet->findChild<QCheckBox*>("useTarget")->setChecked(true);
        sheet->findChild<QLineEdit*>("targetPrice")->setText("3,49");
        sheet->accept();
        QTRY_COMPARE(mainContext().fetch<WatchedApp>().front().targetPrice, std::optional<double>(3.49));
        QTRY_VERIFY(page.model().record(0).app.alertSummary().find("below") != std::string::npos);

        // The sheet opens again from what is stored; a text that is no number clears the target.
        AlertSettingsSheet reopened(page.model().record(0).app, [this](const WatchedApp& app) {
            mainContext().update(app);
            mainContext().save();
        });
        QCOMPARE(reopened.findChild<QLineEdit*>("targetPrice")->text(), QString("3.49"));
        reopened.findChild<QLineEdit*>("targetPrice")->setText("$3");
        reopened.accept();
        QCOMPARE(mainContext().fetch<WatchedApp>().front().targetPrice, std::optional<double>());
        QVERIFY(mainContext().fetch<WatchedApp>().front().alertOnNewVersion);

        std::unique_ptr<QMenu> again(page.makeRowMenu(page.model().record(0).app, nullptr));
        test::actionNamed(*again, "Remove from Watchlist")->trigger();
        QTRY_COMPARE(mainContext().fetchCount<WatchedApp>(), std::int64_t(0));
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
        WatchlistPage page(*m_context);
        QTRY_COMPARE(page.model().rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            const WatchedApp& app = page.model().record(row).app;
            std::unique_ptr<QMenu> menu(page.makeRowMenu(app, nullptr));
            QCOMPARE(test::actionNamed(*menu, "View in App Store") != nullptr, app.trackId == 7);
            QVERIFY(test::actionNamed(*menu, "Copy App Store Link")->isEnabled());
        }
    }
};

KORVANE_QTEST_MAIN(WatchlistScreensTest)
#include "WatchlistScreensTest.moc"
