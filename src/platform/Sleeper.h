#pragma once

#include "platform/CancelToken.h"

#include <chrono>

namespace korvane {

/// Waits on the monotonic clock; replaced in tests so that waits take no real time.
class Sleeper
{
public:
    virtual ~Sleeper() = default;

    /// Returns after the duration; throws CancelledError when the token is or becomes cancelled.
    virtual void sleepFor(std::chrono::nanoseconds duration, const CancelToken& cancel) = 0;
};

class ThreadSleeper final : public Sleeper
{
public:
    void sleepFor(std::chrono::nanoseconds duration, const CancelToken& cancel) override;

    static ThreadSleeper& shared();
};

} // namespace korvane
