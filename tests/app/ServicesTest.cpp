/*
 * Checks how the container of the app's services starts, runs and ends its background work, and
 * how the tray-only mode changes windows. Each test opens a fresh store in its own folders and
 * builds the container with a fake timer, so that hours pass by a call and not by waiting. Some
 * tests plug in counting work to see what is started and when; others leave the real work in place
 * against a fake store and a fake notification service. The tests of endings let the container go
 * out of scope and then read counters that outlive it. Objects that the container refers to are
 * declared before it, so that they are destroyed after it.
 */
#include "app/Services.h"

#include "app/AppDefaults.h"
#include "app/BlockingCall.h"
#include "app/PriceSeedService.h"
#include "app/SharedClients.h"
#include "app/SystemTray.h"
#include "app/TrayOnlyMode.h"
#include "app/UpdaterService.h"
#include "app/WatchlistMonitor.h"
#include "models/AlertRecord.h"
#include "models/Storefront.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/FakeLoopTimer.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeStore.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/TempXdg.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <stdexcept>

using namespace korvane;
using namespace std::chrono_literals;
using korvane::test::FakeLoopTimer;
using korvane::test::FakeNotificationServer;

namespace {

/// The desktop's notification service and the store's hosts, faked for one test.
struct FakeDesktopAndStore
{
    // The order of the members matters: the two environment entries read the address of web when
    // they are built, so web has to come first, and being destroyed in reverse they go before it.
    // The whole set has to exist before the services that read those addresses.
    FakeNotificationServer notifications;
    test::FakeStore web;
    test::ScopedEnv search{"KORVANE_SEARCH_URL", web.baseUrl()};
    test::ScopedEnv pages{"KORVANE_WEB_URL", web.baseUrl()};
};

// The vectors keep the storefront of each call in order, so a test can check both how often the
// work ran and for which country.
struct Counts
{
    int seedImports = 0;
    std::vector<std::string> seedRefreshes;
    int monitorRuns = 0;
    std::vector<std::string> chartRecordings;
};

// The work keeps a reference to counts, so the Counts object must outlive the services. None of
// these tasks waits for anything, and a QCoro task starts running when called, so the counts have
// risen by the time a call returns.
StartupWork countingWork(Counts& counts)
{
    StartupWork work;
    work.importBundledSeed = [&counts]() -> QCoro::Task<> {
        ++counts.seedImports;
        co_return;
    };
    // The country is taken by value, so the coroutine has its own copy in its frame and does not
    // depend on the caller's string.
    work.refreshPublishedSeed = [&counts](std::string country) -> QCoro::Task<> {
        counts.seedRefreshes.push_back(country);
        co_return;
    };
    work.runWatchlistMonitor = [&counts]() -> QCoro::Task<> {
        ++counts.monitorRuns;
        co_return;
    };
    work.recordCharts = [&counts](std::string country) -> QCoro::Task<> {
        counts.chartRecordings.push_back(country);
        co_return;
    };
    return work;
}

// The chart loop's waits: the update check's loop waits on the same timer at its own interval, once its
// first check (to an address nothing answers) has ended, which may come at any point of a test.
std::vector<std::chrono::seconds> chartWaits(const FakeLoopTimer& clock)
{
    std::vector<std::chrono::seconds> waits;
    // Tells the two loops apart by interval alone. This holds as long as the update check's
    // interval differs from the four hours of the chart loop; with equal intervals the chart's
    // waits would be dropped too.
    std::copy_if(clock.requested.begin(), clock.requested.end(), std::back_inserter(waits),
                 [](std::chrono::seconds wait) { return wait != UpdaterService::kLookInterval; });
    return waits;
}

} // namespace

class ServicesTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    // Optional so that the store can be opened after the test's folders are set up and closed
    // before they are taken down; a plain member would live across all the tests.
    std::optional<Store> m_store;

    const Store& store() { return *m_store; }

private slots:

    void initTestCase()
    {
        // The offscreen platform shows no tray; the tray-only mode needs one.
        SystemTray::setProbe([] { return true; });
    }

    void init()
    {
        // The folders come first because storeFile() has to give a path inside them. The tray-only
        // mode is shared by the whole process, so it is switched off here in case the test before
        // left it on.
        m_folders.begin();
        TrayOnlyMode::apply(false);
        m_store.emplace(Store::open(AppPaths::storeFile()));
    }

    void cleanup()
    {
        // The store has to be closed before the folders end, as end() reports what is still open
        // and its report fails the test.
        m_store.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void startingTwiceStartsOneSetOfTasks()
    {
        FakeNotificationServer server;
        QVERIFY(server.registered());
        AppDefaults defaults;
        Counts counts;
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        // Replaces the real work, so it has to come before start(), which calls the work at once.
        services.setStartupWork(countingWork(counts));
        QVERIFY(!services.isStarted());

        // A second start that was not ignored would show below as counts of 2 and as a second
        // question to the notification server.
        services.start();
        services.start();
        QVERIFY(services.isStarted());
        // The authorization arrives later over the bus, so it is waited for. Once it is there, the
        // server has been asked, and the number of its calls can be compared directly.
        QTRY_COMPARE(services.notifier().authorizationStatus(), NotificationAuthorization::authorized);
        QCOMPARE(server.serverInformationCalls(), 1);
        QCOMPARE(counts.seedImports, 1);
        QCOMPARE(counts.seedRefreshes, std::vector<std::string>{Storefront::defaultCode()});
        QCOMPARE(counts.monitorRuns, 1);
        QCOMPARE(counts.chartRecordings, std::vector<std::string>{Storefront::defaultCode()});
    }

    void theAttachedServicesWorkOverTheStoreAndTheStoreHosts()
    {
        FakeDesktopAndStore fakes;
        QVERIFY(fakes.notifications.registered());
        auto& web = fakes.web;
        // The store answers 2.99 for an app stored below at 4.99. That one difference is the drop
        // that must become one event, one stored alert and one notification.
        web.answer("/lookup", test::FakeReply::json(R"({"resultCount":1,"results":[{"trackId":77,)"
                                                    R"("trackName":"Sketches","price":2.99,"formattedPrice":"$2.99",)"
                                                    R"("currency":"USD"}]})"));
        const Store& store = this->store();
        ITunesApp watched = test::appRecord(77, "Sketches", 4.99);
        watched.formattedPrice = "$4.99";
        watched.currency = "USD";
        WatchedApp row(watched, Platform::iphone, "us", Date::now());
        store.mainContext().insert(row);
        store.mainContext().save();

        AppDefaults defaults;
        // Fixes the storefront, so that the chart request looked for at the end has
        // /us/iphone/charts/ in its path whatever the default is.
        defaults.set("storefrontCountry", "us");
        Services services(defaults, store, QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        // Both spies exist before start(), as recording can begin right away and its first signal
        // would otherwise be lost.
        QSignalSpy recording(&services, &Services::chartHistoryRecordingChanged);
        QSignalSpy lastRun(&services, &Services::chartHistoryLastRunChanged);
        services.start();

        // The chart recorder's state changes reach the main thread as signals, in order.
        QTRY_COMPARE(lastRun.count(), 1);
        // Compared without waiting: recording has gone to true and back to false by the time the
        // last run is announced, so a changed order of these signals would fail here.
        QCOMPARE(recording.count(), 2);
        QCOMPARE(recording.at(0).at(0).toBool(), true);
        QCOMPARE(recording.at(1).at(0).toBool(), false);
        QVERIFY(services.clients().chartHistory.lastRun().has_value());
        QVERIFY(!services.clients().chartHistory.isRecording());

        // The monitor looks the watched app up, stores the drop and posts it.
        QTRY_COMPARE(services.monitor().recentEvents().size(), std::size_t(1));
        // Compared without waiting, so the alert must be stored by the time its event is listed.
        // The notification crosses the bus and is waited for.
        QCOMPARE(store.mainContext().fetchCount<AlertRecord>(), std::int64_t(1));
        QTRY_COMPARE(fakes.notifications.requests().size(), std::size_t(1));
        // The bundled seed is imported, and the charts of the storefront are read for the history.
        QTRY_VERIFY(services.priceSeed().lastImport().has_value());
        const auto readsCharts = [&web] {
            const auto requests = web.requests();
            return std::any_of(requests.begin(), requests.end(), [](const auto& request) {
                return request.path.find("/us/iphone/charts/") != std::string::npos;
            });
        };
        QTRY_VERIFY(readsCharts());
    }

    void everyLoopEndsBeforeItsContainerGoes()
    {
        FakeDesktopAndStore fakes;
        QVERIFY(fakes.notifications.registered());
        const Store& store = this->store();
        AppDefaults defaults;
        auto timer = std::make_unique<FakeLoopTimer>();
        // A shared counter, copied before the timer moves into the container, so that it can still
        // be read after the container has destroyed the timer.
        const auto pending = timer->pending;
        {
            Services services(defaults, store, QDBusConnection::sessionBus(), std::move(timer));
            services.start();
            // The watchlist monitor, the chart recorder and the update checks (of the test's unreachable
            // feed) all wait for their next turn.
            QTRY_COMPARE(*pending, 3);
        }
        // Leaving the scope destroyed the container. A wait still counted here would mean a loop
        // that could wake up and use services that no longer exist.
        QCOMPARE(*pending, 0);
    }

    void aLoopWaitingForWorkOnThePoolEndsBeforeItsContainerGoes()
    {
        FakeDesktopAndStore fakes;
        QVERIFY(fakes.notifications.registered());
        auto& web = fakes.web;
        auto slowLookup = test::FakeReply::json(R"({"resultCount":0,"results":[]})");
        // Three seconds keep the lookup under way while the scope ends. A quick answer would let
        // the monitor reach its wait first, and the test would no longer cover a loop held by work
        // on the pool.
        slowLookup.delay = std::chrono::milliseconds(3000);
        web.answer("/lookup", slowLookup);
        const Store& store = this->store();
        WatchedApp watched(test::appRecord(77, "Sketches", 4.99), Platform::iphone, "us", Date::now());
        store.mainContext().insert(watched);
        store.mainContext().save();
        AppDefaults defaults;
        auto timer = std::make_unique<FakeLoopTimer>();
        // Two counters are kept: pending shows that no wait is left, and begun that each loop did
        // reach its wait, the monitor's included, even though the container was already going.
        const auto begun = timer->begun;
        const auto pending = timer->pending;
        {
            Services services(defaults, store, QDBusConnection::sessionBus(), std::move(timer));
            services.start();
            // The monitor's lookup is on the pool when the container goes; the cancelled lookup comes
            // back, and the monitor's loop goes on to its wait, which ends at once.
            const auto looksUp = [&web] {
                const auto requests = web.requests();
                return std::any_of(requests.begin(), requests.end(),
                                   [](const auto& request) { return request.path == "/lookup"; });
            };
            QTRY_VERIFY(looksUp());
            // The request has arrived and the monitor is still busy, so the scope ends in the
            // middle of the lookup and not after it.
            QVERIFY(services.monitor().isRefreshing());
        }
        QCOMPARE(*pending, 0);
        // The chart recorder's, the update checks' and the monitor's, which ended at once.
        QCOMPARE(*begun, 3);
    }

    // Pages hand their blocking reads to the shared pool and do not wait for them when they go; the
    // container does, as the read uses its clients.
    void aReadAPageLeftOnTheSharedPoolEndsBeforeItsContainerGoes()
    {
        FakeDesktopAndStore fakes;
        QVERIFY(fakes.notifications.registered());
        auto& web = fakes.web;
        auto slowLookup = test::FakeReply::json(R"({"resultCount":0,"results":[]})");
        slowLookup.delay = std::chrono::milliseconds(1500);
        web.answer("/lookup", slowLookup);
        AppDefaults defaults;
        // Shared with the task on the pool, so the flag stays valid whichever ends first, and
        // atomic because the task writes it on another thread than the one that reads it.
        const auto ended = std::make_shared<std::atomic<bool>>(false);
        {
            // The container is not started here, so no loop of its own sends the lookup that is
            // waited for below.
            Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
            ITunesClient& itunes = services.clients().itunes;
            // The task holds a plain reference to a client inside the container. It stays valid
            // just because the container waits for the pool before it destroys its clients.
            QThreadPool::globalInstance()->start([&itunes, ended] {
                attempt([&itunes] { return itunes.lookup({77}, "us"); });
                *ended = true;
            });
            const auto looksUp = [&web] {
                const auto requests = web.requests();
                return std::any_of(requests.begin(), requests.end(),
                                   [](const auto& request) { return request.path == "/lookup"; });
            };
            QTRY_VERIFY(looksUp());
        }
        // Read at once and without retrying: the answer takes 1.5 seconds, so the flag can be set
        // here just if the container's destruction waited for the read.
        QVERIFY(*ended);
    }

    void chartsAreRecordedAtOnceAndEveryFourHours()
    {
        AppDefaults defaults;
        // Stored in capitals on purpose: the work must receive "gb", the form in lower case.
        defaults.set("storefrontCountry", "GB");
        auto timer = std::make_unique<FakeLoopTimer>();
        // The reference stays usable after the move, as the timer object itself does not move, but
        // just for as long as services owns it.
        auto& clock = *timer;
        Counts counts;
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::move(timer));
        services.setStartupWork(countingWork(counts));
        services.start();
        QCOMPARE(counts.chartRecordings, std::vector<std::string>{"gb"});
        QCOMPARE(chartWaits(clock), std::vector<std::chrono::seconds>{14'400s});

        // One second short of four hours, as 4 × 3600 = 14400. Events are processed afterwards so
        // that a recording that came too early would have its chance to show.
        clock.advance(14'399s);
        QCoreApplication::processEvents();
        QCOMPARE(counts.chartRecordings.size(), std::size_t(1));
        // The storefront is read again on every pass.
        defaults.set("storefrontCountry", "de");
        clock.advance(1s);
        QTRY_COMPARE(counts.chartRecordings, (std::vector<std::string>{"gb", "de"}));
        // A second wait proves that the loop goes on after its second recording. The published
        // prices stay at one refresh, for "gb", as they belong to the start and not to this loop.
        QCOMPARE(chartWaits(clock).size(), std::size_t(2));
        QCOMPARE(counts.seedRefreshes, std::vector<std::string>{"gb"});
    }

    // Work that throws, whatever it is, ends its own pass: the start-up goes on to the published prices
    // and the chart loop to its next recording.
    void aPassThatThrowsEndsOnlyItself()
    {
        AppDefaults defaults;
        auto timer = std::make_unique<FakeLoopTimer>();
        auto& clock = *timer;
        Counts counts;
        StartupWork work = countingWork(counts);
        // The co_return after the throw is not reached but makes the lambda a coroutine. Without
        // it the exception would leave the call itself and not arrive through the returned task,
        // which is the case meant here.
        work.importBundledSeed = []() -> QCoro::Task<> {
            throw std::runtime_error("the bundled seed broke");
            co_return;
        };
        work.recordCharts = [&counts](std::string country) -> QCoro::Task<> {
            counts.chartRecordings.push_back(country);
            // The call is recorded before the throw, so the failed pass counts as the first and
            // the pass four hours later as the second.
            if (counts.chartRecordings.size() == 1) {
                throw std::runtime_error("the first recording broke");
            }
            co_return;
        };
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::move(timer));
        services.setStartupWork(std::move(work));
        // Announced before start() because the warnings come during it. QTest also fails the test
        // if an expected message does not appear, so these lines check that both failures are
        // logged.
        QTest::ignoreMessage(QtWarningMsg, "Korvane: the bundled price data's import failed: the bundled seed broke");
        QTest::ignoreMessage(QtWarningMsg, "Korvane: a chart recording failed: the first recording broke");
        services.start();
        QCOMPARE(counts.seedRefreshes, std::vector<std::string>{Storefront::defaultCode()});
        // The wait of four hours begins after the failed recording just as after a good one; there
        // is no earlier retry.
        QCOMPARE(chartWaits(clock), std::vector<std::chrono::seconds>{14'400s});
        clock.advance(14'400s);
        QTRY_COMPARE(counts.chartRecordings.size(), std::size_t(2));
    }

    void aStoredStorefrontThatIsNoCodeIsNotUsed()
    {
        AppDefaults defaults;
        // The storefront becomes part of request paths such as /us/iphone/charts/, where the
        // slashes and dots of this value would name a different path. The default code is used in
        // its place.
        defaults.set("storefrontCountry", "us/../x");
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        QCOMPARE(services.storefront(), Storefront::defaultCode());
    }

    void workThatIsNotPluggedInIsLeftOut()
    {
        AppDefaults defaults;
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        // An empty set of work differs from not calling setStartupWork at all, which leaves the
        // real work in place. start() has to pass over each empty entry.
        services.setStartupWork({});
        services.start();
        QVERIFY(services.isStarted());
        // This test runs no fake notification server, so nothing grants the authorization.
        QTRY_VERIFY(services.notifier().authorizationStatus() == NotificationAuthorization::notDetermined);
    }

    void theTrayOnlyModeFollowsItsSettingOnceStarted()
    {
        AppDefaults defaults;
        // Written before the container exists: the setting must be picked up by start(), not by
        // the constructor, as the check before start() shows.
        defaults.setBoolean("hideDockIcon", true);
        QWidget window;
        window.show();
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        services.setStartupWork({});
        QVERIFY(!TrayOnlyMode::isHidden());
        services.start();
        QVERIFY(TrayOnlyMode::isHidden());
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        // Qt hides a widget when its window flags change, so the mode has to show the window
        // again; without that the user's open window would vanish.
        QVERIFY(window.isVisible());

        defaults.setBoolean("hideDockIcon", false);
        QVERIFY(!TrayOnlyMode::isHidden());
        QVERIFY(!window.windowFlags().testFlag(Qt::Tool));
        // A write to another setting must not switch the mode back on.
        defaults.set("resultsLayout", "list");
        QVERIFY(!TrayOnlyMode::isHidden());
    }

    void aWindowOpenedAfterTheModeWasSetFollowsIt()
    {
        TrayOnlyMode::apply(true);
        QWidget window;
        window.show();
        // Out of the taskbar from its first showing on, with no setting written since.
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        // The widget's flags and those of its native window are separate. Both are checked because
        // the desktop goes by the native one.
        QVERIFY(window.windowHandle()->flags().testFlag(Qt::Tool));
        QVERIFY(window.isVisible());
        TrayOnlyMode::apply(false);
        QVERIFY(!window.windowFlags().testFlag(Qt::Tool));
        // Back in the taskbar, closing it may end the application again.
        QVERIFY(window.testAttribute(Qt::WA_QuitOnClose));
    }

    void aWindowThatIsNoTaskbarEntryOrWithoutATrayKeepsItsFlags()
    {
        QWidget owner;
        // A window with an owner: it takes the Tool type while the mode is on and has to return to
        // a plain window afterwards.
        QWidget sheet(&owner, Qt::Window);
        QWidget window;
        // Set by the window itself before the mode comes on. Switching the mode off has to give
        // back this value and not simply turn the attribute on.
        window.setAttribute(Qt::WA_QuitOnClose, false);
        for (QWidget* shown : {&owner, &sheet, &window}) {
            shown->show();
        }
        TrayOnlyMode::apply(true);
        QVERIFY(sheet.windowFlags().testFlag(Qt::Tool));
        TrayOnlyMode::apply(false);
        // Compares the whole type because Tool includes the bit of Window; testing for that flag
        // would also pass on a window that was still a tool window.
        QCOMPARE(sheet.windowType(), Qt::Window);
        QVERIFY(sheet.isVisible());
        QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));

        // The probe is shared by the process, so it is put back right after the one call that
        // needs it, ahead of the checks, as a failed check would leave the function and keep the
        // later tests without a tray.
        SystemTray::setProbe([] { return false; });
        TrayOnlyMode::apply(true);
        SystemTray::setProbe([] { return true; });
        QVERIFY(!TrayOnlyMode::isHidden());
        QCOMPARE(window.windowType(), Qt::Window);
    }
};

KORVANE_QTEST_MAIN(ServicesTest)
#include "ServicesTest.moc"
