#pragma once

#include "app/ChartRecordingFailure.h"
#include "app/LoopTimer.h"
#include "app/MyAppsService.h"
#include "app/Notifier.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class AppDefaults;
class ImageLoader;
class CollectionsLibrary;
class StorefrontComparisons;
class DealsService;
class DemoDataService;
class PriceSeedService;
class ScreenshotPrefetcher;
class Store;
class StoreWorker;
class UpdaterService;
class WatchlistMonitor;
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
    /// How often the destructor lets finished pool work resume the loops before it gives up on them.
    static constexpr int kMostShutdownRounds = 16;

    /// Builds every service over the one database actor on the store and plugs their background work
    /// into start(). Throws std::invalid_argument for a store address override that cannot be used.
    Services(AppDefaults& defaults, const Store& store, QDBusConnection bus = QDBusConnection::sessionBus(),
             std::unique_ptr<LoopTimer> timer = std::make_unique<BootClockTimer>(),
             InstalledAppScanner::FolderChooser chooseFolder = {}, QObject* parent = nullptr);
    /// Ends the work on the workers and waits for it, and for the pages' work on the shared pool, so
    /// that nothing outlives the clients and the store.
    ~Services() override;

    Notifier& notifier() { return *m_notifier; }

    SharedClients& clients() { return *m_clients; }

    /// The worker that reads the store for the views, with a connection of its own.
    StoreWorker& storeWorker() { return *m_storeWorker; }

    /// The workers of the pages' blocking work, apart from the services' own so that neither
    /// holds up the other; the container waits for them before it goes.
    QThreadPool& pagePool() { return m_pagePool; }

    /// Cancelled when the services end: the token of the pages' work on the store that outlives its
    /// window (a move), which has no caller of its own to give up on it.
    const CancelToken& cancelToken() const { return m_cancel; }

    /// The collections for menus and pages, read on the store worker.
    CollectionsLibrary& collections() { return *m_collections; }

    WatchlistMonitor& monitor() { return *m_monitor; }

    ScreenshotPrefetcher& prefetcher() { return *m_prefetcher; }

    /// The one loader of the store's pictures for every window.
    ImageLoader& images() { return *m_images; }

    DealsService& deals() { return *m_deals; }

    /// The comparisons of apps across storefronts, run on the services' pool.
    StorefrontComparisons& comparisons() { return *m_comparisons; }

    MyAppsService& myApps() { return *m_myApps; }

    PriceSeedService& priceSeed() { return *m_priceSeed; }

    DemoDataService& demo() { return *m_demo; }

    /// The updater, which reads its feed from the environment; its automatic checks begin with start().
    UpdaterService& updater() { return *m_updater; }

    /// Replaces the work that start() runs; only before start() has run.
    void setStartupWork(StartupWork work);

    /// The first call reads the notification permission, starts the seed task, the monitor loop, the
    /// chart loop and the automatic update checks, applies the tray-only mode and follows its setting;
    /// later calls do nothing.
    void start();

    bool isStarted() const { return m_started; }

    /// The storefront the background work uses: the stored "storefrontCountry" when it is a
    /// storefront code, else the user's region.
    std::string storefront() const;

    /// Why the chart recording's last pass could not record; none once a pass records (or before the
    /// first ends).
    const std::optional<ChartRecordingFailure>& chartRecordingFailure() const { return m_chartRecordingFailure; }

signals:
    /// The chart recorder of clients() started or ended a run.
    void chartHistoryRecordingChanged(bool isRecording);
    /// The chart recorder's last run changed; read it from clients().chartHistory.
    void chartHistoryLastRunChanged();
    /// chartRecordingFailure() changed.
    void chartRecordingFailureChanged();

private:
    void buildServices(InstalledAppScanner::FolderChooser chooseFolder);
    void followChartHistory();
    QCoro::Task<> readPermission();
    QCoro::Task<> seedStartupTask();
    QCoro::Task<> recordChartsLoop();
    /// Awaits one pass of background work; a failure it throws is logged and ends only that pass.
    static QCoro::Task<> outliving(QCoro::Task<> pass, const char* what);
    void finishLoops();
    StartupWork serviceWork();
    QCoro::Task<> refreshPublishedSeed(std::string country, bool force);
    QCoro::Task<> recordCharts(std::string country);
    void setChartRecordingFailure(std::optional<ChartRecordingFailure> failure);
    void applyTrayOnlyMode();

    AppDefaults& m_defaults;
    std::unique_ptr<LoopTimer> m_timer;
    Notifier* m_notifier;
    // Declared in the order they are built; the services go first, then the workers they wait for,
    // then the clients and the database the workers use.
    std::unique_ptr<ImageLoader> m_images;
    std::unique_ptr<SharedClients> m_clients;
    std::unique_ptr<StoreWorker> m_storeWorker;
    std::unique_ptr<CollectionsLibrary> m_collections;
    QThreadPool m_pool;
    QThreadPool m_pagePool;
    CancelToken m_cancel;
    std::unique_ptr<WatchlistMonitor> m_monitor;
    std::unique_ptr<ScreenshotPrefetcher> m_prefetcher;
    std::unique_ptr<DealsService> m_deals;
    std::unique_ptr<StorefrontComparisons> m_comparisons;
    std::unique_ptr<MyAppsService> m_myApps;
    std::unique_ptr<PriceSeedService> m_priceSeed;
    std::unique_ptr<UpdaterService> m_updater;
    std::unique_ptr<DemoDataService> m_demo;
    StartupWork m_work;
    bool m_started = false;
    std::optional<QCoro::Task<>> m_backgroundWork;
    std::optional<QCoro::Task<>> m_chartHistoryWork;
    std::optional<QCoro::Task<>> m_updateWork;
    std::optional<ChartRecordingFailure> m_chartRecordingFailure;
};

} // namespace korvane
