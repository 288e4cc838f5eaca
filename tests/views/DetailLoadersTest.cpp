/*
 * Runs the detail page's loaders against a fake database and catalog held in memory, then checks
 * what reached the page state and what was asked of the sources. Tests of a single loader await it
 * through run(), which applies the returned change before the test reads the state and the log.
 * The storefront test uses a DetailTaskRunner instead and lets the event loop deliver the answers.
 * A FakeWorld must outlive the loaders made from it, because its callbacks capture it by address.
 * init() puts the shared app state back to storefront gb and platform ipad before each test.
 */
#include "views/detail/loaders/DetailLoaders.h"

#include "models/DetailLayout.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/loaders/DetailLookupLoaders.h"
#include "views/detail/loaders/DetailRelatedLoaders.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// A database and a catalog kept in memory, with a log of what was asked.
struct FakeWorld
{
    // Guards the containers while callbacks run, possibly on pool threads. note() takes it too and
    // it is not recursive, so a callback must call note() before it locks, as they all do here.
    std::mutex lock;
    std::vector<std::string> log;
    // Keyed by the full chart key, such as "chart-ipad-topFree-gb-0". A key no test filled reads
    // as an empty history.
    std::map<std::string, std::vector<DetailSources::DayPosition>> charts;
    std::vector<RankPointData> ranks;
    // While unset, the enrichment source throws, which is how a test plays an unreachable catalog.
    std::optional<AppEnrichment> enrichment;
    std::vector<EditorialStory> stories;
    /// Screenshots of the product page per storefront; a storefront with a gate waits for it.
    std::map<std::string, std::vector<std::string>> shots;
    // Shared futures, so a callback can copy one under the lock and wait on it after letting the
    // lock go.
    std::map<std::string, std::shared_future<void>> gates;
    // Counts finished page reads, not started ones: it goes up after the gate and outside the
    // lock, hence atomic.
    std::atomic<int> pagesRead = 0;

    void note(std::string entry)
    {
        const std::lock_guard guard(lock);
        log.push_back(std::move(entry));
    }

    DetailSources sources()
    {
        DetailSources made;
        made.markViewed = [this](std::int64_t id, const std::string& cc, Platform) {
            note("viewed " + std::to_string(id) + " " + cc);
        };
        made.priceHistory = [](std::int64_t, const std::string&) {
            return std::vector<PricePointData>{{Date::now(), 4.99}, {Date::now(), 2.99}};
        };
        made.purchasePriceHistory = [](std::int64_t, const std::string&) {
            return std::map<std::string, double>{{"Pro", 9.99}};
        };
        made.rankHistory = [this](std::int64_t, const std::string&) {
            const std::lock_guard guard(lock);
            return ranks;
        };
        made.chartPositions = [this](std::int64_t, const std::string& key) {
            note(key);
            const std::lock_guard guard(lock);
            return charts[key];
        };
        // The point goes into ranks, so a later rankHistory call returns it as a real database
        // would.
        made.recordRankPoints = [this](const ChartPosition& position, std::int64_t, const std::string&, Date date) {
            note("recorded " + position.chart);
            const std::lock_guard guard(lock);
            ranks.push_back({date, position.position, position.chart, std::nullopt});
        };
        made.enrichment = [this](std::int64_t, Platform, const std::string&, const CancelToken&) {
            note("enrichment");
            const std::lock_guard guard(lock);
            if (!enrichment) {
                throw std::runtime_error("unreachable");
            }
            return *enrichment;
        };
        made.editorialStories = [this](const std::vector<std::string>& ids, Platform, const std::string&,
                                       const CancelToken&) {
            note("stories " + std::to_string(ids.size()));
            const std::lock_guard guard(lock);
            return stories;
        };
        made.productPage = [this](std::int64_t, const std::string& cc, const CancelToken&) {
            note("page " + cc);
            std::shared_future<void> gate;
            {
                const std::lock_guard guard(lock);
                // The contains() check keeps the lookup from adding an entry. The copy lets the
                // wait happen without the lock; waiting under it would also block the read of the
                // other storefront.
                gate = gates.contains(cc) ? gates[cc] : std::shared_future<void>();
            }
            // Deaf to cancellation on purpose: the late answer must still be dropped.
            if (gate.valid()) {
                gate.wait();
            }
            ++pagesRead;
            const std::lock_guard guard(lock);
            StoreScraper::ProductPage page;
            page.screenshots = shots[cc];
            return page;
        };
        made.pool = QThreadPool::globalInstance();
        return made;
    }
};

/// Runs a loader to its end and applies what it found.
void run(QCoro::Task<DetailTaskRunner::Change> task)
{
    // waitFor spins an event loop until the task is done. An empty change means the loader has
    // nothing to apply, and calling it would fail.
    auto change = QCoro::waitFor(std::move(task));
    if (change) {
        change();
    }
}

} // namespace

class DetailLoadersTest : public QObject
{
    Q_OBJECT

    test::AppStateRig m_app;

private slots:

    void init()
    {
        m_app.reset();
        // The storefront and platform set here show up in the chart keys ("ipad", "gb") and in the
        // "viewed 7 gb" log entry.
        m_app.state->setCountry("gb");
        m_app.state->setPlatform(Platform::ipad);
    }

    void historyMarksTheViewAndPrefersTheFreeChart()
    {
        FakeWorld world;
        // One record a day, as the recorder keeps them: yesterday's and today's.
        const Date today = startOfLocalDay(Date::now());
        // An hour before today's midnight is always yesterday, and startOfLocalDay then takes it
        // to yesterday's midnight. Going back 24 hours instead could land two days back after a
        // 23-hour day.
        world.charts["chart-ipad-topFree-gb-0"] = {{startOfLocalDay(today.addingSeconds(-3600)), 4}, {today, 2}};
        world.charts["chart-ipad-topPaid-gb-0"] = {{today, 9}};
        AppDetailState state(test::appRecord(7), std::nullopt, std::nullopt, *m_app.state);
        DetailLoaders loaders(state, world.sources());
        // Read before the load, so the check measures the one step the load adds and not an
        // absolute value.
        const int revision = m_app.state->historyRevision();
        run(loaders.loadPriceHistory({}));
        QCOMPARE(m_app.state->historyRevision(), revision + 1);
        // Being first in the log shows the view is marked before the charts are read.
        QCOMPARE(world.log.front(), "viewed 7 gb");
        QCOMPARE(state.priceHistory().size(), 2u);
        QCOMPARE(state.previousPurchasePrices().at("Pro"), 9.99);
        QCOMPARE(state.snapshotRanks().size(), 2u);
        for (const RankPointData& point : state.snapshotRanks()) {
            QCOMPARE(point.chart, "topFree");
        }
        // The paid chart is not read when the free one has the app.
        QCOMPARE(std::count(world.log.begin(), world.log.end(), "chart-ipad-topPaid-gb-0"), 0);
    }

    void historyFallsBackToThePaidChart()
    {
        FakeWorld world;
        // Only the paid chart has data. The free key gives an empty list, which sends the loader
        // on to the paid one.
        world.charts["chart-ipad-topPaid-gb-0"] = {{Date::now(), 9}};
        AppDetailState state(test::appRecord(7), std::nullopt, std::nullopt, *m_app.state);
        DetailLoaders loaders(state, world.sources());
        run(loaders.loadPriceHistory({}));
        QCOMPARE(state.snapshotRanks().size(), 1u);
        QCOMPARE(state.snapshotRanks().front().chart, "topPaid");
        QCOMPARE(state.snapshotRanks().front().position, 9);
    }

    void aFailedEnrichmentIsTheEmptyOneAndRecordsNothing()
    {
        FakeWorld world;
        world.ranks = {{Date::now(), 5, "topFree", std::nullopt}};
        AppDetailState state(test::appRecord(7), std::nullopt, std::nullopt, *m_app.state);
        // The state starts with the same single point as the database, so a size of 1 afterwards
        // shows the failure neither added to the history nor cleared it.
        state.setRankHistory(world.ranks);
        DetailLoaders loaders(state, world.sources());
        // The source throws because no enrichment is set. The loader has to turn that into an
        // empty enrichment itself, as run() would let the exception through.
        run(loaders.loadEnrichment({}));
        QCOMPARE(state.enrichment(), AppEnrichment());
        QCOMPARE(state.rankHistory().size(), 1u);
        QCOMPARE(std::count(world.log.begin(), world.log.end(), "recorded topFree"), 0);
    }

    void aChartPositionIsRecordedAndShownAtOnce()
    {
        FakeWorld world;
        AppEnrichment enrichment;
        enrichment.chartPosition = ChartPosition{"topFree", std::nullopt, 3, std::nullopt};
        enrichment.editorialStoryIds = {"11"};
        world.enrichment = enrichment;
        AppDetailState state(test::appRecord(7), std::nullopt, std::nullopt, *m_app.state);
        DetailLoaders loaders(state, world.sources());
        run(loaders.loadEnrichment({}));
        QCOMPARE(state.enrichment().editorialStoryIds, std::vector<std::string>{"11"});
        // The state began without rank history, so the one point with position 3 comes from this
        // load alone.
        QCOMPARE(state.rankHistory().size(), 1u);
        QCOMPARE(state.rankHistory().front().position, 3);
    }

    void storiesAskOnlyWhenShownAndKnown()
    {
        FakeWorld world;
        // A story is ready from the start, so an empty result below means the source was not
        // asked, not that it had nothing.
        world.stories = {EditorialStory{}};
        AppDetailState state(test::appRecord(7), std::nullopt, std::nullopt, *m_app.state);
        DetailLoaders loaders(state, world.sources());
        run(loaders.loadEditorialStories({}));
        QVERIFY(state.editorialStories().empty());

        AppEnrichment enrichment;
        enrichment.editorialStoryIds = {"11", "22"};
        state.setEnrichment(enrichment);
        // Two story ids are known by now, so it is the layout, with featuredIn in its second list,
        // that holds the request back.
        m_app.defaults->set("detailSectionLayout", DetailLayout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                                                {DetailSection::featuredIn})
                                                       .encoded());
        run(loaders.loadEditorialStories({}));
        QVERIFY(state.editorialStories().empty());
        // Covers both runs so far: neither the missing ids nor the layout let a request out.
        QVERIFY(world.log.empty());

        m_app.defaults->remove("detailSectionLayout");
        run(loaders.loadEditorialStories({}));
        QCOMPARE(state.editorialStories().size(), 1u);
        // Both ids travel in one request, and the two earlier runs left no trace.
        QCOMPARE(world.log, std::vector<std::string>{"stories 2"});
    }

    // The storefront changes while the product page of the first one is still being read: the first
    // answer, arriving last, is dropped; the page shows the second storefront's screenshots.
    void anAnswerForAnOldKeyIsDropped()
    {
        FakeWorld world;
        std::promise<void> release;
        // Holds back the gb page until release is set. The de page has no gate and answers at
        // once.
        world.gates["gb"] = release.get_future().share();
        world.shots = {{"gb", {"https://gb.example/1.png"}}, {"de", {"https://de.example/1.png"}}};
        AppDetailState state(test::appRecord(7), std::nullopt, Platform::mac, *m_app.state);
        DetailTaskRunner runner(state);
        DetailLookupLoaders loaders(state, world.sources());
        loaders.attach(runner);
        runner.start();
        // Waits until the gb read has begun; changing the storefront sooner could mean gb is not
        // read at all.
        QTRY_COMPARE(std::count(world.log.begin(), world.log.end(), "page gb"), 1);
        m_app.state->setCountry("de");
        QTRY_COMPARE(state.scrapedScreenshots(), std::optional(world.shots["de"]));
        // Must come before waitForDone(), which would otherwise wait forever on the blocked gb
        // read.
        release.set_value();
        QTRY_COMPARE(world.pagesRead.load(), 2);
        // Waits for the worker to finish, then delivers what it posted to this thread. Without
        // both steps the last check could pass before the late answer had arrived.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(state.scrapedScreenshots(), std::optional(world.shots["de"]));
        runner.stop();
    }

    void developerAppsAreTheOthersOfTheSameKindFirst_data()
    {
        QTest::addColumn<bool>("pageIsMac");
        QTest::addColumn<QString>("found");
        QTest::addColumn<int>("chosen");
        // Track id of the first chosen app. It is 0 and not compared when nothing is chosen.
        QTest::addColumn<std::int64_t>("first");
        // "m" is a Mac app, "s" another; the page's own app is id 1 and always in the list.
        QTest::newRow("only the page's app") << true << u"m"_s << 0 << std::int64_t{0};
        // Ids follow the position: "mss" gives ids 1, 2 and 3. No other Mac app exists, so both
        // others are taken, starting with id 2.
        QTest::newRow("Mac page, others not Mac") << true << u"mss"_s << 2 << std::int64_t{2};
        // Id 3 is another Mac app, so id 2 of the other kind is left out: other kinds only fill in
        // when the page's kind has none.
        QTest::newRow("Mac page, mixed") << true << u"msm"_s << 1 << std::int64_t{3};
        QTest::newRow("iPhone page, mixed") << false << u"smsm"_s << 1 << std::int64_t{3};
        // This row and the next hold both sides of the limit: 13 others are cut to 12, and exactly
        // 12 all stay.
        QTest::newRow("13 others of the kind") << true << u"mmmmmmmmmmmmmm"_s << 12 << std::int64_t{2};
        QTest::newRow("12 others of the kind") << true << u"mmmmmmmmmmmmm"_s << 12 << std::int64_t{2};
    }

    void developerAppsAreTheOthersOfTheSameKindFirst()
    {
        QFETCH(bool, pageIsMac);
        QFETCH(QString, found);
        QFETCH(int, chosen);
        QFETCH(std::int64_t, first);
        std::vector<ITunesApp> apps;
        for (int i = 0; i < found.size(); ++i) {
            ITunesApp app = test::appRecord(i + 1);
            app.kind = found[i] == u'm' ? "mac-software" : "software";
            apps.push_back(app);
        }
        // A separate record with id 1, so the page's app has to be recognised in the list by
        // value, not by address.
        ITunesApp page = test::appRecord(1);
        page.kind = pageIsMac ? "mac-software" : "software";
        const auto result = DetailRelatedLoaders::chooseDeveloperApps(apps, page);
        QCOMPARE(static_cast<int>(result.size()), chosen);
        if (!result.empty()) {
            QCOMPARE(result.front().trackId, first);
        }
    }
};

KORVANE_QTEST_MAIN(DetailLoadersTest)
#include "DetailLoadersTest.moc"
