#pragma once

#include "models/Date.h"

#include <memory>
#include <unicode/timezone.h>

namespace korvane {

/// A moment's calendar day and wall-clock time in the user's time zone, on the proleptic Gregorian
/// calendar. The one place the program turns moments into local time and back,
/// so that every date follows the zone the user (or a test) set. Any thread.
struct LocalTime
{
    long long year = 1970;
    /// 1 to 12.
    int month = 1;
    /// 1 to 31.
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    /// The local time of the whole second that holds `date`. Dates beyond some 30 million years, and
    /// values that are no number, read as the nearest such bound and the epoch.
    static LocalTime of(Date date);

    /// The moment that the wall-clock time names. A month or day out of range carries into the year or
    /// month (day 0 is the last day of the month before), as mktime does; a time that the clocks skip
    /// reads with the offset in force before the change, a time that they repeat with the one after it.
    static Date moment(long long year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    /// The user's time zone: the zone TZ names ("Europe/Berlin", ":Europe/Berlin" or a path into the zone
    /// database; empty is UTC), else the machine's. TZ is read at every call, so that dates follow it.
    static std::shared_ptr<const icu::TimeZone> zone();
};

} // namespace korvane
