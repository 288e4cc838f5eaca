/*
 * Runs DemoDataService against a fake store server and a real library file, from loading the
 * sample to removing it. The service takes apps from the paid and free charts, looks up their
 * records, writes the library through StoreWorker and leaves a mark that the sample is loaded; its
 * return value, lastResult() and the fetched rows are then checked. A test sets the server's
 * answers on its Fixture before it starts a load. Beside the full run, the tests cover missing
 * charts, a full disk and a second operation started while one runs.
 */
#include "app/DemoDataService.h"

#include "app/StoreWorker.h"
#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "services/ChartsService.h"
#include "services/DataStore.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"
#include "support/FullDisk.h"
#include "support/QtTestMain.h"
#include "support/SaveThreads.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <nlohmann/json.hpp>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;

namespace {

// Both charts are segments of this one page, so a test that wants a free or a paid chart puts it
// in the answer for this path.
constexpr const char* kChartPage = "/us/mac/charts/36";

// Ids 1 to 6 are paid, 7 to 10 free; 1, 2, 3 and 5 share a genre.
nlohmann::json record(std::int64_t id)
{
    // The second and third prices sit on either side of a limit: at 1.0 the sample sets no target
    // price, at 1.01 it does.
    const double prices[] = {4.99, 1.0, 1.01, 9.99, 2.49, 19.99};
    nlohmann::json app{
        {"trackId", id}, {"trackName", "App " + std::to_string(id)}, {"kind", "mac-software"}, {"currency", "USD"}};
    // Only ids 1 to 6 index the array; a higher id takes the 0.0 branch, which also keeps the
    // index in range.
    app["price"] = id <= 6 ? prices[id - 1] : 0.0;
    app["primaryGenreName"] = (id == 1 || id == 2 || id == 3 || id == 5) ? "Productivity" : "Utilities";
    return app;
}

// Answers a lookup with record() for the ids it is asked about, so the charts alone decide which
// apps a test has.
const auto lookupReply = test::lookupAnswer([](std::int64_t id) { return record(id).dump(); });

/// Holds a step until the test opens it.
class Gate : public QObject
{
    Q_OBJECT

signals:
    // Emitted by the test itself; a price seed step waiting on it through qCoro then goes on.
    void opened();
};

template <typename T>
T await(QCoro::Task<T> task)
{
    // Runs an event loop until the task ends, so that replies and worker results can arrive while
    // the test function waits.
    return QCoro::waitFor(std::move(task));
}

} // namespace

class DemoDataServiceTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Search and web requests both go to the fake server. The client and the scraper each call
        // this while the Fixture is being built, so the server must exist by then.
        StoreHosts hosts(const FakeStore& server) const
        {
            StoreHosts result;
            result.searchBase = server.baseUrl();
            result.webBase = server.baseUrl();
            return result;
        }

        explicit Fixture(const std::filesystem::path& file)
            : store(Store::open(file))
        {
            // A chart without a segment on the page has no feed either: Apple published none.
            fake.answerPrefix("/us/rss/", FakeReply::json(R"({"feed":{"entry":[]}})"));
        }

        // The order of these members matters, since each is built from earlier ones: hosts() needs
        // the running server, the sleeper needs the clock, and the data store, context and worker
        // need the open store. Destruction goes the other way, so the service ends before anything
        // it refers to.
        FakeStore fake;
        test::FakeClock clock;
        test::FakeSleeper sleeper{&clock};
        ITunesClient client{hosts(fake), {&clock, &sleeper}};
        ChartsPageScraper scraper{hosts(fake)};
        ChartsService charts{client, scraper};
        Store store;
        DataStore dataStore{store};
        ModelContext context{store};
        StoreWorker worker{store};
        DemoDataService service{charts, dataStore, worker};

        /// Whether the library holds the mark of a sample loaded and not removed since.
        bool sampleMarked() { return dataStore.importRecord(DemoDataService::kSampleMarkerKey).has_value(); }
    };

    // One folder for all the tests of the class, so each Fixture needs a file name of its own or
    // it would open another test's library.
    QTemporaryDir m_folder;

    std::filesystem::path storeFile(const char* name) const
    {
        return std::filesystem::path(m_folder.path().toStdString()) / name;
    }

private slots:

    void theSampleLoadsFromTheChartsAndIsRemovedWithEverythingElse()
    {
        Fixture f(storeFile("load.store"));
        f.fake.answer(kChartPage, FakeReply::html(test::chartPageWithSegments(
                                      R"({"chart":"top-paid","shelves":[{"items":[{"adamId":"1"},{"adamId":"2"},)"
                                      R"({"adamId":"3"},{"adamId":"4"},{"adamId":"5"},{"adamId":"6"}]}]},)"
                                      R"({"chart":"top-free","shelves":[{"items":[{"adamId":"7"},{"adamId":"8"},)"
                                      R"({"adamId":"2"},{"adamId":"9"},{"adamId":"10"}]}]})")));
        f.fake.answerWith("/lookup", lookupReply);
        // The user's own collection is kept by the load and deleted by the removal.
        AppCollection own("Mine", "folder");
        // Saved before SaveThreads is built, because this save runs on the main thread and would
        // otherwise spoil the check that the service saves only off it.
        f.context.insert(own);
        f.context.save();
        test::SaveThreads saves(f.store);

        int priceSeedSteps = 0;
        std::string refreshed;
        // Two steps take part in a load: one without arguments, and a refresh that is given the
        // storefront and whether to force it. Both lambdas hold references to the locals above,
        // which outlive the awaited load.
        f.service.setPriceSeed({[&]() -> QCoro::Task<> {
                                    ++priceSeedSteps;
                                    co_return;
                                },
                                [&](std::string country, bool force) -> QCoro::Task<> {
                                    refreshed = country + (force ? " forced" : "");
                                    ++priceSeedSteps;
                                    co_return;
                                }});
        QVERIFY(!f.sampleMarked());
        QVERIFY(await(f.service.loadSampleData("us", Platform::mac)));

        QCOMPARE(priceSeedSteps, 2);
        QCOMPARE(refreshed, std::string("us forced"));
        // The ten apps are the distinct ids of both charts: six paid ones and 7, 8, 9 and 10. App
        // 2 stands in both charts and is counted once.
        QCOMPARE(f.service.lastResult(), std::optional<QString>(QStringLiteral(
                                             "Added 8 watched, 2 collections, 3 saved searches, 10 in My Apps, "
                                             "3 staged to compare.")));
        QVERIFY(!f.service.isWorking());
        QVERIFY(!f.service.progress());
        QVERIFY(saves.savedOnlyOffTheMainThread());
        QVERIFY(f.sampleMarked());
        QCOMPARE(f.service.comparePicks().size(), std::size_t(3));
        // Apps 1, 2, 3 and 5 share a genre; the first three of them are staged, so 5 is left out.
        QCOMPARE(f.service.comparePicks()[2].trackId, std::int64_t(3));

        const auto watched = f.context.fetch<WatchedApp>();
        QCOMPARE(watched.size(), std::size_t(8));
        std::map<std::int64_t, std::optional<double>> targets;
        for (const auto& entry : watched) {
            targets[entry.trackId] = entry.targetPrice;
        }
        // Six tenths of the price, rounded to cents, fits both targets: 4.99 gives 2.994 and so
        // 2.99, 1.01 gives 0.606 and so 0.61. App 2, at exactly 1.0, is watched without a target.
        QCOMPARE(targets.at(1), std::optional<double>(2.99));
        QCOMPARE(targets.at(2), std::optional<double>());
        QCOMPARE(targets.at(3), std::optional<double>(0.61));
        // The six paid apps and the first two free ones make the eight; 9 stands further down the
        // free chart and is not watched.
        QVERIFY(targets.contains(7) && targets.contains(8) && !targets.contains(9));
        // Two collections of the sample and the user's own.
        QCOMPARE(f.context.fetch<AppCollection>().size(), std::size_t(3));
        QCOMPARE(f.context.fetch<CollectionEntry>().size(), std::size_t(9));
        QCOMPARE(f.context.fetch<SavedSearch>().size(), std::size_t(3));
        QCOMPARE(f.context.fetch<OwnedApp>().size(), std::size_t(10));

        // Turned away: the caller keeps the comparison it has.
        QVERIFY(!await(f.service.loadSampleData("us", Platform::mac)));
        // The refusal replaces the summary of the first load, so lastResult() describes the latest
        // call even when that call changed nothing.
        QCOMPARE(f.service.lastResult(), std::optional<QString>(QStringLiteral(
                                             "Sample data is already loaded. Remove it first to load a fresh set.")));

        // Forgets the saves of the load, so that the next check speaks for the removal alone.
        saves.clear();
        await(f.service.removeSampleData());
        QVERIFY(saves.savedOnlyOffTheMainThread());
        // 8 watched, 9 entries, 3 collections, 3 searches, 10 My Apps.
        QCOMPARE(f.service.lastResult(), std::optional<QString>(QStringLiteral("Removed 33 items from the library.")));
        QVERIFY(!f.sampleMarked());
        QVERIFY(f.service.comparePicks().empty());
        QCOMPARE(f.context.fetch<AppCollection>().size(), std::size_t(0));
        QCOMPARE(f.context.fetch<WatchedApp>().size(), std::size_t(0));
        QCOMPARE(f.context.fetch<OwnedApp>().size(), std::size_t(0));

        // Removing from an empty library is not an error: it ends normally and reports a count of
        // 0.
        await(f.service.removeSampleData());
        QCOMPARE(f.service.lastResult(), std::optional<QString>(QStringLiteral("Removed 0 items from the library.")));
    }

    void theResultSaysSomeChartsDidNotRespondOnlyWhenOneDidNot_data()
    {
        // The segments are what the chart page holds for the row. The row's name is used as the
        // name of its store file too, so it must be unique and fit for a file name.
        QTest::addColumn<QString>("segments");
        QTest::addColumn<QString>("result");
        // A short chart is still an answer, so no remark is added. Apps 1, 2 and 7 are watched,
        // and 1 and 2, which share a genre, are staged.
        QTest::newRow("both charts answered, with few apps")
            << QString(R"({"chart":"top-paid","shelves":[{"items":[{"adamId":"1"},{"adamId":"2"}]}]},)"
                       R"({"chart":"top-free","shelves":[{"items":[{"adamId":"7"}]}]})")
            << QString("Added 3 watched, 1 collections, 3 saved searches, 3 in My Apps, 2 staged to compare.");
        // The page lacks the top-free segment and the Fixture's feed has no entries, so the free
        // chart yields nothing and the remark is added. The six paid apps still fill two
        // collections and three places in the comparison.
        QTest::newRow("the free chart answered nothing")
            << QString(R"({"chart":"top-paid","shelves":[{"items":[{"adamId":"1"},{"adamId":"2"},{"adamId":"3"},)"
                       R"({"adamId":"4"},{"adamId":"5"},{"adamId":"6"}]}]})")
            << QString::fromUtf8("Added 6 watched, 2 collections, 3 saved searches, 6 in My Apps, 3 staged to "
                                 "compare. Some charts didn't respond, so this set is smaller than usual — remove and "
                                 "load again for a fuller one.");
    }

    void theResultSaysSomeChartsDidNotRespondOnlyWhenOneDidNot()
    {
        QFETCH(QString, segments);
        QFETCH(QString, result);
        // A new library for each row; with a shared file the second load would be refused because
        // the first row's mark is still there.
        Fixture f(storeFile(QTest::currentDataTag()));
        f.fake.answer(kChartPage, FakeReply::html(test::chartPageWithSegments(segments.toStdString())));
        f.fake.answerWith("/lookup", lookupReply);
        QVERIFY(await(f.service.loadSampleData("us", Platform::mac)));
        QCOMPARE(f.service.lastResult(), std::optional<QString>(result));
    }

    // A full disk refuses the mark that the sample is loaded: nothing of the sample is kept, the
    // result says the library was not saved and the window hears why, so that the next load, once
    // the store takes it, builds the whole sample again.
    void aSampleThatCannotBeMarkedLoadedIsNotKeptAndSaysSo()
    {
        Fixture f(storeFile("unmarked.store"));
        f.fake.answer(kChartPage,
                      FakeReply::html(test::chartPageWithSegments(
                          R"({"chart":"top-paid","shelves":[{"items":[{"adamId":"1"},{"adamId":"2"},)"
                          R"({"adamId":"3"},{"adamId":"4"},{"adamId":"5"},{"adamId":"6"}]}]},)"
                          R"({"chart":"top-free","shelves":[{"items":[{"adamId":"7"},{"adamId":"8"}]}]})")));
        f.fake.answerWith("/lookup", lookupReply);
        // Put in place after the Fixture has opened its store, so that only the load meets the
        // full disk. The optional lets the test end the shortage midway with reset().
        std::optional<test::FullDisk> full(std::in_place, f.store.file());
        QSignalSpy told(&f.worker, &StoreWorker::writeFailed);
        // The warning is expected, and QTest fails the test if it does not come, so this also
        // checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed")));

        QVERIFY(!await(f.service.loadSampleData("us", Platform::mac)));
        QCOMPARE(f.service.lastResult(),
                 std::optional<QString>(QStringLiteral("The sample library could not be saved.")));
        // Retried because the signal may be delivered only after the load has returned. The first
        // argument names the operation that failed, the second carries the database's own message.
        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Load the sample library"));
        QCOMPARE(told.at(0).at(1).toString(), QStringLiteral("database or disk is full"));
        QVERIFY(!f.sampleMarked());
        // The watched apps go together with the refused mark: a failed load leaves no part of the
        // sample behind.
        QCOMPARE(f.context.fetch<WatchedApp>().size(), std::size_t(0));
        QVERIFY(f.service.comparePicks().empty());

        full.reset();
        // Accepted without a removal first, because the failed load left no mark.
        QVERIFY(await(f.service.loadSampleData("us", Platform::mac)));
        // Eight in My Apps here, not ten, since this free chart holds only 7 and 8.
        QCOMPARE(f.service.lastResult(), std::optional<QString>(QStringLiteral(
                                             "Added 8 watched, 2 collections, 3 saved searches, 8 in My Apps, "
                                             "3 staged to compare.")));
        QVERIFY(f.sampleMarked());
    }

    void withoutChartsNothingIsWrittenAndThePaidChartIsTriedAgain()
    {
        Fixture f(storeFile("empty.store"));
        // No chart page is set up for this test and the feeds are empty, so neither chart yields
        // an app.
        QVERIFY(!await(f.service.loadSampleData("us", Platform::mac)));
        QCOMPARE(f.service.lastResult(),
                 std::optional<QString>(QStringLiteral(
                     "Couldn't reach the App Store. Sample data needs the network to fetch real apps.")));
        // Both charts are read from the same page, so one request for each and one further attempt
        // make three.
        QCOMPARE(f.fake.requestsFor(kChartPage).size(), std::size_t(3));
        QVERIFY(!f.sampleMarked());
        QCOMPARE(f.context.fetch<WatchedApp>().size(), std::size_t(0));
    }

    void aSecondOperationWhileOneRunsChangesNothing()
    {
        Fixture f(storeFile("busy.store"));
        Gate gate;
        // The first step waits for the gate, which holds the load at a known point; the refresh
        // step is left empty.
        f.service.setPriceSeed({[&]() -> QCoro::Task<> { co_await qCoro(&gate, &Gate::opened); }, {}});
        // A QCoro task starts at once and runs to its first wait, so the service is already
        // working when the call returns.
        auto load = f.service.loadSampleData("us", Platform::mac);
        QVERIFY(f.service.isWorking());
        const auto progress = f.service.progress();
        // Must come back while the gate is still shut; if the removal queued behind the load, this
        // wait would never end.
        await(f.service.removeSampleData());
        QCOMPARE(f.service.progress(), progress);
        // The refused removal leaves no text either, so it cannot be mistaken for the outcome of
        // the running load.
        QVERIFY(!f.service.lastResult());
        emit gate.opened();
        // The load must finish before the test returns, because it still uses the gate and the
        // Fixture, which are locals here.
        QTRY_VERIFY(!f.service.isWorking());
    }

    void textsOfTheSample()
    {
        // Counts of zero are left out of the sentence: of the six numbers only the second and the
        // last appear. The noun stays plural even for 1.
        QCOMPARE(DemoDataService::summaryText({0, 1, 0, 0, 0, 3}),
                 std::string("Added 1 collections, 3 staged to compare."));
        QCOMPARE(DemoDataService::priceText(4.99, std::string("GBP"), "gb"), std::string("£4.99"));
        // Without a currency the storefront decides the sign, so "us" gives a dollar price.
        QCOMPARE(DemoDataService::priceText(4.99, std::nullopt, "us"), std::string("$4.99"));
    }
};

// The moc include that follows covers Gate as well as the test class, since both declare Q_OBJECT
// in this source file.
KORVANE_QTEST_MAIN(DemoDataServiceTest)
#include "DemoDataServiceTest.moc"
