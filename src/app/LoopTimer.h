#pragma once

#include <QCoroTask>
#include <chrono>
#include <coroutine>
#include <vector>

namespace korvane {

/// The waits of the background loops; replaced in tests so that hours pass at once.
class LoopTimer
{
public:
    virtual ~LoopTimer() = default;

    /// Resumes on the main thread with true once the duration has passed, or with false once the
    /// timer is cancelled.
    virtual QCoro::Task<bool> sleepFor(std::chrono::seconds duration) = 0;

    /// For shutting down: every pending wait ends now with false, and every later one at once, so
    /// that the loops waiting on it can finish before their owner goes.
    virtual void cancel() = 0;
};

/// Waits on the boot-time clock, which keeps counting while the machine sleeps: a deadline that
/// passed during a suspend fires as soon as the machine wakes.
class BootClockTimer final : public LoopTimer
{
public:
    BootClockTimer() = default;
    BootClockTimer(const BootClockTimer&) = delete;
    BootClockTimer& operator=(const BootClockTimer&) = delete;
    /// Ends the waits that are still pending, which would otherwise point at a timer that is gone.
    ~BootClockTimer() override;

    QCoro::Task<bool> sleepFor(std::chrono::seconds duration) override;
    void cancel() override;

private:
    bool m_cancelled = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace korvane
