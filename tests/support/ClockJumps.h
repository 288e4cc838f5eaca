#pragma once

namespace korvane::test {

/// How far ahead of the right time the clock stood when a time was stored: months, as a machine
/// started with a bad date leaves it, or a day and some hours, as a correction that then set the
/// clock back leaves the times it had stamped (from 10:00 one day back to 07:00 the day before).
struct ClockJump
{
    const char* name;
    double aheadSeconds;
};

inline constexpr ClockJump kClockAhead{"clockAhead", 98 * 86400.0 + 5 * 3600.0};
inline constexpr ClockJump kClockBack{"clockBack", 27 * 3600.0};
inline constexpr ClockJump kClockJumps[] = {kClockAhead, kClockBack};

} // namespace korvane::test
