#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// A compiled zone file of the system's zone database (TZif, versions 1 to 4, such as
/// /usr/share/zoneinfo/Europe/Berlin), as glibc reads it: the 64-bit data of a version 2 or later file,
/// else the 32-bit data, and the POSIX rule at its end for the moments from its last transition on.
struct ZoneInfoFile
{
    struct Type
    {
        /// Seconds east of UTC.
        long long utcOffset = 0;
        bool daylightSaving = false;
        std::string abbreviation;
    };

    struct LeapSecond
    {
        /// The moment from which `correction` seconds are taken off the count of seconds.
        long long moment = 0;
        long long correction = 0;
    };

    /// Ascending moments at which another type takes over, and the index of that type in `types`.
    std::vector<long long> transitions;
    std::vector<std::size_t> transitionTypes;
    /// At least one.
    std::vector<Type> types;
    /// Ascending.
    std::vector<LeapSecond> leapSeconds;
    /// The POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3"); empty where the file has none.
    std::string footer;

    /// The file in `bytes`; nothing where they are no zone file, or one that breaks its format: cut short,
    /// without types, a type or name out of range, transitions or leap seconds out of order.
    static std::optional<ZoneInfoFile> read(std::string_view bytes);
};

} // namespace korvane
