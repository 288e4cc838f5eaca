#pragma once

#include "platform/Clock.h"
#include "platform/Sleeper.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace korvane::test {

/// A monotonic clock that moves only when told. Thread-safe.
class FakeClock final : public Clock
{
public:
    FakeClock();

    MonotonicTime now() const override;
    void advance(std::chrono::nanoseconds duration);

private:
    mutable std::mutex m_mutex;
    MonotonicTime m_now;
};

/// Records every wait instead of waiting, and moves a fake clock by it. Thread-safe.
class FakeSleeper final : public Sleeper
{
public:
    explicit FakeSleeper(FakeClock* clock = nullptr);

    /// Throws CancelledError when the token is cancelled before the wait or by the onSleep hook.
    void sleepFor(std::chrono::nanoseconds duration, const CancelToken& cancel) override;

    std::vector<std::chrono::nanoseconds> sleeps() const;

    /// Runs at the start of each wait with its duration, e.g. to cancel the caller.
    void setOnSleep(std::function<void(std::chrono::nanoseconds)> hook);

private:
    FakeClock* m_clock;
    mutable std::mutex m_mutex;
    std::vector<std::chrono::nanoseconds> m_sleeps;
    std::function<void(std::chrono::nanoseconds)> m_onSleep;
};

} // namespace korvane::test
