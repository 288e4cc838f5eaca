#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/PriceSeedService.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/UpdaterService.h"
#include "app/WatchlistMonitor.h"
#include "models/ChartSnapshot.h"
#include "models/Environment.h"
#include "models/PricePoint.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/BrokenLibrary.h"
#include "support/FakeLoopTimer.h"
#include "support/FakeStore.h"
#include "support/HeldWriteLock.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/Screenshots.h"
#include "support/ShownLabels.h"
#include "support/TempXdg.h"
#include "views/detail/AppDetailPage.h"
#include "views/settings/GeneralSettingsTab.h"

#include <QCoroTask>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// The work that runs by itself.
enum class Loop
{
    chartRecording,
    priceCheck,
    publishedPrices,
};

/// How one pass of it fails.
enum class PassFailure
{
    /// Another program holds the library's write lock past the busy time-out.
    heldLock,
    /// The disk answers the reads of the loop's table with an error, until it is mended.
    ioError,
    /// The store's chart pages answer 503, until they answer again.
    chartPagesError,
    /// The store's chart pages answer with a page that holds no chart data.
    chartPagesGarbage,
};

bool libraryFails(PassFailure failure)
{
    return failure == PassFailure::heldLock || failure == PassFailure::ioError;
}

/// The table whose reads fail for the loop.
const char* failingTable(Loop loop)
{
    switch (loop) {
    case Loop::chartRecording:
        return "ZCHARTSNAPSHOT";
    case Loop::priceCheck:
        return "ZWATCHEDAPP";
    case Loop::publishedPrices:
        break;
    }
    return "ZPRICEPOINT";
}

/// What tells the failed pass where the user looks for the loop's work.
QString toldFailure(Loop loop, PassFailure failure)
{
    if (failure == PassFailure::chartPagesError) {
        return u"Today's top charts couldn't be recorded: Apple's server returned an error (HTTP 503). Korvane tries "
               u"again at its next recording."_s;
    }
    if (failure == PassFailure::chartPagesGarbage) {
        return u"Today's top charts couldn't be recorded: Apple's reply could not be read. Korvane tries again at its "
               u"next recording."_s;
    }
    const bool lock = failure == PassFailure::heldLock;
    const QString unsaved =
        lock ? u"Another program is using the library"_s : u"The disk failed to read or write the library"_s;
    switch (loop) {
    case Loop::chartRecording:
        return u"Today's top charts couldn't be recorded: "_s + unsaved + u'.';
    case Loop::priceCheck:
        return lock ? u"The prices checked couldn't be saved: "_s + unsaved + u'.'
                    : u"Couldn't check prices: Korvane's library couldn't be read: disk I/O error."_s;
    case Loop::publishedPrices:
        break;
    }
    return u"Price data couldn't be saved: "_s + unsaved + u'.';
}

const char* loopName(Loop loop)
{
    switch (loop) {
    case Loop::chartRecording:
        return "chart recording";
    case Loop::priceCheck:
        return "interval price check";
    case Loop::publishedPrices:
        break;
    }
    return "published price data";
}

/// A watched app, a price point of another app and the app the detail page shows: every table a loop
/// reads has pages of its own.
void fillLibrary(Store& store)
{
    ModelContext library(store);
    WatchedApp watched(appRecord(7, "App 7", 0.99), Platform::iphone, "us");
    library.insert(watched);
    library.save();
    DataStore apps(store);
    apps.recordApps({appRecord(105, "Chart App", 1.99)}, "us");
}

constexpr const char* kChangesDocument =
    R"({"schema": 1, "generatedAt": "2026-03-09T00:00:00Z", "storefronts": [{"country": "us", "apps": )"
    R"({"77": {"n": "Sketches", "p": [{"d": "2026-02-01", "v": 4.99}, {"d": "2026-02-20", "v": 1.99}]}}}]})";

constexpr const char* kFeedPath = "/feed.json";

/// The store's chart pages answering `reply` while it lives, then the charts again.
class FailingChartPages
{
public:
    FailingChartPages(FakeStore& store, const FakeReply& reply)
        : m_store(store)
    {
        for (const char* platform : kChartPlatforms) {
            m_store.answer(chartPath(platform), reply);
        }
    }

    ~FailingChartPages() { answerCharts(m_store); }

    FailingChartPages(const FailingChartPages&) = delete;
    FailingChartPages& operator=(const FailingChartPages&) = delete;

    static void answerCharts(FakeStore& store)
    {
        for (const char* platform : kChartPlatforms) {
            store.answer(chartPath(platform),
                         FakeReply::html(freeAndPaidChartPage({101, 102, 103, 104, 105}, {201, 202})));
        }
    }

private:
    static constexpr const char* kChartPlatforms[] = {"mac", "iphone", "ipad"};

    static std::string chartPath(const char* platform) { return std::string("/us/") + platform + "/charts/36"; }

    FakeStore& m_store;
};

/// The feed offering the version that runs.
constexpr const char* kCurrentFeed = R"({"version":"1.2","url":"https://example.com/korvane"})";

constexpr const char* kUnreachableFeed = "The update server answered with an error (HTTP 503). Try again later.";

} // namespace

Q_DECLARE_METATYPE(Loop)
Q_DECLARE_METATYPE(PassFailure)

/// Each loop that runs by itself, with one pass that fails: the failure is told where the user looks
/// for the loop's work, and the next pass runs and records.
class BackgroundLoopFailuresTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;
    std::unique_ptr<FakeStore> m_fake;
    RowFolders m_folders;

    /// The application's parts over one library, as the application builds them, with writers that give up
    /// a quarter of a second after another program took the write lock, and loops that wait on a timer
    /// the test moves on.
    struct Application
    {
        FakeLoopTimer* timer;
        std::unique_ptr<PageHarness> harness;

        explicit Application(const std::filesystem::path& file)
        {
            auto loopTimer = std::make_unique<FakeLoopTimer>();
            timer = loopTimer.get();
            harness = std::make_unique<PageHarness>(file, UserDefaults::standard().file(), 250ms, std::move(loopTimer));
            harness->defaults->set("storefrontCountry", "us");
            harness->state->setCountry("us");
        }

        Services& services() { return *harness->services; }

        Store& store() { return *harness->store; }

        const PageContext& context() { return *harness->context; }
    };

private slots:

    void initTestCase()
    {
        m_locale = std::make_unique<LocaleGuard>();
        m_fake = std::make_unique<FakeStore>();
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL"}) {
            Environment::overrideValue(variable, m_fake->baseUrl());
        }
        FailingChartPages::answerCharts(*m_fake);
        m_fake->answer("/lookup",
                       FakeReply::json(R"({"resultCount":1,"results":[{"trackId":7,"trackName":"App 7","price":0.49,)"
                                       R"("formattedPrice":"$0.49","currency":"USD","kind":"software"}]})"));
        // The watched app's in-app purchases: none.
        m_fake->answer("/api/apps/v1/catalog/us/apps", FakeReply::json(R"({"data":[]})"));
        PriceDataHost::serveManifest(
            *m_fake, R"({"schema":1,"generatedAt":"2026-03-09T00:00:00Z","storefronts":[{"country":"us"}]})");
        PriceDataHost::serveChanges(*m_fake, "us", kChangesDocument);
    }

    void init() { m_folders.begin(); }

    void cleanup()
    {
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void cleanupTestCase()
    {
        m_fake.reset();
        m_locale.reset();
    }

    void aPassThatFailsIsToldAndTheNextRecords_data()
    {
        QTest::addColumn<Loop>("loop");
        QTest::addColumn<PassFailure>("failure");
        for (const Loop loop : {Loop::chartRecording, Loop::priceCheck, Loop::publishedPrices}) {
            QTest::addRow("%s, the write lock held past the time-out", loopName(loop)) << loop << PassFailure::heldLock;
            QTest::addRow("%s, an I/O error", loopName(loop)) << loop << PassFailure::ioError;
        }
        QTest::addRow("chart recording, the chart pages answering 503")
            << Loop::chartRecording << PassFailure::chartPagesError;
        QTest::addRow("chart recording, the chart pages without chart data")
            << Loop::chartRecording << PassFailure::chartPagesGarbage;
    }

    void aPassThatFailsIsToldAndTheNextRecords()
    {
        QFETCH(Loop, loop);
        QFETCH(PassFailure, failure);
        const QString told = toldFailure(loop, failure);

        std::optional<BrokenLibrary> broken;
        std::optional<FailingChartPages> failingPages;
        std::filesystem::path file = AppPaths::dataDir() / "loops.store";
        if (!libraryFails(failure)) {
            failingPages.emplace(*m_fake, failure == PassFailure::chartPagesError
                                              ? FakeReply::withStatus(503)
                                              : FakeReply::html("<html><body>Down for maintenance</body></html>"));
        }
        if (failure == PassFailure::ioError) {
            broken.emplace("loops", fillLibrary, failingTable(loop), LibraryDamage::ioError);
            file = broken->file();
        } else {
            Store filled = Store::open(file);
            fillLibrary(filled);
        }
        Application app(file);
        std::optional<HeldWriteLock> lock;
        if (failure == PassFailure::heldLock) {
            lock.emplace(app.store());
        }
        Services& services = app.services();
        services.start();

        // The failed pass is told where its work is looked for.
        std::unique_ptr<QWidget> page;
        QString shown;
        const auto shownNow = [&]() -> QString {
            switch (loop) {
            case Loop::chartRecording:
                return shownLabels(*page);
            case Loop::priceCheck:
                return QString::fromStdString(services.monitor().lastError().value_or(""));
            case Loop::publishedPrices:
                break;
            }
            return QString::fromStdString(services.priceSeed().lastRemoteError().value_or(""));
        };
        if (loop == Loop::chartRecording) {
            page = std::make_unique<AppDetailPage>(appRecord(105, "Chart App", 1.99), std::string("us"),
                                                   Platform::iphone, app.context());
            page->resize(1000, 2400);
            page->show();
        }
        QVERIFY2(QTest::qWaitFor([&] { return shownNow().contains(told); }, 20000),
                 qPrintable(u"\u201C%1\u201D is not told:\n%2"_s.arg(told, shownNow())));
        if (page) {
            keepScreenshot(*page, u"rank-history-recording-failed"_s);
        }

        // The next pass runs once the library can be written and read again, or the store answers, and records.
        lock.reset();
        if (broken) {
            broken->mend();
        }
        failingPages.reset();
        ModelContext library(app.store());
        switch (loop) {
        case Loop::chartRecording:
            QCOMPARE(library.fetchCount<ChartSnapshot>(), std::int64_t(0));
            // A pass that recorded nothing is not the day's recording.
            QVERIFY(!services.clients().chartHistory.lastRun());
            app.timer->advance(Services::kChartRecordingInterval);
            QTRY_COMPARE_WITH_TIMEOUT(library.fetchCount<ChartSnapshot>(), std::int64_t(6), 20000);
            QTRY_VERIFY(!services.chartRecordingFailure());
            QTRY_VERIFY2(!shownNow().contains(u"couldn't be recorded"_s), qPrintable(shownNow()));
            break;
        case Loop::priceCheck:
            QVERIFY(!services.monitor().lastRefresh());
            app.timer->advance(std::chrono::hours(services.monitor().intervalHours()));
            QTRY_VERIFY_WITH_TIMEOUT(services.monitor().lastRefresh().has_value(), 20000);
            QVERIFY2(!services.monitor().lastError(), services.monitor().lastError().value_or("").c_str());
            break;
        case Loop::publishedPrices: {
            // The next check, as Deals makes it, is due at once: the failed one recorded no time.
            const std::int64_t recorded = library.fetchCount<PricePoint>();
            const PublishedPriceCheck next = QCoro::waitFor(services.priceSeed().checkPublished("us", false));
            QVERIFY2(!next.failure, next.failure.value_or("").c_str());
            QVERIFY(next.imported);
            QCOMPARE(library.fetchCount<PricePoint>(), recorded + 2);
            break;
        }
        }
    }

    void anAutomaticUpdateCheckThatFailsIsToldAndTriedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("told");
        QTest::newRow("the feed answers 503")
            << 503 << QString() << int(UpdateCheckOutcome::unreachableFeed) << QString::fromUtf8(kUnreachableFeed);
        QTest::newRow("the feed answers garbage")
            << 200 << u"<html>maintenance</html>"_s << int(UpdateCheckOutcome::brokenFeed)
            << u"The update information couldn't be read. Try again later."_s;
    }

    // An automatic update check whose answer could not be had or read is told in Settings › Updates,
    // records no time, and the next automatic check runs on its own and records its time.
    void anAutomaticUpdateCheckThatFailsIsToldAndTriedAgain()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, outcome);
        QFETCH(QString, told);
        m_fake->answer(kFeedPath, status == 200 ? FakeReply::json(body.toStdString()) : FakeReply::withStatus(status));
        const ScopedEnv feed(UpdaterService::kFeedVariable, m_fake->url(kFeedPath));
        std::filesystem::path file = AppPaths::dataDir() / "updates.store";
        Application app(file);
        UpdaterService& updater = app.services().updater();
        app.services().start();
        QTRY_COMPARE(updater.lastOutcome(), std::optional(UpdateCheckOutcome(outcome)));

        GeneralSettingsTab settings(app.context(), [] {});
        settings.show();
        auto* failureLine = settings.findChild<QLabel*>(u"updateCheckFailure"_s);
        QVERIFY(failureLine != nullptr);
        QVERIFY(failureLine->isVisibleTo(&settings));
        QCOMPARE(failureLine->text(), told);
        if (status != 200) {
            keepScreenshot(settings, u"settings-update-check-failed"_s);
        }
        QVERIFY(!updater.lastUpdateCheckDate());

        m_fake->answer(kFeedPath, FakeReply::json(kCurrentFeed));
        app.timer->advance(UpdaterService::kLookInterval);
        QTRY_COMPARE(updater.lastOutcome(), std::optional(UpdateCheckOutcome::upToDate));
        QVERIFY(updater.lastUpdateCheckDate());
        QVERIFY(!failureLine->isVisibleTo(&settings));
    }
};

KORVANE_QTEST_MAIN(BackgroundLoopFailuresTest)
#include "BackgroundLoopFailuresTest.moc"
