#include "platform/Sleeper.h"

#include <thread>

namespace korvane {

void SystemSleeper::sleepFor(std::chrono::milliseconds duration)
{
    // sleep_until on the steady clock resumes after signals, so the wait is never cut short.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + duration);
}

} // namespace korvane
