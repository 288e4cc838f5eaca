/*
 * Works out the time already spent from the number of earlier waits alone, so nothing is kept per
 * statement.
 */
#include "platform/BusyWaits.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace korvane {

namespace {

// The steps SQLite's busy time-out waits, then the last one again and again.
constexpr std::array<int, 12> kBusyStepsMs{1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

// Past the twelfth wait each one adds 100 ms: 3 waits make 1 + 2 + 5 = 8 ms, 14 make 328 + 200 =
// 528 ms.
std::chrono::milliseconds waitedBefore(int count)
{
    const auto steps = static_cast<std::size_t>(std::min<int>(count, kBusyStepsMs.size()));
    const int listed = std::accumulate(kBusyStepsMs.begin(), kBusyStepsMs.begin() + static_cast<long>(steps), 0);
    const int repeated = std::max(count - static_cast<int>(kBusyStepsMs.size()), 0) * kBusyStepsMs.back();
    return std::chrono::milliseconds(listed) + std::chrono::milliseconds(repeated);
}

} // namespace

bool BusyWaits::waitAgain(int count, std::chrono::milliseconds timeout)
{
    const auto waited = waitedBefore(std::max(count, 0));
    if (waited >= timeout) {
        return false;
    }
    const std::size_t stepIndex =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), kBusyStepsMs.size() - 1);
    // The last step is cut to what is left: with a 10 ms time-out and count 3, 8 ms are spent, so
    // it waits 2 ms.
    const auto step = std::min(std::chrono::milliseconds(kBusyStepsMs[stepIndex]), timeout - waited);
    std::unique_lock lock(m_mutex);
    return !m_abandonedChanged.wait_for(lock, step, [this] { return m_abandoned; });
}

void BusyWaits::abandon()
{
    {
        // Set under the mutex, so a waiter between its check and its sleep cannot miss the
        // notification.
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_abandonedChanged.notify_all();
}

} // namespace korvane
