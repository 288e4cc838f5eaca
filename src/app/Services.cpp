#include "app/Services.h"

#include "app/AppDefaults.h"
#include "app/DemoDataService.h"
#include "app/SharedClients.h"
#include "app/TrayOnlyMode.h"
#include "app/UpdaterService.h"
#include "models/Storefront.h"

#include <QPointer>

namespace korvane {

namespace {

constexpr const char* kHideDockIconKey = "hideDockIcon";

} // namespace

Services::Services(AppDefaults& defaults, QDBusConnection bus, std::unique_ptr<LoopTimer> timer, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_timer(std::move(timer))
    , m_notifier(new Notifier(std::move(bus), this))
{}

// The loops never end on their own; one that resumes after its container is gone ends there.
Services::~Services() = default;

void Services::attachStore(const Store& store)
{
    if (m_clients) {
        return;
    }
    m_clients = std::make_unique<SharedClients>(store);
    m_demo = new DemoDataService(m_clients->charts, *m_clients->dataStore, this);
    m_myApps = new MyAppsService(m_clients->itunes, m_defaults.defaults(), {}, InstalledAppScanner::defaultFolder(),
                                 this);
}

UpdaterService& Services::updater()
{
    return UpdaterService::shared();
}

void Services::setStartupWork(StartupWork work)
{
    Q_ASSERT(!m_started);
    m_work = std::move(work);
}

std::string Services::storefront() const
{
    if (const auto stored = m_defaults.defaults().string("storefrontCountry")) {
        if (auto code = checkedStorefrontCode(*stored)) {
            return *code;
        }
    }
    return Storefront::defaultCode();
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
        co_await m_work.importBundledSeed();
    }
    if (self && m_work.refreshPublishedSeed) {
        co_await m_work.refreshPublishedSeed(storefront());
    }
}

QCoro::Task<> Services::recordChartsLoop()
{
    const QPointer self(this);
    for (;;) {
        // Read on every pass, so that a storefront chosen meanwhile is recorded next time.
        co_await m_work.recordCharts(storefront());
        if (!self) {
            co_return;
        }
        co_await m_timer->sleepFor(kChartRecordingInterval);
        if (!self) {
            co_return;
        }
    }
}

void Services::applyTrayOnlyMode()
{
    TrayOnlyMode::apply(m_defaults.boolean(kHideDockIconKey, false));
}

} // namespace korvane
