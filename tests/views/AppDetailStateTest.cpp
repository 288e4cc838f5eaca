/*
 * Exercises the state behind an app's detail page, the loader that fetches its record and the
 * runner that restarts its tasks, with no network and no window on screen. Loader tests replace
 * the database and the lookup with FakeSources, whose answers come from a thread pool, so they run
 * the event loop until the status leaves loading. State tests build a page over the shared
 * AppStateRig, feed it through setters or through the window's settings, and read back task keys,
 * shown sections and derived values. Runner tests hold answers behind a Gate, so that a key can
 * change while its old answer is still on the way. The rig is reset before each test and data row.
 */
#include "views/detail/AppDetailState.h"

#include "models/DetailLayout.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/QtTestMain.h"
#include "views/detail/loaders/AppDetailLoader.h"
#include "views/detail/loaders/DetailTaskRunner.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// A database and a lookup that answer from the test's records and count their calls.
struct FakeSources
{
    // Two loads can overlap when a reference changes midway, so each callback takes this before it
    // touches the fields below.
    std::mutex lock;
    // Answers for its own trackId alone. Left unset, the cache misses and the loader goes on to
    // the lookup.
    std::optional<ITunesApp> cached;
    // May hold several apps at once; the lookup picks out the one asked for.
    std::vector<ITunesApp> found;
    bool lookupFails = false;
    int lookups = 0;
    std::vector<std::int64_t> recorded;
    std::string recordedCountry;

    // The callbacks capture this, so the object must outlive the loader and its work on the pool.
    // Tests declare it before the loader, which destroys it after the loader.
    AppDetailLoader::Sources sources()
    {
        AppDetailLoader::Sources made;
        made.cachedApp = [this](std::int64_t trackId, const std::string&) -> std::optional<ITunesApp> {
            const std::lock_guard guard(lock);
            return cached && cached->trackId == trackId ? cached : std::nullopt;
        };
        made.lookup = [this](const std::vector<std::int64_t>& ids, const std::string&, const CancelToken&) {
            const std::lock_guard guard(lock);
            // Counted before the failure check, so that a lookup that throws counts too.
            ++lookups;
            if (lookupFails) {
                throw std::runtime_error("offline");
            }
            std::vector<ITunesApp> answer;
            for (const ITunesApp& app : found) {
                // Compares with the first id alone, so ids must not be empty. With 7 and 8 in
                // found and 8 asked for, the answer is the record of 8; with no match it is an
                // empty list, not an error.
                if (app.trackId == ids.front()) {
                    answer.push_back(app);
                }
            }
            return answer;
        };
        made.recordApps = [this](const std::vector<ITunesApp>& apps, const std::string& country) {
            const std::lock_guard guard(lock);
            for (const ITunesApp& app : apps) {
                recorded.push_back(app.trackId);
            }
            recordedCountry = country;
        };
        // The pool is one the test can reach as well, so that waitForDone() can tell when the
        // lookups are over.
        made.pool = QThreadPool::globalInstance();
        return made;
    }
};

// Storefront and platform are fixed, and tests vary the id and the name. The "us" given here is
// the country that must come back in recordedCountry.
AppRef ref(std::int64_t trackId, std::string name = "Weather Pro")
{
    return {trackId, "us", Platform::iphone, std::move(name)};
}

// The flag changes nothing but the text in the third field. Whether points count as daily ones is
// decided by the setter they are handed to.
RankPointData rank(int position, bool daily)
{
    return {Date::now(), position, daily ? "topFree" : "catalog", std::nullopt};
}

OwnedApp owned(std::int64_t trackId, std::string country)
{
    OwnedApp app;
    app.trackId = trackId;
    app.country = std::move(country);
    return app;
}

// The country matters here: the page counts an app as watched for its own storefront alone.
WatchedApp watched(std::int64_t trackId, std::string country)
{
    WatchedApp app;
    app.trackId = trackId;
    app.country = std::move(country);
    return app;
}

/// Holds a loader's answer until the test lets it through.
class Gate : public QObject
{
    Q_OBJECT

signals:
    // One emission resumes the loaders waiting at that moment; one that begins to wait later needs
    // another.
    void opened();
};

} // namespace

class AppDetailStateTest : public QObject
{
    Q_OBJECT

    test::AppStateRig m_app;

    // The page gets the test object as its parent, so tests do not delete it. Passing no country
    // makes it follow the storefront of the main window, while a given one stays fixed.
    AppDetailState* page(ITunesApp app, std::optional<std::string> country = std::string("us"),
                         std::optional<Platform> platform = Platform::iphone)
    {
        return new AppDetailState(std::move(app), std::move(country), platform, *m_app.state, this);
    }

    // The answer comes back to this thread through the event loop, which QTRY_VERIFY keeps running
    // while it checks the status again and again.
    void waitFor(AppDetailLoader& loader) { QTRY_VERIFY(loader.status() != AppDetailLoader::Status::loading); }

private slots:

    // Qt Test calls this before each test function and each data row. Pages opened without a
    // storefront take "us" from here, which then shows in their task keys.
    void init()
    {
        m_app.reset();
        m_app.state->setCountry("us");
        m_app.state->setPlatform(Platform::iphone);
    }

    void loaderTakesTheCachedRecordWithoutALookup()
    {
        FakeSources fake;
        fake.cached = test::appRecord(7, "Cached");
        AppDetailLoader loader(ref(7), fake.sources());
        loader.start();
        waitFor(loader);
        QCOMPARE(loader.status(), AppDetailLoader::Status::loaded);
        QCOMPARE(loader.app()->trackName, "Cached");
        QCOMPARE(fake.lookups, 0);
        // A record taken from the cache is not written back to it.
        QVERIFY(fake.recorded.empty());
    }

    void loaderLooksUpAndRecordsWhatItFound()
    {
        FakeSources fake;
        fake.found = {test::appRecord(7, "Found")};
        AppDetailLoader loader(ref(7), fake.sources());
        loader.start();
        waitFor(loader);
        QCOMPARE(loader.app()->trackName, "Found");
        // One record, written once. The country checked next is the one of the reference, as the
        // record itself is not asked for it here.
        QCOMPARE(fake.recorded, std::vector<std::int64_t>{7});
        QCOMPARE(fake.recordedCountry, "us");
    }

    void loaderFailsThenTriesAgain_data()
    {
        // A lookup can fail in two ways: it answers with an empty list, as found is empty in both
        // rows, or it throws. The loader must end as failed for either.
        QTest::addColumn<bool>("lookupFails");
        QTest::newRow("empty lookup") << false;
        QTest::newRow("lookup error") << true;
    }

    void loaderFailsThenTriesAgain()
    {
        QFETCH(bool, lookupFails);
        FakeSources fake;
        fake.lookupFails = lookupFails;
        AppDetailLoader loader(ref(7), fake.sources());
        loader.start();
        waitFor(loader);
        QCOMPARE(loader.status(), AppDetailLoader::Status::failed);
        QVERIFY(!loader.app());

        fake.lookupFails = false;
        fake.found = {test::appRecord(7, "Back")};
        // Attached after the first failure, so that it counts the retry alone: one change to
        // loading and one to loaded, which makes 2.
        QSignalSpy statuses(&loader, &AppDetailLoader::statusChanged);
        loader.tryAgain();
        // No event has been handled since tryAgain(), so the call itself must have moved the
        // status.
        QCOMPARE(loader.status(), AppDetailLoader::Status::loading);
        waitFor(loader);
        QCOMPARE(loader.app()->trackName, "Back");
        // One lookup for the failed try and one for the retry.
        QCOMPARE(fake.lookups, 2);
        QCOMPARE(statuses.count(), 2);
    }

    void loaderForgetsThePreviousAppWhenTheReferenceChanges()
    {
        FakeSources fake;
        fake.found = {test::appRecord(7, "First"), test::appRecord(8, "Second")};
        AppDetailLoader loader(ref(7), fake.sources());
        loader.start();
        waitFor(loader);
        loader.setRef(ref(8, "Second"));
        // Checked before the event loop runs again: setRef() itself must forget the old app and
        // begin the new load, with no second start(). Otherwise the page would show the first app
        // under the second one's name.
        QCOMPARE(loader.status(), AppDetailLoader::Status::loading);
        QVERIFY(!loader.app());
        waitFor(loader);
        QCOMPARE(loader.app()->trackId, 8);
    }

    void loaderDropsTheAnswerForAnOldReference()
    {
        FakeSources fake;
        fake.found = {test::appRecord(7, "First"), test::appRecord(8, "Second")};
        AppDetailLoader loader(ref(7), fake.sources());
        loader.start();
        // The first load is still on the worker: its answer must not show for the second app.
        loader.setRef(ref(8, "Second"));
        waitFor(loader);
        QCOMPARE(loader.app()->trackId, 8);
        // Both lookups are over and their answers handed back: the first one's is dropped.
        QThreadPool::globalInstance()->waitForDone();
        // waitForDone() covers the work on the pool alone; handling events lets a late answer
        // reach the loader. If the answer for 7 were not dropped, it would replace 8 here.
        QCoreApplication::processEvents();
        QCOMPARE(loader.app()->trackId, 8);
    }

    void failureTextQuotesTheName()
    {
        QCOMPARE(AppDetailLoader::failureDescription(u"Notes"_s),
                 u"\u201CNotes\u201D could not be loaded. It may no longer be available on this storefront."_s);
    }

    // A key joins with dashes the values its task depends on, so that a change of one of them
    // gives another key and the runner starts the task again. "dev-0-us-iphone-true" holds the
    // artist id, 0 when the record has none, then the storefront, the platform and whether the
    // section is shown. With no story ids yet, the stories key has two dashes in a row.
    void taskKeysFollowTheirParts()
    {
        ITunesApp app = test::appRecord(123, "Weather");
        auto* state = page(app);
        QCOMPARE(state->taskKey(DetailTask::history), u"history-123-us"_s);
        QCOMPARE(state->taskKey(DetailTask::enrichment), u"enrich-123-us"_s);
        QCOMPARE(state->taskKey(DetailTask::stories), u"stories--us-true"_s);
        QCOMPARE(state->taskKey(DetailTask::developer), u"dev-0-us-iphone-true"_s);
        QCOMPARE(state->taskKey(DetailTask::bundles), u"bundles-123-us-false-true"_s);
        QCOMPARE(state->taskKey(DetailTask::lookup), u"lookup-123-us-iphone"_s);
        QCOMPARE(state->taskKey(DetailTask::screenshots), u"shots-123-us-iphone-true"_s);
        QCOMPARE(state->taskKey(DetailTask::promotionalText), u"promo-123-us-false"_s);
        QCOMPARE(state->printActionId(), u"123-us"_s);

        AppEnrichment enrichment;
        // Several ids are joined by a comma inside their part of the key, so "11" and "22" become
        // "11,22".
        enrichment.editorialStoryIds = {"11", "22"};
        state->setEnrichment(enrichment);
        QCOMPARE(state->taskKey(DetailTask::stories), u"stories-11,22-us-true"_s);

        // A looked-up record with another id, an artist, a kind and a description moves its keys,
        // but never the lookup's own.
        ITunesApp fresh = test::appRecord(124, "Weather");
        fresh.artistId = 55;
        fresh.kind = "mac-software";
        fresh.description = "Forecasts";
        state->setLookedUp(fresh);
        QCOMPARE(state->taskKey(DetailTask::history), u"history-124-us"_s);
        // A Mac app's page is a Mac page, whatever platform it was opened for.
        QCOMPARE(state->taskKey(DetailTask::developer), u"dev-55-us-mac-true"_s);
        QCOMPARE(state->taskKey(DetailTask::bundles), u"bundles-124-us-true-true"_s);
        QCOMPARE(state->taskKey(DetailTask::promotionalText), u"promo-124-us-true"_s);
        // The lookup keeps the id and platform the page was opened with. If its own answer of 124
        // and Mac moved this key, the task would start again because of what it had just found.
        QCOMPARE(state->taskKey(DetailTask::lookup), u"lookup-123-us-iphone"_s);
    }

    void hiddenSectionsTurnTheirFlagsOffAndAreNotDrawn()
    {
        auto* state = page(test::appRecord(123));
        QSignalSpy changes(state, &AppDetailState::changed);
        const DetailLayout layout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                  {DetailSection::featuredIn, DetailSection::moreByDeveloper, DetailSection::bundles,
                                   DetailSection::screenshots, DetailSection::reviews});
        // The layout reaches the page through the stored setting, as encoded text, not through a
        // call on the page. The page must notice the write and announce it.
        m_app.defaults->set("detailSectionLayout", layout.encoded());
        QVERIFY(changes.count() >= 1);
        QCOMPARE(state->taskKey(DetailTask::stories), u"stories--us-false"_s);
        QCOMPARE(state->taskKey(DetailTask::developer), u"dev-0-us-iphone-false"_s);
        QCOMPARE(state->taskKey(DetailTask::bundles), u"bundles-123-us-false-false"_s);
        QCOMPARE(state->taskKey(DetailTask::screenshots), u"shots-123-us-iphone-false"_s);
        const auto shown = state->shownSections();
        // Reviews is the section that proves the hiding: the default layout shows it even without
        // data, while the other four hidden ones would be absent anyway as long as their lists are
        // empty.
        QVERIFY(std::find(shown.begin(), shown.end(), DetailSection::reviews) == shown.end());
        QCOMPARE(shown.front(), DetailSection::priceHistory);
    }

    void sectionsFollowTheLayoutOrderAndSkipEmptyLists()
    {
        auto* state = page(test::appRecord(123));
        // The default layout: lists not yet loaded take no place.
        std::vector<DetailSection> expected = {
            DetailSection::priceHistory, DetailSection::rankHistory,    DetailSection::storefrontComparison,
            DetailSection::whatsNew,     DetailSection::versionHistory, DetailSection::ratings,
            DetailSection::reviews,      DetailSection::inAppPurchases, DetailSection::description,
            DetailSection::information};
        QCOMPARE(state->shownSections(), expected);

        // One entry is enough for a list to take its place in the layout: featured stories come
        // first and the developer's apps last.
        state->setDeveloperApps({test::appRecord(5)});
        state->setEditorialStories({EditorialStory{}});
        QCOMPARE(state->shownSections().front(), DetailSection::featuredIn);
        QCOMPARE(state->shownSections().back(), DetailSection::moreByDeveloper);

        // A reordered layout is followed.
        std::vector<DetailSection> order(kAllDetailSections.rbegin(), kAllDetailSections.rend());
        // Both lists are still filled, so reversing the order with nothing hidden swaps the two
        // ends.
        m_app.defaults->set("detailSectionLayout", DetailLayout(order, {}).encoded());
        QCOMPARE(state->shownSections().front(), DetailSection::moreByDeveloper);
        QCOMPARE(state->shownSections().back(), DetailSection::featuredIn);
    }

    void aPageWithoutStorefrontFollowsTheMainWindow()
    {
        auto* state = page(test::appRecord(123), std::nullopt, std::nullopt);
        // Filled in the order of kAllDetailTasks, so that the same index finds a task's old key
        // after the switch.
        std::vector<QString> before;
        for (DetailTask task : kAllDetailTasks) {
            before.push_back(state->taskKey(task));
        }
        QSignalSpy changes(state, &AppDetailState::changed);
        m_app.state->setCountry("de");
        QCOMPARE(changes.count(), 1);
        for (std::size_t i = 0; i < kAllDetailTasks.size(); ++i) {
            // The old key is the failure message, as the loop alone would not tell which task kept
            // it.
            QVERIFY2(state->taskKey(kAllDetailTasks[i]) != before[i], qPrintable(before[i]));
        }
        // The platform is the one the page opened for: a switch of the window's does not change it.
        m_app.state->setPlatform(Platform::mac);
        QCOMPARE(changes.count(), 1);
        // The storefront comes from the window, the platform from the moment the page was opened.
        QCOMPARE(state->taskKey(DetailTask::developer), u"dev-0-de-iphone-true"_s);

        auto* fixed = page(test::appRecord(9));
        QSignalSpy fixedChanges(fixed, &AppDetailState::changed);
        m_app.state->setCountry("fr");
        QCOMPARE(fixedChanges.count(), 0);
        QCOMPARE(fixed->country(), "us");
    }

    void rankPointsPreferTwoDailyPoints_data()
    {
        QTest::addColumn<int>("daily");
        QTest::addColumn<int>("catalog");
        QTest::addColumn<bool>("fromDaily");
        QTest::addColumn<int>("count");
        // Two daily points are the fewest that win over the stored ones: 2 daily against 10 stored
        // give the 2, but 1 daily against 3 stored gives the 3. A single daily point is used when
        // nothing is stored, and with no points at all the answer is not marked as daily.
        QTest::newRow("two daily over ten stored") << 2 << 10 << true << 2;
        QTest::newRow("one daily under three stored") << 1 << 3 << false << 3;
        QTest::newRow("one daily alone") << 1 << 0 << true << 1;
        QTest::newRow("one stored alone") << 0 << 1 << false << 1;
        QTest::newRow("nothing") << 0 << 0 << false << 0;
    }

    void rankPointsPreferTwoDailyPoints()
    {
        QFETCH(int, daily);
        QFETCH(int, catalog);
        QFETCH(bool, fromDaily);
        QFETCH(int, count);
        auto* state = page(test::appRecord(1));
        // The vector repeats one point as often as the row says: 2 gives two daily points at
        // position 3. A count of 0 gives an empty list.
        state->setSnapshotRanks(std::vector<RankPointData>(static_cast<std::size_t>(daily), rank(3, true)));
        state->setRankHistory(std::vector<RankPointData>(static_cast<std::size_t>(catalog), rank(9, false)));
        const RankPoints points = state->rankPoints();
        QCOMPARE(points.fromDailyRecords, fromDaily);
        QCOMPARE(static_cast<int>(points.points.size()), count);
    }

    void ownedAndWatchedAndRating()
    {
        ITunesApp app = test::appRecord(42);
        // An average without ratings behind it does not count: 4.5 from 0 ratings must give no
        // rating.
        app.userRatingCount = 0;
        app.averageUserRating = 4.5;
        auto* state = page(app);
        QVERIFY(!state->effectiveRating());

        // Not known before the lists are read, nor after a read that failed.
        QCOMPARE(state->watching(), std::optional<bool>());
        QCOMPARE(state->ownership(), std::optional<bool>());
        // The outer braces make an optional that holds a list. A list without the app answers
        // false, while no list at all means not known. The entry for "de" does not count on a page
        // for "us".
        state->setWatchedApps({{watched(42, "de")}});
        QCOMPARE(state->watching(), std::optional<bool>(false));
        state->setWatchedApps({{watched(42, "de"), watched(42, "us")}});
        QCOMPARE(state->watching(), std::optional<bool>(true));
        // A failed read takes back the earlier true instead of keeping it, and its text is kept
        // for the page to show.
        state->setWatchedApps(std::nullopt, QStringLiteral("Couldn't read the watchlist: disk I/O error."));
        QCOMPARE(state->watching(), std::optional<bool>());
        QCOMPARE(state->watchedReadFailure(), QStringLiteral("Couldn't read the watchlist: disk I/O error."));

        // Unlike watching, ownership ignores the storefront: the app owned in "jp" counts as owned
        // on the "us" page.
        state->setOwnedApps({{owned(42, "jp"), owned(7, "us")}});
        QCOMPARE(state->ownership(), std::optional<bool>(true));
        // Holds the ids of the whole list, not just this page's app, and as a set in ascending
        // order.
        QCOMPARE(state->ownedTrackIds(), (std::optional<std::set<std::int64_t>>({7, 42})));
        state->setOwnedApps(std::nullopt);
        QCOMPARE(state->ownership(), std::optional<bool>());

        ITunesApp rated = app;
        rated.userRatingCount = 12;
        // The bars add up to the rating count: 1 + 1 + 2 + 3 + 5 = 12.
        rated.ratingHistogram = std::vector<int>{1, 1, 2, 3, 5};
        state->setLookedUp(rated);
        QCOMPARE(state->effectiveRating()->count, 12);
        QCOMPARE(state->effectiveRating()->value, 4.5);
        AppEnrichment enrichment;
        enrichment.rating = AppRating{3.9, 800, std::nullopt};
        state->setEnrichment(enrichment);
        // The rating from the enrichment goes before the one from the lookup: 800 ratings, not 12.
        QCOMPARE(state->effectiveRating()->count, 800);
    }

    void needsLookupUntilARecordArrives()
    {
        ITunesApp described = test::appRecord(1);
        described.description = "Text";
        // A description in the record the page was opened with makes the lookup needless.
        QVERIFY(!page(described)->needsLookup());
        auto* state = page(test::appRecord(1));
        QVERIFY(state->needsLookup());
        // This record has no description either. That it arrived is what counts; otherwise an app
        // without a description would need a lookup for ever.
        state->setLookedUp(test::appRecord(1));
        QVERIFY(!state->needsLookup());
    }

    void tasksRestartOnlyWhenTheirKeyChangesAndDropStaleAnswers()
    {
        auto* state = page(test::appRecord(123), std::nullopt, std::nullopt);
        DetailTaskRunner runner(*state);
        Gate gate;
        QStringList started;
        QStringList applied;
        const auto loaderFor = [&](DetailTask task) {
            return [&, task](CancelToken) -> QCoro::Task<DetailTaskRunner::Change> {
                // Read before the wait, so that it names the storefront the task was started for.
                // After the wait, taskKey() could already give the key for "de".
                const QString key = state->taskKey(task);
                started << key;
                co_await qCoro(&gate, &Gate::opened);
                // The loader hands back a change for the runner to run, so applied lists the
                // answers the runner accepted, not those that merely arrived.
                co_return [&applied, key] {
                    applied << key;
                };
            };
        };
        runner.setLoader(DetailTask::history, loaderFor(DetailTask::history));
        runner.setLoader(DetailTask::stories, loaderFor(DetailTask::stories));
        QVERIFY(started.isEmpty());

        runner.start();
        // No event has been handled since start(): both loaders run as far as their wait inside
        // that call.
        QCOMPARE(started, (QStringList{u"history-123-us"_s, u"stories--us-true"_s}));
        // A change that moves no key starts nothing.
        state->setPromotionalText(std::string("Now faster"));
        QCOMPARE(started.size(), 2);

        // The storefront moves both keys: the answers for the old one are dropped.
        m_app.state->setCountry("de");
        // The two started for "us" and the two for "de". All four have reached the gate by now.
        QCOMPARE(started.size(), 4);
        emit gate.opened();
        QTRY_COMPARE(applied, (QStringList{u"history-123-de"_s, u"stories--de-true"_s}));

        // Hiding the featured section restarts the stories task alone.
        m_app.defaults->set("detailSectionLayout", DetailLayout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                                                {DetailSection::featuredIn})
                                                       .encoded());
        // The history key holds no section flag, so it stays as it was and the count goes from 4
        // to 5.
        QCOMPARE(started.last(), u"stories--de-false"_s);
        QCOMPARE(started.size(), 5);

        // Leaving the screen cancels what is under way; coming back starts every task again.
        runner.stop();
        emit gate.opened();
        QCoreApplication::processEvents();
        // The stories task was waiting at the gate when stop() came, so its answer must not be
        // added to the two already applied.
        QCOMPARE(applied.size(), 2);
        runner.start();
        // Both keys are what they were before stop(), yet both tasks run again, which takes the
        // count from 5 to 7.
        QCOMPARE(started.size(), 7);
        // Lets the loaders still waiting end, as a page's own would.
        runner.stop();
        emit gate.opened();
        QCoreApplication::processEvents();
    }

    void currentAppStaysWithTheLatestPage()
    {
        auto* first = page(test::appRecord(1, "A"));
        auto* second = page(test::appRecord(2, "B"));
        first->appeared();
        second->appeared();
        QCOMPARE(m_app.state->currentApp()->trackId, 2);
        // The second page has appeared before the first one goes, as when one covers the other. A
        // page that leaves may clear the current app only if it is still its own.
        first->disappeared();
        QCOMPARE(m_app.state->currentApp()->trackId, 2);
        second->disappeared();
        QVERIFY(!m_app.state->currentApp());
    }
};

KORVANE_QTEST_MAIN(AppDetailStateTest)
#include "AppDetailStateTest.moc"
