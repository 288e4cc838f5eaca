#include "app/Services.h"

#include "app/AppDefaults.h"
#include "app/PriceSeedService.h"
#include "app/SharedClients.h"
#include "app/TrayOnlyMode.h"
#include "app/WatchlistMonitor.h"
#include "models/AlertRecord.h"
#include "models/Storefront.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeStore.h"
#include "support/QtTestMain.h"
#include "support/TempXdg.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QWidget>
#include <filesystem>
#include <optional>

using namespace korvane;
using namespace std::chrono_literals;
using korvane::test::FakeNotificationServer;

namespace {

/// Hours pass when the test says so.
class FakeLoopTimer : public QObject, public LoopTimer
{
    Q_OBJECT

public:
    std::vector<std::chrono::seconds> requested;

    QCoro::Task<> sleepFor(std::chrono::seconds duration) override
    {
        requested.push_back(duration);
        const auto deadline = m_elapsed + duration;
        while (m_elapsed < deadline) {
            co_await qCoro(this, &FakeLoopTimer::advanced);
        }
    }

    void advance(std::chrono::seconds duration)
    {
        m_elapsed += duration;
        emit advanced();
    }

signals:
    void advanced();

private:
    std::chrono::seconds m_elapsed{0};
};

struct Counts
{
    int seedImports = 0;
    std::vector<std::string> seedRefreshes;
    int monitorRuns = 0;
    std::vector<std::string> chartRecordings;
};

StartupWork countingWork(Counts& counts)
{
    StartupWork work;
    work.importBundledSeed = [&counts]() -> QCoro::Task<> {
        ++counts.seedImports;
        co_return;
    };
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

} // namespace

class ServicesTest : public QObject
{
    Q_OBJECT

    std::optional<Store> m_store;

    const Store& store() { return *m_store; }

private slots:

    void init()
    {
        std::filesystem::remove(UserDefaults::standard().file());
        TrayOnlyMode::apply(false);
        // A store of its own for each test.
        static int opened = 0;
        m_store.emplace(Store::open(AppPaths::dataDir() / ("services-" + std::to_string(++opened) + ".store")));
    }

    void cleanup() { m_store.reset(); }

    void startingTwiceStartsOneSetOfTasks()
    {
        FakeNotificationServer server;
        QVERIFY(server.registered());
        AppDefaults defaults;
        Counts counts;
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        services.setStartupWork(countingWork(counts));
        QVERIFY(!services.isStarted());

        services.start();
        services.start();
        QVERIFY(services.isStarted());
        QTRY_COMPARE(services.notifier().authorizationStatus(), NotificationAuthorization::authorized);
        QCOMPARE(server.serverInformationCalls(), 1);
        QCOMPARE(counts.seedImports, 1);
        QCOMPARE(counts.seedRefreshes, std::vector<std::string>{Storefront::defaultCode()});
        QCOMPARE(counts.monitorRuns, 1);
        QCOMPARE(counts.chartRecordings, std::vector<std::string>{Storefront::defaultCode()});
    }

    void theAttachedServicesWorkOverTheStoreAndTheStoreHosts()
    {
        FakeNotificationServer notifications;
        QVERIFY(notifications.registered());
        test::FakeStore web;
        test::ScopedEnv search("KORVANE_SEARCH_URL", web.baseUrl());
        test::ScopedEnv pages("KORVANE_WEB_URL", web.baseUrl());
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
        defaults.set("storefrontCountry", "us");
        Services services(defaults, store, QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        QSignalSpy recording(&services, &Services::chartHistoryRecordingChanged);
        QSignalSpy lastRun(&services, &Services::chartHistoryLastRunChanged);
        services.start();

        // The chart recorder's state changes reach the main thread as signals, in order.
        QTRY_COMPARE(lastRun.count(), 1);
        QCOMPARE(recording.count(), 2);
        QCOMPARE(recording.at(0).at(0).toBool(), true);
        QCOMPARE(recording.at(1).at(0).toBool(), false);
        QVERIFY(services.clients().chartHistory.lastRun().has_value());
        QVERIFY(!services.clients().chartHistory.isRecording());

        // The monitor looks the watched app up, stores the drop and posts it.
        QTRY_COMPARE(services.monitor().recentEvents().size(), std::size_t(1));
        QCOMPARE(store.mainContext().fetchCount<AlertRecord>(), std::int64_t(1));
        QTRY_COMPARE(notifications.requests().size(), std::size_t(1));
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

    void chartsAreRecordedAtOnceAndEveryFourHours()
    {
        AppDefaults defaults;
        defaults.set("storefrontCountry", "GB");
        auto timer = std::make_unique<FakeLoopTimer>();
        auto& clock = *timer;
        Counts counts;
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::move(timer));
        services.setStartupWork(countingWork(counts));
        services.start();
        QCOMPARE(counts.chartRecordings, std::vector<std::string>{"gb"});
        QCOMPARE(clock.requested, std::vector<std::chrono::seconds>{14'400s});

        clock.advance(14'399s);
        QCoreApplication::processEvents();
        QCOMPARE(counts.chartRecordings.size(), std::size_t(1));
        // The storefront is read again on every pass.
        defaults.set("storefrontCountry", "de");
        clock.advance(1s);
        QTRY_COMPARE(counts.chartRecordings, (std::vector<std::string>{"gb", "de"}));
        QCOMPARE(clock.requested.size(), std::size_t(2));
        QCOMPARE(counts.seedRefreshes, std::vector<std::string>{"gb"});
    }

    void aStoredStorefrontThatIsNoCodeIsNotUsed()
    {
        AppDefaults defaults;
        defaults.set("storefrontCountry", "us/../x");
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        QCOMPARE(services.storefront(), Storefront::defaultCode());
    }

    void workThatIsNotPluggedInIsLeftOut()
    {
        AppDefaults defaults;
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        services.setStartupWork({});
        services.start();
        QVERIFY(services.isStarted());
        QTRY_VERIFY(services.notifier().authorizationStatus() == NotificationAuthorization::notDetermined);
    }

    void theTrayOnlyModeFollowsItsSettingOnceStarted()
    {
        AppDefaults defaults;
        defaults.setBoolean("hideDockIcon", true);
        QWidget window;
        window.show();
        Services services(defaults, store(), QDBusConnection::sessionBus(), std::make_unique<FakeLoopTimer>());
        services.setStartupWork({});
        QVERIFY(!TrayOnlyMode::isHidden());
        services.start();
        QVERIFY(TrayOnlyMode::isHidden());
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QVERIFY(window.isVisible());

        defaults.setBoolean("hideDockIcon", false);
        QVERIFY(!TrayOnlyMode::isHidden());
        QVERIFY(!window.windowFlags().testFlag(Qt::Tool));
        defaults.set("resultsLayout", "list");
        QVERIFY(!TrayOnlyMode::isHidden());
    }

    void aWindowOpenedAfterTheModeWasSetFollowsIt()
    {
        TrayOnlyMode::apply(true);
        QWidget window;
        window.show();
        QVERIFY(!window.windowFlags().testFlag(Qt::Tool));
        // The launch task of the new window applies the mode again.
        TrayOnlyMode::apply(true);
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QVERIFY(window.isVisible());
        TrayOnlyMode::apply(false);
        QVERIFY(!window.windowFlags().testFlag(Qt::Tool));
    }
};

KORVANE_QTEST_MAIN(ServicesTest)
#include "ServicesTest.moc"
