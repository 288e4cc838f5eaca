#pragma once

#include "app/LoopTimer.h"
#include "app/MyAppsService.h"
#include "app/Notifier.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class AppDefaults;
class DemoDataService;
class Store;
class UpdaterService;
struct SharedClients;

/// What the price seed, the watchlist monitor and the chart recorder bring to the start-up. Each
/// part is optional: start() runs the parts that are given, and leaves out a part that is not.
struct StartupWork
{
    /// Imports the bundled price seed unless it was imported before.
    std::function<QCoro::Task<>()> importBundledSeed;
    /// Fetches the published price files of a storefront when its check is due.
    std::function<QCoro::Task<>(std::string country)> refreshPublishedSeed;
    /// Checks the whole watchlist now and then on its interval, for as long as the process runs.
    std::function<QCoro::Task<>()> runWatchlistMonitor;
    /// Records the top charts of a storefront, unless a recording is running.
    std::function<QCoro::Task<>(std::string country)> recordCharts;
};

/// The one container of the windowed application's long-lived services, each built once and shared
/// by every window. start() begins the background work once per process. Main thread.
class Services : public QObject
{
    Q_OBJECT

public:
    /// The wait between two chart recordings, on a clock that counts while the machine sleeps.
    static constexpr std::chrono::seconds kChartRecordingInterval{14'400};

    explicit Services(AppDefaults& defaults, QDBusConnection bus = QDBusConnection::sessionBus(),
                      std::unique_ptr<LoopTimer> timer = std::make_unique<BootClockTimer>(), QObject* parent = nullptr);
    ~Services() override;

    Notifier& notifier() { return *m_notifier; }

    /// Builds the store clients, the database actor and the sample library over the store, once.
    /// Throws std::invalid_argument for a store address override that cannot be used.
    void attachStore(const Store& store);

    /// The sample library; null until attachStore().
    DemoDataService* demo() { return m_demo; }

    /// My Apps over the shared store client; null until attachStore().
    MyAppsService* myApps() { return m_myApps; }

    /// The process's one updater, made on first use.
    UpdaterService& updater();

    /// Plugs in the work that start() runs; only before start() has run.
    void setStartupWork(StartupWork work);

    /// The first call reads the notification permission, starts the seed task, the monitor loop and
    /// the chart loop, applies the tray-only mode and follows its setting; later calls do nothing.
    void start();

    bool isStarted() const { return m_started; }

    /// The storefront the background work uses: the stored "storefrontCountry" when it is a
    /// storefront code, else the user's region.
    std::string storefront() const;

private:
    QCoro::Task<> readPermission();
    QCoro::Task<> seedStartupTask();
    QCoro::Task<> recordChartsLoop();
    void applyTrayOnlyMode();

    AppDefaults& m_defaults;
    std::unique_ptr<LoopTimer> m_timer;
    Notifier* m_notifier;
    std::unique_ptr<SharedClients> m_clients;
    DemoDataService* m_demo = nullptr;
    MyAppsService* m_myApps = nullptr;
    StartupWork m_work;
    bool m_started = false;
    std::optional<QCoro::Task<>> m_backgroundWork;
    std::optional<QCoro::Task<>> m_chartHistoryWork;
};

} // namespace korvane
