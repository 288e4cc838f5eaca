#pragma once

#include <chrono>
#include <optional>

namespace korvane {

/// A ceiling on every wait of this process for the store: each transfer's idle time-out (and so its
/// default deadline), and each pause of a client between attempts or in its request window. While one lives, a store
/// that holds its reply or keeps failing is told within moments instead of minutes, as tests of those
/// failures need; without one the clients' own times hold. The innermost one applies.
class StoreWaitCap
{
public:
    explicit StoreWaitCap(std::chrono::milliseconds ceiling);
    ~StoreWaitCap();
    StoreWaitCap(const StoreWaitCap&) = delete;
    StoreWaitCap& operator=(const StoreWaitCap&) = delete;

    /// The ceiling in force, if any.
    static std::optional<std::chrono::milliseconds> ceiling();

    /// The wait, or the ceiling in force where that is shorter.
    template <class Duration>
    static Duration applied(Duration wait)
    {
        const auto limit = ceiling();
        if (!limit) {
            return wait;
        }
        const auto capped = std::chrono::duration_cast<Duration>(*limit);
        return capped < wait ? capped : wait;
    }

private:
    std::optional<std::chrono::milliseconds> m_outer;
};

} // namespace korvane
