#include "platform/Sleeper.h"

#include "platform/StoreWaitCap.h"

namespace korvane {

void ThreadSleeper::sleepFor(std::chrono::nanoseconds duration, const CancelToken& cancel)
{
    cancel.throwIfCancelled();
    duration = StoreWaitCap::applied(duration);
    if (duration > std::chrono::nanoseconds::zero() && cancel.waitFor(duration)) {
        throw CancelledError();
    }
}

ThreadSleeper& ThreadSleeper::shared()
{
    static ThreadSleeper sleeper;
    return sleeper;
}

} // namespace korvane
