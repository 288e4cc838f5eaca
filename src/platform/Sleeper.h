#pragma once

#include <chrono>

namespace korvane {

/// Waits for a while. Code that waits (rate-limit retries, pacing) takes one of these so that tests
/// can record the waits instead of sleeping.
class Sleeper
{
public:
    virtual ~Sleeper() = default;

    /// Returns after the duration has passed on a monotonic clock.
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

/// Sleeps for real on the steady clock; an interrupted sleep goes on until the full time has passed.
class SystemSleeper final : public Sleeper
{
public:
    void sleepFor(std::chrono::milliseconds duration) override;
};

} // namespace korvane
