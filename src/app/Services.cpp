#include "app/Services.h"

#include "app/AppDefaults.h"
#include "app/CollectionsLibrary.h"
#include "app/DealsService.h"
#include "app/DemoDataService.h"
#include "app/Handoff.h"
#include "app/ImageLoader.h"
#include "app/PriceSeedService.h"
#include "app/ScreenshotPrefetcher.h"
#include "app/SharedClients.h"
#include "app/StoreWorker.h"
#include "app/StorefrontComparisons.h"
#include "app/TrayOnlyMode.h"
#include "app/UpdaterService.h"
#include "app/WatchlistMonitor.h"
#include "platform/SettingsKeys.h"
#include "platform/StoreError.h"
#include "platform/StorefrontSetting.h"
#include "services/ArtworkFetcher.h"

#include <QCoreApplication>
#include <QPointer>

namespace korvane {

Services::Services(AppDefaults& defaults, const Store& store, QDBusConnection bus, std::unique_ptr<LoopTimer> timer,
                   InstalledAppScanner::FolderChooser chooseFolder, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_timer(std::move(timer))
    , m_notifier(new Notifier(std::move(bus), this))
    , m_images(std::make_unique<ImageLoader>(std::make_shared<ArtworkFetcher>()))
    , m_clients(std::make_unique<SharedClients>(store))
    , m_storeWorker(std::make_unique<StoreWorker>(store))
    , m_collections(std::make_unique<CollectionsLibrary>(*m_storeWorker))
{
    buildServices(std::move(chooseFolder));
}

// The loops end when their timer is cancelled: one that waits for its next turn ends at once, and one
// that waits for work on the pool ends once that work has ended and been handed back. The
// container waits for both, so no loop's frame (nor its timer descriptor) outlives it.
Services::~Services()
{
    m_cancel.cancel();
    m_monitor->cancel();
    m_deals->cancel();
    m_comparisons->cancel();
    m_priceSeed->cancel();
    m_myApps->cancel();
    m_demo->cancel();
    m_timer->cancel();
    m_pagePool.waitForDone();
    m_pool.waitForDone();
    finishLoops();
    // A hand-back delivered while the loops finished may have started one more body on a pool; no
    // body may outlive the services and clients it reads, nor may the updater's check, which runs on
    // the shared pool.
    m_pagePool.waitForDone();
    m_pool.waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

void Services::finishLoops()
{
    const auto running = [](const std::optional<QCoro::Task<>>& loop) {
        return loop && !loop->isReady();
    };
    // Each round delivers the hand-backs of finished pool work (queued to the application object);
    // a loop may start one more piece of (cancelled, so short) work before it sees the cancelled timer.
    for (int round = 0; round < kMostShutdownRounds &&
                        (running(m_backgroundWork) || running(m_chartHistoryWork) || running(m_updateWork));
         ++round) {
        m_pool.waitForDone();
        // The update check reads its feed on the shared pool.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

void Services::buildServices(InstalledAppScanner::FolderChooser chooseFolder)
{
    auto& clients = *m_clients;
    auto& database = *clients.dataStore;
    m_monitor = std::make_unique<WatchlistMonitor>(WatchlistMonitor::Collaborators{
        clients.itunes, clients.catalog, database, *m_notifier, m_defaults, *m_timer, m_pool, *m_storeWorker});
    m_prefetcher = std::make_unique<ScreenshotPrefetcher>(clients.scraper, *m_images);
    m_deals = std::make_unique<DealsService>(clients.itunes, database, m_pool);
    m_comparisons = std::make_unique<StorefrontComparisons>(clients.storefrontPrices, m_pool);
    m_myApps = std::make_unique<MyAppsService>(clients.itunes, m_defaults, *m_storeWorker, std::move(chooseFolder),
                                               InstalledAppScanner::defaultFolder(), &m_pool);
    m_priceSeed = std::make_unique<PriceSeedService>(PriceSeedService::Collaborators{database, m_defaults, m_pool});
    m_updater = std::make_unique<UpdaterService>(m_defaults, UpdaterService::fromEnvironment());
    m_demo = std::make_unique<DemoDataService>(clients.charts, database, *m_storeWorker, &m_pool);
    auto* seeds = m_priceSeed.get();
    m_demo->setPriceSeed({[seeds] { return seeds->importBundledIfNeeded(); },
                          [this](std::string country, bool force) {
                              return refreshPublishedSeed(std::move(country), force);
                          }});
    m_work = serviceWork();
    followChartHistory();
}

// The recorder tells of its changes on a worker; they reach the views as signals on the main thread,
// and not at all once the container is gone.
void Services::followChartHistory()
{
    const QPointer<Services> self(this);
    m_clients->chartHistory.setObserver(
        {[self](bool recording) {
             postToMain(self, [self, recording] { emit self->chartHistoryRecordingChanged(recording); });
         },
         [self](const std::optional<Date>&) {
             postToMain(self, [self] { emit self->chartHistoryLastRunChanged(); });
         }});
}

StartupWork Services::serviceWork()
{
    auto* seeds = m_priceSeed.get();
    auto* monitor = m_monitor.get();
    StartupWork work;
    work.importBundledSeed = [seeds] {
        return seeds->importBundledIfNeeded();
    };
    work.refreshPublishedSeed = [this](std::string country) {
        return refreshPublishedSeed(std::move(country), false);
    };
    work.runWatchlistMonitor = [monitor] {
        return monitor->run();
    };
    work.recordCharts = [this](std::string country) {
        return recordCharts(std::move(country));
    };
    return work;
}

QCoro::Task<> Services::refreshPublishedSeed(std::string country, bool force)
{
    // The outcome stays with the seed service.
    auto refresh = m_priceSeed->refreshPublishedIfDue(std::move(country), force);
    co_await std::move(refresh);
}

QCoro::Task<> Services::recordCharts(std::string country)
{
    // The library's reason alone, so that it is told in the words of every unsaved change; a chart
    // page's failure in its own words.
    const auto record = [recorder = &m_clients->chartHistory, country,
                         cancel = m_cancel]() -> ChartHistoryRecorder::Run {
        try {
            return recorder->recordIfNeeded(country, cancel);
        } catch (const StoreError& failure) {
            return {true, failure.reason()};
        }
    };
    const auto recorded = co_await attemptOnWorker(this, m_pool, record);
    // A run already under way tells its own outcome: what is shown stands until then.
    if (recorded.cancelled || (recorded.value && !recorded.value->started)) {
        co_return;
    }
    const std::optional<std::string> failure = recorded.value ? recorded.value->unread : recorded.error;
    setChartRecordingFailure(failure ? std::optional(ChartRecordingFailure{country, *failure}) : std::nullopt);
}

void Services::setChartRecordingFailure(std::optional<ChartRecordingFailure> failure)
{
    if (m_chartRecordingFailure != failure) {
        m_chartRecordingFailure = std::move(failure);
        emit chartRecordingFailureChanged();
    }
}

void Services::setStartupWork(StartupWork work)
{
    Q_ASSERT(!m_started);
    m_work = std::move(work);
}

std::string Services::storefront() const
{
    return readStorefrontCountry(m_defaults.defaults());
}

void Services::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_notifier->listen();
    // The tasks begin at once and run on the main thread between the events of the user interface.
    readPermission();
    seedStartupTask();
    if (m_work.runWatchlistMonitor) {
        m_backgroundWork.emplace(m_work.runWatchlistMonitor());
    }
    if (m_work.recordCharts) {
        m_chartHistoryWork.emplace(recordChartsLoop());
    }
    m_updateWork.emplace(m_updater->runAutomaticChecks(*m_timer));
    applyTrayOnlyMode();
    connect(&m_defaults, &AppDefaults::changed, this, [this] { applyTrayOnlyMode(); });
}

QCoro::Task<> Services::readPermission()
{
    co_await m_notifier->refreshAuthorizationStatus();
}

QCoro::Task<> Services::seedStartupTask()
{
    const QPointer self(this);
    if (m_work.importBundledSeed) {
        auto import = m_work.importBundledSeed();
        co_await outliving(std::move(import), "the bundled price data's import");
    }
    if (self && m_work.refreshPublishedSeed) {
        auto refresh = m_work.refreshPublishedSeed(storefront());
        co_await outliving(std::move(refresh), "the published price data's refresh");
    }
}

QCoro::Task<> Services::outliving(QCoro::Task<> pass, const char* what)
{
    // The work tells its own outcome; a failure it did not expect ends this pass only.
    try {
        co_await std::move(pass);
    } catch (const std::exception& failure) {
        qWarning("Korvane: %s failed: %s", what, failure.what());
    }
}

QCoro::Task<> Services::recordChartsLoop()
{
    const QPointer self(this);
    for (;;) {
        // Read on every pass, so that a storefront chosen meanwhile is recorded next time.
        auto pass = m_work.recordCharts(storefront());
        co_await outliving(std::move(pass), "a chart recording");
        if (!self) {
            co_return;
        }
        const bool waited = co_await m_timer->sleepFor(kChartRecordingInterval);
        if (!self || !waited) {
            co_return;
        }
    }
}

void Services::applyTrayOnlyMode()
{
    TrayOnlyMode::apply(m_defaults.boolean(SettingsKeys::hideDockIcon));
}

} // namespace korvane
