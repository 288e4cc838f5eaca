/*
 * Runs the price services against a fake web store, a real store in per-test folders and a
 * hand-moved time, and checks what they save, signal and tell. A test queues web answers, builds
 * the service it needs from the shared fixture, drives its coroutine to the end with `await`, then
 * reads the outcome from the service, the database, the defaults and the server's request log.
 * Time passes for the services when a test assigns `m_now`, which their clock lambdas read at each
 * call. Answers and stored rows have to be in place before the awaited call, since the service
 * reads them while it runs.
 */
#include "app/AppDefaults.h"
#include "app/DealsService.h"
#include "app/Notifier.h"
#include "app/PriceSeedService.h"
#include "app/StoreWorker.h"
#include "app/WatchlistMonitor.h"
#include "models/AlertRecord.h"
#include "models/WatchedApp.h"
#include "platform/Store.h"
#include "services/CatalogClient.h"
#include "services/DataStore.h"
#include "services/ITunesClient.h"
#include "support/AppRecord.h"
#include "support/ClockJumpRows.h"
#include "support/FakeClock.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeStore.h"
#include "support/QtTestMain.h"
#include "support/RefusedWrites.h"
#include "support/RowFolders.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <filesystem>
#include <fstream>

using namespace korvane;
using korvane::test::FakeNotificationServer;
using korvane::test::FakeReply;

namespace {

/// Runs a task to its end while the event loop serves the workers; also one that ends without waiting.
template <typename T>
T await(QCoro::Task<T> task)
{
    // The nested loop lets worker threads and network replies resume the coroutine on this thread.
    // `loop`, `done` and `result` live in this frame and are captured by reference, so the
    // function may not return before the coroutine has ended.
    QEventLoop loop;
    bool done = false;
    // An optional of void is ill-formed, so a void task stores a bool in its place. The optional
    // also spares T a default constructor.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto run = [&]() -> QCoro::Task<> {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result = true;
        } else {
            result = co_await std::move(task);
        }
        done = true;
        loop.quit();
    };
    // The wrapper runs at once up to its first real suspension. Its task is kept in a local so
    // that the coroutine still has an owner while the loop runs.
    auto running = run();
    // A task that ended without suspending has already called `quit()`, which does nothing to a
    // loop that is not running yet. Entering `exec()` then would wait forever, hence the flag.
    if (!done) {
        loop.exec();
    }
    if constexpr (!std::is_void_v<T>) {
        // The result is set by now: the loop is left only after `done`, and `done` follows the
        // assignment.
        return std::move(*result);
    }
}

// 2026-03-10 12:00:00 UTC.
constexpr Date kNoon = Date::fromUnixTime(1773144000.0);

// Builds a lookup answer with one app. `std::to_string` writes six decimals, so 2.99 becomes
// 2.990000, which JSON reads as the same number. `formatted` goes in unescaped and so must not
// hold quotes or backslashes.
FakeReply soldFor(std::int64_t trackId, double price, const std::string& formatted)
{
    return FakeReply::json(R"({"resultCount":1,"results":[{"trackId":)" + std::to_string(trackId) +
                           R"(,"trackName":"Sketches","price":)" + std::to_string(price) + R"(,"formattedPrice":")" +
                           formatted + R"(","currency":"USD"}]})");
}

/// Never waits: hours of the loop pass only when a test says so.
class NoTimer : public LoopTimer
{
public:
    // Ignores the duration and completes without suspending: true until `cancel()` has been
    // called, false from then on.
    QCoro::Task<bool> sleepFor(std::chrono::seconds) override { co_return !m_cancelled; }

    void cancel() override { m_cancelled = true; }

private:
    bool m_cancelled = false;
};

// Two price points for app 77 in the us storefront, which is where the expected counts of 2 come
// from. `generatedAt` is the stamp that the bundled import records.
const char* const kSeed = R"({"schema": 1, "generatedAt": "2026-03-01T06:00:00Z", "storefronts": [
  {"country": "us", "apps": {"77": {"n": "Sketches", "c": "USD", "p": [{"d": "2026-02-01", "v": 4.99}, {"d": "2026-02-20", "v": 1.99}]}}}]})";

} // namespace

// QtTest runs the private slots as tests on one single object, with `init` before and `cleanup`
// after each of them and each data row. State left in a member would therefore reach the next test
// unless `init` renews it.
class PriceServicesTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<DataStore> m_database;
    std::unique_ptr<AppDefaults> m_defaults;
    test::FakeClock m_clock;
    // Takes the address of `m_clock`, so it has to stay declared after it: members are built in
    // order of declaration and destroyed in reverse.
    test::FakeSleeper m_sleeper{&m_clock};
    Date m_now = kNoon;

private slots:

    // The folders come first because `Store::open()` is given no path, and the store comes before
    // the database that is built on it. A new FakeStore gives each test its own answers and a
    // request count starting at zero.
    void init()
    {
        m_folders.begin();
        m_web = std::make_unique<test::FakeStore>();
        m_store = std::make_unique<Store>(Store::open());
        m_database = std::make_unique<DataStore>(*m_store, [this] { return m_now; });
        m_defaults = std::make_unique<AppDefaults>();
        // The object is shared by all tests, and several of them move the time forward; without
        // this the next one would start hours after noon.
        m_now = kNoon;
    }

    void cleanup()
    {
        // Work still queued on the global pool may use the database, so it has to finish before
        // the database and the store go away.
        QThreadPool::globalInstance()->waitForDone();
        // Torn down in the reverse order of `init`: the database was built on the store.
        m_database.reset();
        m_store.reset();
        // Asked only after both resets, as a store still held by the fixture would count as left
        // open. A text that is not empty fails the test that has just run.
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    // Follows a drop from 4.99 to 2.99 through the whole chain: lookup answer, event, saved
    // AlertRecord, desktop notification. The saved row holds the old price, the fake web store the
    // new one.
    void aPriceDropBecomesOneAlertAndOneNotification()
    {
        FakeNotificationServer server;
        QVERIFY(server.registered());
        Notifier notifier;
        ITunesApp record = test::appRecord(77, "Sketches", 4.99);
        record.formattedPrice = "$4.99";
        record.currency = "USD";
        WatchedApp row(record, Platform::iphone, "us", kNoon);
        // The monitor is not handed the row itself; it has to find it in the store, so the row is
        // saved before the refresh.
        m_store->mainContext().insert(row);
        m_store->mainContext().save();
        m_web->answer("/lookup", soldFor(77, 2.99, "$2.99"));
        // An empty list is still a full answer: it means no purchases to compare, where an error
        // status would end up in `lastError()`.
        m_web->answer("/api/apps/v1/catalog/us/apps", FakeReply::json(R"({"data":[]})"));

        StoreHosts hosts;
        // Sends the lookups to the local fake server instead of the default host.
        hosts.searchBase = m_web->baseUrl();
        ITunesClient client(hosts, {&m_clock, &m_sleeper, true, std::chrono::seconds(5)});
        CatalogClient catalog({m_web->baseUrl(), &m_sleeper, nullptr});
        NoTimer timer;
        StoreWorker worker(*m_store);
        WatchlistMonitor monitor({client, catalog, *m_database, notifier, *m_defaults, timer,
                                  *QThreadPool::globalInstance(), worker, [this] {
                                      return m_now;
                                  }});
        // Attached before the refresh so that both changes are caught: one to true at the start,
        // one back to false at the end. A count of 2 also shows that the flag does not flicker in
        // between.
        QSignalSpy refreshing(&monitor, &WatchlistMonitor::isRefreshingChanged);

        await(monitor.refresh());
        QVERIFY(!monitor.isRefreshing());
        QCOMPARE(refreshing.count(), 2);
        // Exactly noon, because the monitor takes the time from the injected lambda and not from
        // the system clock.
        QCOMPARE(monitor.lastRefresh(), std::optional(kNoon));
        // Every request answered: nothing to tell.
        QVERIFY(!monitor.lastError());
        QCOMPARE(monitor.recentEvents().size(), std::size_t(1));
        const auto& event = monitor.recentEvents().front();
        QCOMPARE(event.kind, PriceAlertEvent::Kind::priceDrop);

        const auto alerts = m_store->mainContext().fetch<AlertRecord>({});
        QCOMPARE(alerts.size(), std::size_t(1));
        QCOMPARE(alerts.front().trackId, 77);
        QCOMPARE(alerts.front().newPriceText, std::string("$2.99"));

        // The expected notification is built from the same event, so its identifier and body are
        // compared with what `from` yields rather than with a copied text.
        const auto notification = AlertNotification::from(event, false);
        QCOMPARE(notification.identifier, QString("alert-") + QString::fromStdString(event.id()));
        // The request reaches the notification server asynchronously; QTRY_COMPARE keeps the event
        // loop running until it arrives or the time runs out.
        QTRY_COMPARE(server.requests().size(), std::size_t(1));
        QCOMPARE(server.requests().front().summary, QString("Sketches dropped in price"));
        QCOMPARE(server.requests().front().body, notification.body);

        // The same price again raises nothing.
        await(monitor.refresh());
        // The lookup still answers 2.99, but the first refresh has made that the known price, so
        // there is no further drop and the count stays at one.
        QCOMPARE(m_store->mainContext().fetch<AlertRecord>({}).size(), std::size_t(1));
        QCOMPARE(server.requests().size(), std::size_t(1));
    }

    // Takes one monitor through three refreshes: nothing answered, only the prices answered,
    // everything answered. `lastError()` describes the latest check, while `lastRefresh()` is set
    // as soon as the prices were had.
    void aFailedLookupIsKeptAsTheLastError()
    {
        Notifier notifier;
        ITunesApp record = test::appRecord(77, "Sketches");
        WatchedApp row(record, Platform::iphone, "us", kNoon);
        m_store->mainContext().insert(row);
        m_store->mainContext().save();
        m_web->answer("/lookup", FakeReply::withStatus(400));
        StoreHosts hosts;
        hosts.searchBase = m_web->baseUrl();
        ITunesClient client(hosts, {&m_clock, &m_sleeper, true, std::chrono::seconds(5)});
        CatalogClient catalog({m_web->baseUrl(), &m_sleeper, nullptr});
        NoTimer timer;
        StoreWorker worker(*m_store);
        // No clock is passed here, so the test asks only whether a refresh time exists, not which
        // one.
        WatchlistMonitor monitor(
            {client, catalog, *m_database, notifier, *m_defaults, timer, *QThreadPool::globalInstance(), worker});
        await(monitor.refresh());
        // No storefront answered: no time of a check, and the failure in the store's own words.
        QCOMPARE(monitor.lastError(),
                 std::optional<std::string>("Couldn't check prices: Apple's server returned an error (HTTP 400)."));
        QVERIFY(!monitor.lastRefresh());
        QVERIFY(monitor.recentEvents().empty());

        // The prices answer, the in-app purchases do not: the check counts, and what it missed is told.
        m_web->answer("/lookup", soldFor(77, 0.99, "$0.99"));
        m_web->answer("/api/apps/v1/catalog/us/apps", FakeReply::withStatus(400));
        await(monitor.refresh());
        // The two are independent: a partly answered check has a time and an error side by side.
        QVERIFY(monitor.lastRefresh());
        QCOMPARE(monitor.lastError(), std::optional<std::string>("In-app purchase prices couldn't be checked: Apple's "
                                                                 "server returned an error (HTTP 400)."));

        // Until a check gets every answer.
        m_web->answer("/api/apps/v1/catalog/us/apps", FakeReply::json(R"({"data":[]})"));
        await(monitor.refresh());
        QVERIFY(!monitor.lastError());
    }

    // Covers two calculations that need no request, which is why the client may keep its default
    // hosts here.
    void intervalAndMerging()
    {
        Notifier notifier;
        ITunesClient client(StoreHosts{}, {&m_clock, &m_sleeper, true, std::chrono::seconds(5)});
        CatalogClient catalog({m_web->baseUrl(), &m_sleeper, nullptr});
        NoTimer timer;
        StoreWorker worker(*m_store);
        WatchlistMonitor monitor(
            {client, catalog, *m_database, notifier, *m_defaults, timer, *QThreadPool::globalInstance(), worker});
        // Pairs of stored value and hours used. Zero and negatives fall back to 4, values from 1
        // to 168 are kept, and larger ones are cut to 168. The last one would overflow if turned
        // into seconds first: 9e15 times 3600 is about 3.2e19, above the 64-bit limit of about
        // 9.2e18.
        for (const auto& [stored, hours] : std::vector<std::pair<long long, long long>>{
                 {0, 4}, {-3, 4}, {1, 1}, {3, 3}, {168, 168}, {169, 168}, {9'000'000'000'000'000, 168}}) {
            m_defaults->set(SettingsKeys::priceCheckIntervalHours.key, stored);
            QCOMPARE(monitor.intervalHours(), hours);
        }
        // A missing setting gives the same 4 hours as an unusable one.
        m_defaults->remove(SettingsKeys::priceCheckIntervalHours.key);
        QCOMPARE(monitor.intervalHours(), 4);

        using Kind = PriceAlertEvent::Kind;
        // Purchase events for one and the same app, differing only in kind, so that the merge has
        // a single group to form.
        const auto purchase = [](Kind kind) {
            return PriceAlertEvent{1, "A", kind, "$1", "$2", {}, std::string("Coins"), {}};
        };
        // Three purchase drops of app 1 with a price drop of app 2 among them, to show that the
        // purchases need not be adjacent to be merged.
        const std::vector<PriceAlertEvent> events{purchase(Kind::purchaseDrop),
                                                  purchase(Kind::purchaseDrop),
                                                  {2, "B", Kind::priceDrop, "$4.99", "$2.99", {}, {}, {}},
                                                  purchase(Kind::purchaseDrop)};
        // Four events become two. The price drop passes through unchanged and comes first,
        // although a purchase led the input; the merged event follows. Its name carries the count,
        // and its price texts are emptied because no single pair of prices fits three purchases.
        auto merged = WatchlistMonitor::collapsePurchaseEvents(events);
        QCOMPARE(merged.size(), std::size_t(2));
        QCOMPARE(merged[0].trackId, 2);
        QCOMPARE(merged[1].kind, Kind::purchaseDrop);
        QCOMPARE(merged[1].purchaseName, std::optional<std::string>("3 in-app purchases"));
        QVERIFY(merged[1].oldPriceText.empty() && merged[1].newPriceText.empty());
        // A drop and a rise of the same app still make one event. It is reported as a rise here,
        // and the count covers both.
        merged = WatchlistMonitor::collapsePurchaseEvents({purchase(Kind::purchaseDrop), purchase(Kind::purchaseRise)});
        QCOMPARE(merged.size(), std::size_t(1));
        QCOMPARE(merged[0].kind, Kind::purchaseRise);
        QCOMPARE(merged[0].purchaseName, std::optional<std::string>("2 in-app purchases"));
    }

    void theBundledSeedIsImportedOncePerSeed()
    {
        QTemporaryDir folder;
        const auto path = folder.filePath("price-seed.json");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the import reads it.
        std::ofstream(path.toStdString()) << kSeed;
        PriceSeedService seeds({*m_database, *m_defaults, *QThreadPool::globalInstance(), std::nullopt});

        await(seeds.importBundledIfNeeded(path));
        QVERIFY(seeds.lastImport());
        // One inserted point for each entry under "p" in the seed.
        QCOMPARE(seeds.lastImport()->pointsInserted, 2);
        QCOMPARE(m_defaults->defaults().string("priceSeedImportedStamp"),
                 std::optional<std::string>("2026-03-01T06:00:00Z"));
        QCOMPARE(m_database->priceHistory(77, "us").size(), std::size_t(2));

        // Created after the first import, so it counts only what the second call does. The stored
        // stamp already equals the seed's `generatedAt`, so the second call ends without a new
        // import.
        QSignalSpy imports(&seeds, &PriceSeedService::lastImportChanged);
        await(seeds.importBundledIfNeeded(path));
        QCOMPARE(imports.count(), 0);

        // The seed that ships with the application is a valid document.
        PriceSeedService shipped({*m_database, *m_defaults, *QThreadPool::globalInstance(), std::nullopt});
        // Without a path the service takes its own bundled document. `lastImport()` belongs to the
        // object and starts empty, so a value here shows that the document was read and processed,
        // even with no point added.
        await(shipped.importBundledIfNeeded());
        QVERIFY(shipped.lastImport());
        QCOMPARE(shipped.lastImport()->pointsInserted, 0);
    }

    // Checks which requests are sent and when. Each expected count is the total so far: two after
    // the first check (manifest and file), still two at five hours, three at seven.
    void thePublishedFileIsFetchedWhenDue()
    {
        const std::string base = "/file/halvercot-prices/v1/";
        // The "file" entry has no effect: the request expected below goes to `changes-us.json.gz`,
        // a name made from the storefront. The upper-case "US" comes back in lower case.
        m_web->answer(base + "manifest.json",
                      FakeReply::json(R"({"schema":1,"generatedAt":"2026-03-09T00:00:00Z","storefronts":[)"
                                      R"({"country":"US","file":"../../etc/passwd"},{"country":"gb"}]})"));
        FakeReply file = FakeReply::json(kSeed);
        file.gzip = true;
        m_web->answer(base + "changes-us.json.gz", file);
        PriceSeedService seeds({*m_database, *m_defaults, *QThreadPool::globalInstance(), m_web->url(base), [this] {
                                    return m_now;
                                }});

        // True means that new prices were imported, not merely that the check went well; the later
        // calls return false without any error.
        QVERIFY(await(seeds.refreshPublishedIfDue("us", false)));
        QCOMPARE(m_web->requestsFor(base + "changes-us.json.gz").size(), std::size_t(1));
        QCOMPARE(seeds.publishedStorefronts(), (std::vector<std::string>{"us", "gb"}));
        QVERIFY(!seeds.lastRemoteError());
        // The record holds the manifest's `generatedAt` of 9 March, not the 1 March written in the
        // file itself. The next manifest is compared with this value.
        QCOMPARE(m_database->importRecord("remote-us"), parseIso8601("2026-03-09T00:00:00Z"));

        // Five hours later nothing is asked; seven hours later the manifest is, but the file is up to date.
        m_now = kNoon.addingSeconds(5 * 3600);
        QVERIFY(!await(seeds.refreshPublishedIfDue("us", false)));
        QCOMPARE(m_web->requestCount(), std::size_t(2));
        // Past the six hours, so the manifest is fetched again. Its stamp equals the import
        // record, so the file is not requested and the total rises by one only.
        m_now = kNoon.addingSeconds(7 * 3600);
        QVERIFY(!await(seeds.refreshPublishedIfDue("us", false)));
        QCOMPARE(m_web->requestCount(), std::size_t(3));

        // With true as second argument the six hours are not waited for, yet an empty storefront
        // still yields false.
        QVERIFY(!await(seeds.refreshPublishedIfDue("", true)));
        // gb is listed but has no file: the host answers 404.
        QVERIFY(!await(seeds.refreshPublishedIfDue("gb", true)));
        QCOMPARE(seeds.lastRemoteError(), std::optional<std::string>("Price data server returned 404."));
    }

    // A check stamped while the clock ran ahead counts as made now: the six hours run from now, never
    // to the stamp.
    void aPublishedCheckStampedAheadOfTheClockCountsAsMadeNow_data() { test::addClockJumpRows(); }

    void aPublishedCheckStampedAheadOfTheClockCountsAsMadeNow()
    {
        QFETCH(double, aheadSeconds);
        const std::string manifest = "/file/halvercot-prices/v1/manifest.json";
        m_web->answer(manifest, FakeReply::json(R"({"schema":1,"storefronts":[{"country":"us"}]})"));
        // Written straight into the defaults before the service exists, as if an earlier run had
        // left it there.
        QVERIFY(m_defaults->set("priceSeedLastWebCheck.us", formatIso8601(kNoon.addingSeconds(aheadSeconds))));
        PriceSeedService seeds({*m_database, *m_defaults, *QThreadPool::globalInstance(),
                                m_web->url("/file/halvercot-prices/v1/"), [this] {
                                    return m_now;
                                }});

        // At noon the check counts as just made, so nothing is sent. Seven hours later it is due,
        // however far ahead the stamp lies. Taken literally, a stamp one day ahead would hold the
        // next check back for 30 hours.
        QVERIFY(!await(seeds.refreshPublishedIfDue("us", false)));
        QCOMPARE(m_web->requestCount(), std::size_t(0));
        m_now = kNoon.addingSeconds(7 * 3600);
        await(seeds.refreshPublishedIfDue("us", false));
        QCOMPARE(m_web->requestsFor(manifest).size(), std::size_t(1));
    }

    // A refused write must leave no trace that the seed was imported. An import record or stamp
    // kept by mistake would make the next run skip the seed, and its prices would be missing for
    // good.
    void aSeedThatCannotBeSavedIsImportedAgainNextTime()
    {
        const std::string base = "/file/halvercot-prices/v1/";
        m_web->answer(base + "manifest.json",
                      FakeReply::json(R"({"schema":1,"generatedAt":"2026-03-09T00:00:00Z","storefronts":[)"
                                      R"({"country":"us"}]})"));
        m_web->answer(base + "changes-us.json.gz", FakeReply::json(kSeed));
        QTemporaryDir folder;
        const auto path = folder.filePath("price-seed.json");
        std::ofstream(path.toStdString()) << kSeed;
        PriceSeedService seeds({*m_database, *m_defaults, *QThreadPool::globalInstance(), m_web->url(base), [this] {
                                    return m_now;
                                }});
        // Told with the store's own reason.
        const auto toldUnsaved = [&seeds] {
            const std::string told = seeds.lastRemoteError().value_or("");
            return told.starts_with("Price data couldn't be saved: ") && told.size() > 30;
        };

        // Only the table of price points refuses writes, so import records could still be saved;
        // the checks below show that they are not.
        test::refuseWrites(m_store->file(), "ZPRICEPOINT");
        await(seeds.importBundledIfNeeded(path));
        QVERIFY2(toldUnsaved(), seeds.lastRemoteError().value_or("").c_str());
        QVERIFY(!await(seeds.refreshPublishedIfDue("us", true)));
        QVERIFY2(toldUnsaved(), seeds.lastRemoteError().value_or("").c_str());
        // Both imports have failed by now, so each of their marks is checked: the import result,
        // the points, the two database records and the two stamps in the defaults.
        QVERIFY(!seeds.lastImport());
        QVERIFY(m_database->priceHistory(77, "us").empty());
        QVERIFY(!m_database->importRecord("bundled"));
        QVERIFY(!m_database->importRecord("remote-us"));
        QVERIFY(!m_defaults->defaults().string("priceSeedImportedStamp"));
        QVERIFY(!m_defaults->defaults().string("priceSeedRemoteStamp.us"));

        // Once the store takes the points, the next runs import both documents and record them.
        test::allowWrites(m_store->file(), "ZPRICEPOINT");
        // Forced, because the time has not moved since the failed check.
        QVERIFY(await(seeds.refreshPublishedIfDue("us", true)));
        QCOMPARE(seeds.lastImport()->pointsInserted, 2);
        QVERIFY(!seeds.lastRemoteError());
        QCOMPARE(m_database->importRecord("remote-us"), parseIso8601("2026-03-09T00:00:00Z"));
        // Both documents hold the same two points. The second import is still recorded under its
        // own name and date, while the history stays at 2 instead of growing to 4.
        await(seeds.importBundledIfNeeded(path));
        QCOMPARE(m_database->importRecord("bundled"), parseIso8601("2026-03-01T06:00:00Z"));
        QCOMPARE(m_database->priceHistory(77, "us").size(), std::size_t(2));
    }

    // Without a base address the check fails like one whose host cannot be found, so callers see
    // an ordinary failure text and need no special case.
    void withoutAHostThePublishedDataIsUnreachable()
    {
        PriceSeedService seeds({*m_database, *m_defaults, *QThreadPool::globalInstance(), std::nullopt});
        QVERIFY(!await(seeds.refreshPublishedIfDue("us", false)));
        QCOMPARE(seeds.lastRemoteError(),
                 std::optional<std::string>("A server with the specified hostname could not be found."));
        // Nothing was answered: no check is stamped.
        QVERIFY(!m_defaults->defaults().string("priceSeedLastWebCheck.us"));
    }

    // Two rows fail at the manifest and two at the file, the latter with a valid manifest that
    // lists us. Each place fails once by status and once by an unreadable body.
    void aFailedPublishedCheckIsNotStampedAndIsToldAgainAfterARestart_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<int>("manifestStatus");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fileStatus");
        const QString manifest = QString::fromLatin1(R"({"schema":1,"storefronts":[{"country":"us"}]})");
        QTest::newRow("the manifest answers 503") << QString() << 503 << QString() << 200;
        QTest::newRow("the manifest is garbage")
            << QStringLiteral("<html>maintenance</html>") << 200 << QString() << 200;
        QTest::newRow("the file answers 404") << manifest << 200 << QString() << 404;
        QTest::newRow("the file is garbage") << manifest << 200 << QStringLiteral("{\"schema\":") << 200;
    }

    // A check whose published prices could not be had records no time: in this run it waits its six
    // hours and its failure stands; after a restart it is due at once and is told again.
    void aFailedPublishedCheckIsNotStampedAndIsToldAgainAfterARestart()
    {
        QFETCH(QString, manifest);
        QFETCH(int, manifestStatus);
        QFETCH(QString, file);
        QFETCH(int, fileStatus);
        const std::string base = "/file/halvercot-prices/v1/";
        // The body counts only with status 200; any other status is sent without it.
        const auto reply = [](const QString& body, int status) {
            return status == 200 ? FakeReply::json(body.toStdString()) : FakeReply::withStatus(status);
        };
        m_web->answer(base + "manifest.json", reply(manifest, manifestStatus));
        m_web->answer(base + "changes-us.json.gz", reply(file, fileStatus));
        // Each call builds a new service on the same database and defaults. The second one
        // therefore stands for a restarted application: it knows what was stored, but nothing the
        // first kept in memory.
        const auto makeSeeds = [this, &base] {
            return std::make_unique<PriceSeedService>(PriceSeedService::Collaborators{
                *m_database, *m_defaults, *QThreadPool::globalInstance(), m_web->url(base), [this] {
                    return m_now;
                }});
        };
        std::optional<std::string> told;
        {
            const auto seeds = makeSeeds();
            const PublishedPriceCheck check = await(seeds->checkPublished("us", false));
            QVERIFY(check.asked);
            QVERIFY(check.failure && !check.failure->empty());
            told = check.failure;
            QVERIFY(!m_defaults->defaults().string("priceSeedLastWebCheck.us"));

            // One hour is less than six, so nothing is requested. `asked` is false, yet the
            // earlier failure is handed out again; an empty failure would read as success.
            m_now = kNoon.addingSeconds(3600);
            const std::size_t asked = m_web->requestCount();
            const PublishedPriceCheck standing = await(seeds->checkPublished("us", false));
            QVERIFY(!standing.asked);
            QCOMPARE(standing.failure, told);
            QCOMPARE(m_web->requestCount(), asked);
        }
        // Still one hour after the failure. The first service would wait, but the new one finds no
        // stored time and asks at once.
        const auto restarted = makeSeeds();
        const std::size_t asked = m_web->requestCount();
        const PublishedPriceCheck again = await(restarted->checkPublished("us", false));
        QVERIFY(again.asked);
        QCOMPARE(again.failure, told);
        QVERIFY(m_web->requestCount() > asked);
        QVERIFY(!m_defaults->defaults().string("priceSeedLastWebCheck.us"));
    }

    // A storefront asked about while its check is still under way is told that check's outcome, not
    // an untold "no failure" that reads as prices had.
    void aCheckAskedWhileAnotherIsUnderWayTellsItsOutcome()
    {
        const std::string base = "/file/halvercot-prices/v1/";
        m_web->answer(base + "manifest.json", FakeReply::withStatus(503));
        PriceSeedService seeds({*m_database, *m_defaults, *QThreadPool::globalInstance(), m_web->url(base), [this] {
                                    return m_now;
                                }});
        // Not awaited on purpose: the coroutine starts right away and stops at its first wait,
        // which leaves the check under way when the next call is made.
        auto underWay = seeds.checkPublished("us", false);
        // Written in upper case to show that the storefront is normalised before it is matched
        // with the running check. `asked` is false because this call sent nothing of its own.
        const PublishedPriceCheck meanwhile = await(seeds.checkPublished("US", false));
        QVERIFY(!meanwhile.asked);
        QVERIFY2(meanwhile.failure && !meanwhile.failure->empty(), "the check under way was told as answered");
        // The task may already have ended while the line above ran the loop. `await` copes with
        // that, as a finished task keeps its result.
        const PublishedPriceCheck first = await(std::move(underWay));
        QVERIFY(first.asked);
        QCOMPARE(meanwhile.failure, first.failure);
    }

    void aDealScanRecordsTheCurrentPrices()
    {
        // The starting price is recorded at noon and the scan runs an hour later, so 1.99 becomes
        // a second, later point and the fall from 4.99 counts as a deal.
        m_database->recordApps({[] {
                                   ITunesApp app = test::appRecord(77, "Sketches", 4.99);
                                   app.formattedPrice = "$4.99";
                                   app.currency = "USD";
                                   return app;
                               }()},
                               "us");
        m_now = kNoon.addingSeconds(3600);
        m_web->answer("/lookup", soldFor(77, 1.99, "$1.99"));
        StoreHosts hosts;
        hosts.searchBase = m_web->baseUrl();
        ITunesClient client(hosts, {&m_clock, &m_sleeper, true, std::chrono::seconds(5)});
        DealsService deals(client, *m_database, *QThreadPool::globalInstance(), [this] { return m_now; });
        std::vector<std::optional<std::string>> progress;
        // Reads the value at the moment of each signal, which keeps the sequence: the text while
        // scanning, then empty at the end.
        connect(&deals, &DealsService::scanProgressChanged, this, [&] { progress.push_back(deals.scanProgress()); });

        const auto found = await(deals.scan("us"));
        QCOMPARE(found.deals.size(), std::size_t(1));
        QVERIFY(!deals.isScanning());
        QCOMPARE(deals.knownCount(), 1);
        // Nothing is watched or collected here, so the one known app falls under "other", in the
        // singular.
        QCOMPARE(deals.lastScanSummary(), std::optional<std::string>("Checked 1 other"));
        QCOMPARE(progress, (std::vector<std::optional<std::string>>{"Checking 1 app\u2026", std::nullopt}));
        // The same scan at the same time again tells the views nothing new.
        QSignalSpy summaryChanges(&deals, &DealsService::lastScanSummaryChanged);
        QSignalSpy scanTimeChanges(&deals, &DealsService::lastScanChanged);
        // `m_now` has not moved and the summary comes out the same, so neither property changes
        // and neither signal is sent.
        await(deals.scan("us"));
        QCOMPARE(summaryChanges.count(), 0);
        QCOMPARE(scanTimeChanges.count(), 0);
        // Nothing was recorded for gb. Loading it also switches `knownCount()` to that storefront,
        // from 1 to 0.
        QCOMPARE(await(deals.loadDeals("gb")).deals.size(), std::size_t(0));
        QCOMPARE(deals.knownCount(), 0);
        QVERIFY(await(deals.scan("gb")).deals.empty());

        // The arguments are checked, watched, collected and known. The rest is 300 - 3 - 0 = 297,
        // and as only 300 of 1000 known apps were checked, the text says how those were chosen. A
        // collected count of zero is left out.
        QCOMPARE(DealsService::summary(300, 3, 0, 1000),
                 std::string("Checked 3 watched + 297 least-recently-checked of 1000 known"));
        // All 40 known apps were checked, so the rest, 40 - 5 - 2 = 33, is simply called "others".
        QCOMPARE(DealsService::summary(40, 5, 2, 40), std::string("Checked 5 watched + 2 collected + 33 others"));
        // 360 - 350 - 10 leaves nothing, so the part about others is dropped.
        QCOMPARE(DealsService::summary(360, 350, 10, 360), std::string("Checked 350 watched + 10 collected"));
    }

    // A scan whose prices the library could not keep is no scan: told with the library's reason, its time
    // and summary are not recorded, and the next scan records them.
    void aDealScanWhosePricesCouldNotBeSavedIsNoScan()
    {
        // Recorded before writes are refused, so the app is known and the scan has something to
        // check.
        m_database->recordApps({test::appRecord(77, "Sketches", 4.99)}, "us");
        m_web->answer("/lookup", soldFor(77, 1.99, "$1.99"));
        StoreHosts hosts;
        hosts.searchBase = m_web->baseUrl();
        ITunesClient client(hosts, {&m_clock, &m_sleeper, true, std::chrono::seconds(5)});
        DealsService deals(client, *m_database, *QThreadPool::globalInstance(), [this] { return m_now; });

        test::refuseWrites(m_store->file(), "ZPRICEPOINT");
        // The returned deals are not looked at; what matters is the state the service keeps after
        // the failed save.
        await(deals.scan("us"));
        QCOMPARE(deals.lastScanError(),
                 std::optional<std::string>("The prices checked couldn't be saved: Refused by the test."));
        QVERIFY(!deals.lastScan());
        QVERIFY(!deals.lastScanSummary());

        test::allowWrites(m_store->file(), "ZPRICEPOINT");
        await(deals.scan("us"));
        QVERIFY(!deals.lastScanError());
        QCOMPARE(deals.lastScan(), std::optional<Date>(m_now));
        // The last point of the history is the newest price, which shows that the repeated scan
        // really stored it.
        QCOMPARE(m_database->priceHistory(77, "us").back().price, 1.99);
    }
};

// The class is declared in a .cpp file, so the moc output included below has to be compiled with
// it; it holds the meta-object through which QtTest finds the slots.
KORVANE_QTEST_MAIN(PriceServicesTest)
#include "PriceServicesTest.moc"
#include "platform/SettingsKeys.h"
