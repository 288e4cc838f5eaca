#pragma once

#include <chrono>

namespace korvane {

using MonotonicTime = std::chrono::steady_clock::time_point;

/// A monotonic clock that can be replaced in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual MonotonicTime now() const = 0;
};

class SteadyClock final : public Clock
{
public:
    MonotonicTime now() const override { return std::chrono::steady_clock::now(); }

    /// One instance for the whole process; it has no state.
    static SteadyClock& shared();
};

} // namespace korvane
