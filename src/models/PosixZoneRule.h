#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// What a zone's clocks show from a moment on.
struct ZoneState
{
    /// Seconds east of UTC.
    long long utcOffset = 0;
    bool daylightSaving = false;
    /// Valid while the zone that gave it lives.
    std::string_view abbreviation;
};

/// A zone written as a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3", "<+0330>-3:30", "EST5EDT"), read as
/// glibc's tzset reads it: the standard time's name and offset, then optionally daylight saving time's
/// name, offset (an hour ahead by default) and the two changes, as a day (Jn, n or Mm.w.d) and an
/// optional time ("/2", "/-1", "/25"). A part glibc cannot read stays as glibc leaves it: a text that
/// names no offset is UTC. Daylight saving time named without its changes follows the US rules
/// (M3.2.0,M11.1.0). The changes in force at a moment are those of its UTC year, as glibc takes them;
/// like glibc, the days of a year before 1970 are counted from the start of 1970.
class PosixZoneRule
{
public:
    static PosixZoneRule parse(std::string_view text);

    ZoneState at(long long unixSeconds) const;

    /// The first moment after `unixSeconds` at which the offset or daylight saving time changes; nothing
    /// when it does not change within eight years.
    std::optional<long long> nextChange(long long unixSeconds) const;

    /// The largest distance of either offset from UTC, in seconds.
    long long largestOffset() const;

private:
    // When daylight saving time starts (the first) or ends (the second) in a year.
    struct Change
    {
        enum class Day
        {
            // "n": days since January 1, counting February 29.
            zeroBased,
            // "Jn": January 1 is 1, February 29 is never counted.
            julian,
            // "Mm.w.d": weekday d of week w (5: the last) of month m.
            monthWeekDay,
        };

        Day day = Day::zeroBased;
        int number = 0;
        int month = 0;
        int week = 0;
        int weekday = 0;
        // Seconds after local midnight, which may be negative or beyond a day.
        long long seconds = 0;

        // The moment of this change in `year`, the day counted in local time at `offset`.
        long long moment(long long year, long long offset) const;
    };

    static bool readChange(std::string_view& text, Change& change, bool start);

    std::string m_names[2];
    long long m_offsets[2] = {0, 0};
    Change m_changes[2];
};

} // namespace korvane
