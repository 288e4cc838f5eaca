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

    void nothingResumesOnceTheOwnerIsGone()
    {
        auto* owner = new QObject;
        QSemaphore started;
        QSemaphore release;
        bool resumed = false;
        const auto work = [&]() -> QCoro::Task<> {
            co_await runOnWorker(owner, m_pool, [&] {
                started.release();
                release.acquire();
            });
            resumed = true;
        };
        auto task = work();
        started.acquire();
        delete owner;
        release.release();
        m_pool.waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!resumed);
        QVERIFY(!task.isReady());
    }
};

KORVANE_QTEST_MAIN(HandoffTest)
#include "HandoffTest.moc"
