#include "app/LiveQuery.h"

#include "app/StoreWorker.h"
#include "models/AlertRecord.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/StoreError.h"
#include "support/AppRecord.h"
#include "support/QtTestMain.h"

#include <QSignalSpy>
#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

using namespace korvane;

class LiveQueryTest : public QObject
{
    Q_OBJECT

    std::optional<Store> m_store;
    std::optional<StoreWorker> m_worker;

    void save(auto record)
    {
        auto context = m_store->newContext();
        context->insert(record);
        context->save();
    }

private slots:

    void init()
    {
        static int opened = 0;
        m_store.emplace(Store::open(AppPaths::dataDir() / ("live-" + std::to_string(++opened) + ".store")));
        m_worker.emplace(*m_store);
    }

    void cleanup()
    {
        m_worker.reset();
        m_store.reset();
    }

    void readsAtOnceAndAfterEverySaveOfItsModel()
    {
        save(test::watchedRecord(1));
        std::atomic<int> reads = 0;
        bool onMainThread = true;
        LiveQuery<std::vector<WatchedApp>> query(*m_worker, modelNames<WatchedApp>(), [&](ModelContext& context) {
            ++reads;
            onMainThread = QThread::currentThread() == qApp->thread();
            return context.fetch<WatchedApp>();
        });
        QVERIFY(!query.isLoaded());
        QTRY_VERIFY(query.isLoaded());
        QCOMPARE(query.rows()->size(), std::size_t(1));
        QVERIFY(!onMainThread);

        QSignalSpy changed(&query, &LiveQueryBase::changed);
        save(test::watchedRecord(2));
        QTRY_COMPARE(query.rows()->size(), std::size_t(2));
        QCOMPARE(changed.count(), 1);

        // A save of another model is no reason to read.
        const int before = reads;
        save(AlertRecord());
        QCoreApplication::processEvents();
        m_worker.reset();
        QCoreApplication::processEvents();
        QCOMPARE(reads.load(), before);
    }

    void savesDuringAReadAreCoveredByOneMoreRead()
    {
        std::atomic<int> reads = 0;
        LiveQuery<std::int64_t> query(*m_worker, modelNames<WatchedApp>(), [&](ModelContext& context) {
            ++reads;
            return context.fetchCount<WatchedApp>();
        });
        for (int id = 1; id <= 5; ++id) {
            save(test::watchedRecord(id));
        }
        QTRY_COMPARE(query.rows(), std::optional<std::int64_t>(5));
        m_worker.reset();
        QCoreApplication::processEvents();
        // The first read, and at most one for the saves that came while a read was out, and one after.
        QVERIFY2(reads <= 3, qPrintable(QString::number(reads)));
    }

    // A read that failed says so and why, in SQLite's words; it hands out no rows, not even those
    // read before, and the next read that succeeds ends the failure.
    void aFailedReadIsToldAndHandsOutNoRows()
    {
        // Saved before the query is made, so that no read for its notice is still out when the failing
        // one is asked for.
        save(test::watchedRecord(1));
        std::atomic<bool> fail = false;
        LiveQuery<std::vector<WatchedApp>> query(*m_worker, modelNames<WatchedApp>(), [&fail](ModelContext& context) {
            if (fail) {
                throw StoreError("The store refused a statement: database disk image is malformed",
                                 "database disk image is malformed");
            }
            return context.fetch<WatchedApp>();
        });
        QTRY_COMPARE(query.rows().value_or(std::vector<WatchedApp>{}).size(), std::size_t(1));
        QVERIFY(!query.failed());

        QSignalSpy changed(&query, &LiveQueryBase::changed);
        fail = true;
        query.refresh();
        QTRY_VERIFY(query.failed());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(query.lastError(), std::string("database disk image is malformed"));
        QVERIFY(!query.rows());
        QVERIFY(!query.isLoaded());

        fail = false;
        save(test::watchedRecord(2));
        QTRY_VERIFY(!query.failed());
        QCOMPARE(query.rows()->size(), std::size_t(2));
        QVERIFY(query.isLoaded());
        QVERIFY(query.lastError().empty());
    }

    // Another process's writes send no save notice: a look at the store (the window shown, a page
    // entered) finds them and the queries read again; one whose last read failed reads again then
    // whether or not anything was written.
    void aLookFindsWritesOfAnotherConnectionAndReadsAgainWhatFailed()
    {
        std::atomic<bool> fail = false;
        std::atomic<int> reads = 0;
        LiveQuery<std::int64_t> query(*m_worker, modelNames<WatchedApp>(), [&](ModelContext& context) {
            ++reads;
            if (fail) {
                throw StoreError("disk I/O error");
            }
            return context.fetchCount<WatchedApp>();
        });
        QTRY_COMPARE(query.rows(), std::optional<std::int64_t>(0));

        // Nothing written: a look reads nothing again.
        const int before = reads;
        QSignalSpy looked(&*m_worker, &StoreWorker::lookedForOutsideWrites);
        m_worker->lookForOutsideWrites();
        QTRY_COMPARE(looked.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(reads.load(), before);

        {
            Store other = Store::open(m_store->file());
            auto context = other.newContext();
            WatchedApp elsewhere = test::watchedRecord(7);
            context->insert(elsewhere);
            context->save();
        }
        QCoreApplication::processEvents();
        QCOMPARE(query.rows(), std::optional<std::int64_t>(0));
        m_worker->lookForOutsideWrites();
        QTRY_COMPARE(query.rows(), std::optional<std::int64_t>(1));

        fail = true;
        query.refresh();
        QTRY_VERIFY(query.failed());
        fail = false;
        m_worker->lookForOutsideWrites();
        QTRY_COMPARE(query.rows(), std::optional<std::int64_t>(1));
        QVERIFY(!query.failed());
    }

    // The worker's own saves send their notices: a look after one finds no outside write, so that
    // entering a page after the user's save does not read every query again.
    void aLookAfterTheWorkersOwnSaveReadsNothingAgain()
    {
        std::atomic<int> reads = 0;
        LiveQuery<std::int64_t> query(*m_worker, modelNames<AlertRecord>(), [&](ModelContext& context) {
            ++reads;
            return context.fetchCount<AlertRecord>();
        });
        QTRY_COMPARE(query.rows(), std::optional<std::int64_t>(0));
        const auto settled = [this] {
            for (int round = 0; round < 3; ++round) {
                m_worker->waitForDone();
                m_worker->reader().waitForDone();
                QCoreApplication::processEvents();
            }
        };
        settled();
        // Another model's save: its notice is no reason for this query to read.
        m_worker->write(QStringLiteral("Watch \u201CApp 3\u201D"), [](ModelContext& context) {
            WatchedApp watched = test::watchedRecord(3);
            context.insert(watched);
        });
        settled();
        const int before = reads;
        QSignalSpy looked(&*m_worker, &StoreWorker::lookedForOutsideWrites);
        m_worker->lookForOutsideWrites();
        QTRY_COMPARE(looked.count(), 1);
        settled();
        QCOMPARE(reads.load(), before);
        QCOMPARE(looked.count(), 1);
    }

    void aFirstReadThatFailedLoadsNothing()
    {
        LiveQuery<std::int64_t> query(*m_worker, modelNames<WatchedApp>(),
                                      [](ModelContext&) -> std::int64_t { throw StoreError("disk I/O error"); });
        QTRY_VERIFY(query.failed());
        QVERIFY(!query.isLoaded());
        QCOMPARE(query.lastError(), std::string("disk I/O error"));
    }

    void aQueryGoneBeforeItsAnswerIsLeftAlone()
    {
        save(test::watchedRecord(1));
        // The query lives in memory the test owns, so that a write after its end shows in the bytes.
        using Query = LiveQuery<std::int64_t>;
        alignas(Query) std::array<unsigned char, sizeof(Query)> memory{};
        std::atomic<bool> read = false;
        auto* query = new (memory.data()) Query(*m_worker, modelNames<WatchedApp>(), [&read](ModelContext& context) {
            read = true;
            return context.fetchCount<WatchedApp>();
        });
        query->~Query();
        memory.fill(0xA5);
        // The reader has made its read and posted the answer; an event posted now comes after it.
        m_worker->reader().waitForDone();
        QVERIFY(read);
        bool answerHandled = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&answerHandled] { answerHandled = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(answerHandled);
        QVERIFY(std::all_of(memory.begin(), memory.end(), [](unsigned char byte) { return byte == 0xA5; }));
    }
};

KORVANE_QTEST_MAIN(LiveQueryTest)
#include "LiveQueryTest.moc"
