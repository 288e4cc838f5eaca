#include "app/Handoff.h"

#include "support/QtTestMain.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QThread>
#include <stdexcept>

using namespace korvane;

class HandoffTest : public QObject
{
    Q_OBJECT

    QThreadPool m_pool;

private slots:

    void theValueComesBackOnTheMainThread()
    {
        QObject owner;
        QThread* worker = nullptr;
        QThread* resumedOn = nullptr;
        const auto task = [&]() -> QCoro::Task<int> {
            const int value = co_await runOnWorker(&owner, m_pool, [&worker] {
                worker = QThread::currentThread();
                return 42;
            });
            resumedOn = QThread::currentThread();
            co_return value;
        };
        QCOMPARE(QCoro::waitFor(task()), 42);
        QVERIFY(worker != nullptr && worker != qApp->thread());
        QCOMPARE(resumedOn, qApp->thread());
    }

    void aFailureIsRethrownOrKeptAsAValue()
    {
        QObject owner;
        const auto rethrown = [&]() -> QCoro::Task<QString> {
            try {
                co_await runOnWorker(&owner, m_pool, [] { throw std::runtime_error("disk full"); });
            } catch (const std::runtime_error& error) {
                co_return QString::fromUtf8(error.what());
            }
            co_return QString();
        };
        QCOMPARE(QCoro::waitFor(rethrown()), QString("disk full"));

        const auto kept = [&]() -> QCoro::Task<Attempt<int>> {
            co_return co_await attemptOnWorker(&owner, m_pool, []() -> int { throw CancelledError(); });
        };
        const auto attempt = QCoro::waitFor(kept());
        QVERIFY(!attempt.succeeded());
        QVERIFY(attempt.cancelled);

        const auto done = [&]() -> QCoro::Task<bool> {
            co_return (co_await attemptOnWorker(&owner, m_pool, [] {})).succeeded();
        };
        QVERIFY(QCoro::waitFor(done()));
    }

    // A worker posts to two receivers; the one destroyed before the event loop runs misses its call.
    // The calls run in the order they were posted, so once the second has run the first never will.
    void aPostedCallRunsOnTheMainThreadOnlyWhileItsReceiverLives()
    {
        auto* gone = new QObject;
        QObject kept;
        const QPointer<QObject> goneGuard(gone);
        const QPointer<QObject> keptGuard(&kept);
        int callsToTheGone = 0;
        QThread* ranOn = nullptr;
        QSemaphore posted;
        m_pool.start([&] {
            postToMain(goneGuard, [&callsToTheGone] { ++callsToTheGone; });
            postToMain(keptGuard, [&ranOn] { ranOn = QThread::currentThread(); });
            posted.release();
        });
        posted.acquire();
        delete gone;
        QTRY_VERIFY(ranOn != nullptr);
        QCOMPARE(ranOn, qApp->thread());
        QCOMPARE(callsToTheGone, 0);
    }

    // The coroutine of a gone owner ends at the await: no code after it runs, not even a handler
    // for std::exception, and its frame is freed (its locals are destroyed).
    void aCoroutineWhoseOwnerIsGoneEndsAtTheAwait()
    {
        auto* owner = new QObject;
        QSemaphore started;
        QSemaphore release;
        bool resumed = false;
        bool handled = false;
        auto framesAlive = std::make_shared<int>(0);
        const auto work = [&]([[maybe_unused]] std::shared_ptr<int> frameLocal) -> QCoro::Task<> {
            try {
                co_await runOnWorker(owner, m_pool, [&] {
                    started.release();
                    release.acquire();
                });
                resumed = true;
            } catch (const std::exception&) {
                handled = true;
            }
        };
        {
            // Dropped at once, as the views drop theirs: only the coroutine itself can free its frame.
            auto task = work(framesAlive);
        }
        QCOMPARE(framesAlive.use_count(), 2);
        started.acquire();
        delete owner;
        release.release();
        m_pool.waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!resumed);
        QVERIFY(!handled);
        QCOMPARE(framesAlive.use_count(), 1);
    }
};

KORVANE_QTEST_MAIN(HandoffTest)
#include "HandoffTest.moc"
