/*
 * Queues two writes on one worker, the first throwing after its insert, and checks that only the
 * second reaches the store and that the failure is signalled once with its label and reason.
 */
#include "app/StoreWorker.h"

#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/StoreError.h"
#include "support/AppRecord.h"
#include "support/QtTestMain.h"

#include <QSignalSpy>
#include <vector>

using namespace korvane;

namespace {

std::vector<std::int64_t> watchedIds(const Store& store)
{
    std::vector<std::int64_t> ids;
    // A new context reads what was saved, not what the worker's context still holds.
    for (const WatchedApp& app : store.newContext()->fetch<WatchedApp>()) {
        ids.push_back(app.trackId);
    }
    return ids;
}

} // namespace

class StoreWorkerTest : public QObject
{
    Q_OBJECT

private slots:

    // The worker's context is shared by every job: a change that failed halfway must not ride along
    // with the next job's save, and the failure is told.
    void aFailedWriteIsForgottenAndReported()
    {
        Store store = Store::open(AppPaths::dataDir() / "store-worker.store");
        StoreWorker worker(store);
        // The expected warning is registered before the write that logs it; the test fails if it
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, "Korvane: a store write failed: the disk is full");
        QSignalSpy told(&worker, &StoreWorker::writeFailed);
        worker.write(QStringLiteral("Add the first app"), [](ModelContext& context) {
            WatchedApp first = test::watchedRecord(1);
            context.insert(first);
            // Thrown after the insert, so the context holds an unsaved record when the job fails.
            throw StoreError("the disk is full");
        });
        worker.write(QStringLiteral("Add the second app"), [](ModelContext& context) {
            WatchedApp second = test::watchedRecord(2);
            context.insert(second);
        });
        worker.waitForDone();
        // A leftover insert would give 1 and 2 here.
        QCOMPARE(watchedIds(store), std::vector<std::int64_t>{2});
        // Retries while running the event loop, so a signal delivered after waitForDone() still
        // counts.
        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Add the first app"));
        QCOMPARE(told.at(0).at(1).toString(), QStringLiteral("the disk is full"));
    }
};

KORVANE_QTEST_MAIN(StoreWorkerTest)
#include "StoreWorkerTest.moc"
