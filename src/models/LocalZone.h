#pragma once

#include "models/PosixZoneRule.h"
#include "models/ZoneInfoFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// A time zone as glibc keeps it: a file of the system's zone database (its POSIX rule past the file's
/// last transition), or a POSIX rule alone. Immutable; any thread.
class LocalZone
{
public:
    /// UTC.
    LocalZone();
    explicit LocalZone(PosixZoneRule rule);
    explicit LocalZone(ZoneInfoFile file);

    /// The file glibc reads for a TZ value (nothing: TZ unset): /etc/localtime when unset; else, a leading
    /// ":" dropped, the path it names, or the name ("Europe/Berlin", "Universal" for an empty TZ) in the
    /// zone folder (TZDIR, else /usr/share/zoneinfo). Empty where it names none (TZ=":").
    static std::string filePath(const std::optional<std::string>& tz, const std::optional<std::string>& zoneFolder);

    /// The zone a TZ value names, given what its file held (nothing where it could not be read): the file
    /// where it is a zone file, else UTC for an empty name or an unreadable /etc/localtime, else the
    /// value read as a POSIX rule.
    static LocalZone forTz(const std::optional<std::string>& tz, std::optional<std::string_view> fileBytes);

    ZoneState at(long long unixSeconds) const;

    /// What the zone's leap seconds take off the count of seconds at a moment, and how many leap seconds
    /// the moment itself is (its clock shows :60).
    struct LeapCount
    {
        long long correction = 0;
        int inserted = 0;
    };

    LeapCount leapAt(long long unixSeconds) const;

    /// The first moment after `unixSeconds` at which the offset or daylight saving time changes; nothing
    /// where it does not change again (within eight years, under a rule).
    std::optional<long long> nextChange(long long unixSeconds) const;

    /// Where a wall-clock time (seconds counted from 1970-01-01 00:00 of the zone's clocks) falls.
    struct WallTime
    {
        /// The moments whose clocks show it, the earliest first: none where the clocks skip it, two
        /// where they show it twice.
        std::vector<long long> moments;

        /// Where the clocks skip it: the moment they jump over it, and what they showed before and after.
        struct Jump
        {
            long long moment = 0;
            /// What is added to a moment to give its wall-clock time (the offset less any leap seconds).
            long long offsetBefore = 0;
            long long offsetAfter = 0;
            bool daylightBefore = false;
            bool daylightAfter = false;
        };

        std::optional<Jump> skipped;
    };

    WallTime resolve(long long wallSeconds) const;

private:
    ZoneState fileStateAt(long long unixSeconds) const;
    // The next moment at which the offset, daylight saving time or the count of leap seconds changes.
    std::optional<long long> nextBreak(long long unixSeconds) const;

    std::optional<ZoneInfoFile> m_file;
    std::optional<PosixZoneRule> m_rule;
    // The type before the first transition: the first of standard time, as glibc takes it.
    std::size_t m_firstType = 0;
    // No moment's wall-clock time lies further than this from the moment.
    long long m_reach = 0;
};

} // namespace korvane
