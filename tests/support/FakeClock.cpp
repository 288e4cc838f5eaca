/*
 * Time for tests moves only through advance(), and a sleep becomes a recorded duration, an
 * optional hook call and a jump of the clock.
 */
#include "support/FakeClock.h"

namespace korvane::test {

FakeClock::FakeClock()
    // Far from the epoch, so that "now minus a minute" never goes below it.
    : m_now(MonotonicTime{} + std::chrono::hours(24 * 365))
{}

MonotonicTime FakeClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void FakeClock::advance(std::chrono::nanoseconds duration)
{
    std::lock_guard lock(m_mutex);
    m_now += duration;
}

FakeSleeper::FakeSleeper(FakeClock* clock)
    : m_clock(clock)
{}

void FakeSleeper::sleepFor(std::chrono::nanoseconds duration, const CancelToken& cancel)
{
    cancel.throwIfCancelled();
    std::function<void(std::chrono::nanoseconds)> hook;
    {
        std::lock_guard lock(m_mutex);
        m_sleeps.push_back(duration);
        hook = m_onSleep;
    }
    // Called on a copy with the lock released, so the hook may itself use sleeps() or setOnSleep()
    // without a deadlock.
    if (hook) {
        hook(duration);
    }
    // A hook that cancels the token ends the wait here: the duration is recorded, but the clock
    // does not move.
    cancel.throwIfCancelled();
    if (m_clock != nullptr) {
        m_clock->advance(duration);
    }
}

std::vector<std::chrono::nanoseconds> FakeSleeper::sleeps() const
{
    std::lock_guard lock(m_mutex);
    return m_sleeps;
}

void FakeSleeper::setOnSleep(std::function<void(std::chrono::nanoseconds)> hook)
{
    std::lock_guard lock(m_mutex);
    m_onSleep = std::move(hook);
}

} // namespace korvane::test
