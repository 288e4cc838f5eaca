#include "platform/Sleeper.h"

namespace korvane {

void ThreadSleeper::sleepFor(std::chrono::nanoseconds duration, const CancelToken& cancel)
{
    cancel.throwIfCancelled();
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
