#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DealsService.h"
#include "app/MyAppsService.h"
#include "app/PriceSeedService.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/UpdaterService.h"
#include "app/WatchlistMonitor.h"
#include "models/Environment.h"
#include "models/OwnedApp.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "services/ChartHistoryRecorder.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/BundleFixtures.h"
#include "support/FakeLoopTimer.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"

#include <QCoroTask>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// Every check Korvane records the time of.
enum class Check
{
    priceCheck,
    myAppsUpdates,
    myAppsScan,
    publishedPrices,
    updateFeed,
    chartRecording,
    dealsScan,
};

/// How the check's answer fails to come.
enum class Failure
{
    /// An installed bundle's Info.plist is there but cut short mid-tag.
    unreadableFile,
    /// Every request is answered 503.
    status503,
    /// Every request is answered with a maintenance page.
    garbage,
    /// Every request is held unanswered while the test looks, then answered 503.
    hang,
};

const char* checkName(Check check)
{
    switch (check) {
    case Check::priceCheck:
        return "price check";
    case Check::myAppsUpdates:
        return "My Apps update check";
    case Check::myAppsScan:
        return "My Apps scan";
    case Check::publishedPrices:
        return "published prices";
    case Check::updateFeed:
        return "update feed";
    case Check::chartRecording:
        return "chart recording";
    case Check::dealsScan:
        break;
    }
    return "deals scan";
}

const char* failureName(Failure failure)
{
    switch (failure) {
    case Failure::unreadableFile:
        return "an Info.plist cut short";
    case Failure::status503:
        return "503";
    case Failure::garbage:
        return "garbage";
    case Failure::hang:
        break;
    }
    return "a hang";
}

constexpr const char* kFeedPath = "/feed.json";
constexpr const char* kMaintenance = "<html><body>Down for maintenance</body></html>";

std::string lookupJson(std::int64_t trackId, const std::string& name, const std::string& bundleId,
                       const std::string& version)
{
    return R"({"trackId":)" + std::to_string(trackId) + R"(,"trackName":")" + name + R"(","bundleId":")" + bundleId +
           R"(","kind":"mac-software","version":")" + version + R"(","price":0,"currency":"USD"})";
}

/// The store's answer to a lookup of the installed apps, for the rows where only a file fails.
FakeReply installedLookup()
{
    return FakeReply::json(R"({"resultCount":2,"results":[)" + lookupJson(1, "Alpha", "com.a.alpha", "2.0") + "," +
                           lookupJson(2, "Things", "com.a.things", "3.12.6") + "]}");
}

std::filesystem::path applicationsFolder()
{
    return AppPaths::dataDir() / "Applications";
}

OwnedApp installedRecord(std::int64_t trackId, const std::string& name, const std::string& bundle)
{
    OwnedApp owned;
    owned.trackId = trackId;
    owned.country = "us";
    owned.platformRaw = "mac";
    owned.name = name;
    owned.sourceRaw = "scanned";
    owned.installedPath = (applicationsFolder() / bundle).string();
    owned.installedVersion = "3.0";
    owned.storeVersion = "3.0";
    owned.lastScannedAt = Date::fromUnixTime(1'700'000'000);
    return owned;
}

/// A watched app for the price check and the deal scan, and two installed apps for My Apps.
void fillLibrary(const std::filesystem::path& file)
{
    Store store = Store::open(file);
    ModelContext library(store);
    WatchedApp watched(appRecord(7, "App 7", 0.99), Platform::iphone, "us");
    library.insert(watched);
    OwnedApp alpha = installedRecord(1, "Alpha", "Alpha.app");
    library.insert(alpha);
    OwnedApp things = installedRecord(2, "Things", "Things.app");
    library.insert(things);
    library.save();
    DataStore apps(store);
    apps.recordApps({appRecord(105, "Chart App", 1.99)}, "us");
    makeBundle(applicationsFolder(), "Alpha.app",
               {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "3.0"}});
    makeBundle(applicationsFolder(), "Things.app",
               {{"CFBundleIdentifier", "com.a.things"}, {"CFBundleShortVersionString", "3.0"}});
}

void cutThingsInfoShort()
{
    std::ofstream(applicationsFolder() / "Things.app" / "Contents" / "Info.plist", std::ios::trunc)
        << R"(<?xml version="1.0"?><plist><dict><key>CFBundleIdentifier</key><str)";
}

/// What My Apps holds of Things, the app whose bundle fails to read in its row: the other one is
/// refreshed by a scan whose lookups were answered.
std::string thingsAsStored(Store& store)
{
    std::string text;
    for (const OwnedApp& owned : ModelContext(store).fetch<OwnedApp>()) {
        if (owned.trackId == 2) {
            text += owned.installedVersion.value_or("-") + " " + owned.storeVersion.value_or("-") + " " +
                    std::to_string(owned.lastScannedAt ? owned.lastScannedAt->unixTime() : 0.0);
        }
    }
    return text;
}

/// Requests held unanswered until the test has looked at the check under way.
struct HeldRequests
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::once_flag once;
    std::atomic<bool> seen{false};
    /// Only requests whose path holds this are held.
    std::string pathPart;
    /// Runs on the main thread while the first request is held.
    std::function<void()> look;

    void open()
    {
        std::call_once(once, [this] { release.set_value(); });
    }
};

} // namespace

Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Failure)

/// Every check that records when it was made, against each way its answer fails to come: no time is
/// recorded, the failure is told, and after a restart over the same library and settings it is
/// still not recorded, and told again.
class StampedChecksTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;
    std::unique_ptr<FakeStore> m_fake;
    RowFolders m_folders;
    std::shared_ptr<HeldRequests> m_held;

    /// The application's parts over one library and the settings of the row, as the application
    /// builds them, with loops that wait on a timer nobody moves.
    struct Application
    {
        std::unique_ptr<PageHarness> harness;
        std::optional<PublishedPriceCheck> published;

        explicit Application(const std::filesystem::path& file)
            : harness(std::make_unique<PageHarness>(file, UserDefaults::standard().file(), 250ms,
                                                    std::make_unique<FakeLoopTimer>()))
        {
            harness->defaults->set("storefrontCountry", "us");
            harness->defaults->set(SettingsKeys::applicationsFolderBookmark.key, applicationsFolder().string());
            harness->state->setCountry("us");
        }

        Services& services() { return *harness->services; }

        Store& store() { return *harness->store; }

        const UserDefaults& defaults() { return harness->defaults->defaults(); }
    };

    /// Runs the check as Korvane runs it, to its end.
    static void run(Check check, Application& app)
    {
        Services& services = app.services();
        switch (check) {
        case Check::priceCheck:
            QCoro::waitFor(services.monitor().refresh());
            return;
        case Check::myAppsUpdates:
            QCoro::waitFor(services.myApps().checkForUpdates());
            return;
        case Check::myAppsScan:
            QCoro::waitFor(services.myApps().scan("us"));
            return;
        case Check::publishedPrices:
            app.published = QCoro::waitFor(services.priceSeed().checkPublished("us", false));
            return;
        case Check::updateFeed:
            QCoro::waitFor(services.updater().checkForUpdates());
            return;
        case Check::chartRecording:
            // Its loop records at the start.
            services.start();
            QTRY_VERIFY(services.chartRecordingFailure().has_value());
            QTRY_VERIFY(!services.clients().chartHistory.isRecording());
            return;
        case Check::dealsScan:
            QCoro::waitFor(services.deals().scan("us"));
            return;
        }
    }

    /// Whether the check says it was made: a time recorded, or for the scan, records refreshed.
    static bool stamped(Check check, Application& app, const std::string& ownedBefore)
    {
        Services& services = app.services();
        switch (check) {
        case Check::priceCheck:
            return services.monitor().lastRefresh().has_value();
        case Check::myAppsUpdates:
            return services.myApps().lastUpdateCheck().has_value() ||
                   app.defaults().string(SettingsKeys::myAppsLastUpdateCheck.key).has_value();
        case Check::myAppsScan:
            return thingsAsStored(app.store()) != ownedBefore;
        case Check::publishedPrices:
            return app.defaults().string(std::string(SettingsKeys::priceSeedLastWebCheckPrefix) + "us").has_value();
        case Check::updateFeed:
            return services.updater().lastUpdateCheckDate().has_value();
        case Check::chartRecording:
            return services.clients().chartHistory.lastRun().has_value();
        case Check::dealsScan:
            break;
        }
        return services.deals().lastScan().has_value();
    }

    /// What the check tells of its failure; empty when it tells none.
    static QString told(Check check, Application& app)
    {
        Services& services = app.services();
        std::optional<std::string> text;
        switch (check) {
        case Check::priceCheck:
            text = services.monitor().lastError();
            break;
        case Check::myAppsUpdates:
            text = services.myApps().lastUpdateError();
            break;
        case Check::myAppsScan:
            text = services.myApps().lastError();
            if (!text && services.myApps().lastSummary() && !services.myApps().lastSummary()->unreadable.empty()) {
                text = services.myApps().lastSummary()->message() + ": " +
                       services.myApps().lastSummary()->unreadable.front();
            }
            break;
        case Check::publishedPrices:
            text = app.published ? app.published->failure : std::nullopt;
            break;
        case Check::updateFeed:
            if (services.updater().lastOutcome() != UpdateCheckOutcome::upToDate) {
                return services.updater().lastResult().value_or(QString());
            }
            break;
        case Check::chartRecording:
            if (const auto& failure = services.chartRecordingFailure()) {
                text = failure->reason;
            }
            break;
        case Check::dealsScan:
            text = services.deals().scanFailureFor("us");
            break;
        }
        return QString::fromStdString(text.value_or(""));
    }

    /// Whether the check shows that it is under way; true for one that has nothing to show it by.
    static bool underWay(Check check, Application& app)
    {
        Services& services = app.services();
        switch (check) {
        case Check::priceCheck:
            return services.monitor().isRefreshing();
        case Check::myAppsUpdates:
            return services.myApps().isCheckingUpdates();
        case Check::myAppsScan:
            return services.myApps().isScanning();
        case Check::publishedPrices:
            return true;
        case Check::updateFeed:
            return !services.updater().canCheckForUpdates();
        case Check::chartRecording:
            return services.clients().chartHistory.isRecording();
        case Check::dealsScan:
            break;
        }
        return services.deals().isScanning();
    }

    void answerFailing(Check check, Failure failure)
    {
        const FakeReply failing =
            failure == Failure::garbage ? FakeReply::html(kMaintenance) : FakeReply::withStatus(503);
        m_fake->answerPrefix("/", failing);
        // Only the file fails: the store answers the lookups of the installed apps.
        const FakeReply lookup = failure == Failure::unreadableFile ? installedLookup() : failing;
        m_fake->answerWith("/lookup", [lookup](const RecordedRequest&) { return lookup; });
        m_fake->setOnRequest({});
        if (failure != Failure::hang) {
            return;
        }
        m_held = std::make_shared<HeldRequests>();
        // The chart loop starts with the others: only its own requests are held.
        m_held->pathPart = check == Check::chartRecording ? "/charts/" : "";
        m_fake->setOnRequest([held = m_held](const RecordedRequest& request) {
            if (request.path.find(held->pathPart) == std::string::npos) {
                return;
            }
            if (!held->seen.exchange(true)) {
                QMetaObject::invokeMethod(
                    qApp,
                    [held] {
                        held->look();
                        held->open();
                    },
                    Qt::QueuedConnection);
            }
            held->released.wait();
        });
    }

private slots:

    void initTestCase()
    {
        m_locale = std::make_unique<LocaleGuard>();
        m_fake = std::make_unique<FakeStore>();
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL"}) {
            Environment::overrideValue(variable, m_fake->baseUrl());
        }
        Environment::overrideValue(UpdaterService::kFeedVariable, m_fake->url(kFeedPath));
    }

    void init() { m_folders.begin(); }

    void cleanup()
    {
        if (m_held) {
            m_held->open();
        }
        m_fake->setOnRequest({});
        m_held.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void cleanupTestCase()
    {
        Environment::restore(UpdaterService::kFeedVariable);
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL"}) {
            Environment::restore(variable);
        }
        m_fake.reset();
        m_locale.reset();
    }

    void aCheckWithoutItsAnswerIsNotRecordedAndIsToldAgainAfterARestart_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<Failure>("failure");
        for (const Check check : {Check::priceCheck, Check::myAppsUpdates, Check::myAppsScan, Check::publishedPrices,
                                  Check::updateFeed, Check::chartRecording, Check::dealsScan}) {
            for (const Failure failure :
                 {Failure::unreadableFile, Failure::status503, Failure::garbage, Failure::hang}) {
                const bool readsFiles = check == Check::myAppsUpdates || check == Check::myAppsScan;
                if (failure == Failure::unreadableFile && !readsFiles) {
                    continue;
                }
                QTest::addRow("%s, %s", checkName(check), failureName(failure)) << check << failure;
            }
        }
    }

    void aCheckWithoutItsAnswerIsNotRecordedAndIsToldAgainAfterARestart()
    {
        QFETCH(Check, check);
        QFETCH(Failure, failure);
        const std::filesystem::path file = AppPaths::dataDir() / "checks.store";
        fillLibrary(file);
        if (failure == Failure::unreadableFile) {
            cutThingsInfoShort();
        }
        answerFailing(check, failure);
        std::string ownedBefore;
        QString first;
        {
            Application app(file);
            ownedBefore = thingsAsStored(app.store());
            std::optional<bool> stampedWhileHeld;
            std::optional<bool> shownUnderWay;
            if (m_held) {
                m_held->look = [&] {
                    stampedWhileHeld = stamped(check, app, ownedBefore);
                    shownUnderWay = underWay(check, app);
                };
            }
            run(check, app);
            if (m_held) {
                QVERIFY2(m_held->seen, "no request was held");
                QTRY_VERIFY(stampedWhileHeld.has_value());
                QVERIFY2(!*stampedWhileHeld, "recorded while its answer had not come");
                QVERIFY2(*shownUnderWay, "not shown as under way while its answer had not come");
            }
            first = told(check, app);
            QVERIFY2(!first.isEmpty(), "the failure is not told");
            QVERIFY2(!stamped(check, app, ownedBefore), qPrintable(u"recorded as made: "_s + first));
            if (check == Check::myAppsUpdates || check == Check::myAppsScan) {
                QCOMPARE(thingsAsStored(app.store()), ownedBefore);
            }
        }

        // A restart over the same library and settings: nothing says the check was made, and the check,
        // made again, tells its failure again.
        if (m_held) {
            m_fake->setOnRequest({});
        }
        Application restarted(file);
        QVERIFY2(!stamped(check, restarted, ownedBefore), "recorded as made after a restart");
        run(check, restarted);
        QCOMPARE(told(check, restarted), first);
        QVERIFY(!stamped(check, restarted, ownedBefore));
    }
};

KORVANE_QTEST_MAIN(StampedChecksTest)
#include "StampedChecksTest.moc"
