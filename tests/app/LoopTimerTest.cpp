/*
 * Checks how a LoopTimer wait ends: true when its time has passed, false when the timer is
 * cancelled or destroyed first, with no real hour ever waited for.
 */
#include "app/LoopTimer.h"

#include "support/QtTestMain.h"

#include <optional>

using namespace korvane;
using namespace std::chrono_literals;

namespace {

// Stores the answer once the wait ends, so an empty `result` means still waiting. Timer and result
// are held by reference and must outlive the pending wait.
QCoro::Task<> waitInto(LoopTimer& timer, std::chrono::seconds duration, std::optional<bool>& result)
{
    result = co_await timer.sleepFor(duration);
}

} // namespace

class LoopTimerTest : public QObject
{
    Q_OBJECT

private slots:

    void cancellingEndsThePendingWaitsAtOnceAndEveryLaterOne()
    {
        BootClockTimer timer;
        std::optional<bool> first;
        std::optional<bool> second;
        auto firstWait = waitInto(timer, 1h, first);
        auto secondWait = waitInto(timer, 4h, second);
        QCoreApplication::processEvents();
        QVERIFY(!first && !second);

        timer.cancel();
        // Read without running the event loop again: cancel() itself has to resume both waits.
        QCOMPARE(first, std::optional<bool>(false));
        QCOMPARE(second, std::optional<bool>(false));
        QVERIFY(firstWait.isReady() && secondWait.isReady());

        std::optional<bool> later;
        auto laterWait = waitInto(timer, 1h, later);
        QCOMPARE(later, std::optional<bool>(false));
    }

    void aTimerThatGoesEndsItsPendingWait()
    {
        std::optional<bool> result;
        std::optional<QCoro::Task<>> wait;
        {
            BootClockTimer timer;
            wait.emplace(waitInto(timer, 1h, result));
            // Leaving this block destroys the timer while the wait is pending; `result` and `wait`
            // live outside it.
            QVERIFY(!result);
        }
        QCOMPARE(result, std::optional<bool>(false));
        QVERIFY(wait->isReady());
    }

    void aWaitOfNoTimeEndsAtOnce()
    {
        BootClockTimer timer;
        std::optional<bool> result;
        auto wait = waitInto(timer, 0s, result);
        QCOMPARE(result, std::optional<bool>(true));
    }
};

KORVANE_QTEST_MAIN(LoopTimerTest)
#include "LoopTimerTest.moc"
