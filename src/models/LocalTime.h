#pragma once

#include "models/Date.h"

#include <memory>

namespace korvane {

class LocalZone;

/// A moment's calendar day and wall-clock time in the user's time zone, on the proleptic Gregorian
/// calendar. The one place the program turns moments into local time and back, so that every date
/// follows the zone the user (or a test) set, read from the system's zone data as the C library reads
/// it. Any thread.
struct LocalTime
{
    long long year = 1970;
    /// 1 to 12.
    int month = 1;
    /// 1 to 31.
    int day = 1;
    int hour = 0;
    int minute = 0;
    /// 0 to 59; 60 in a leap second of a zone that counts them ("right/UTC").
    int second = 0;
    /// What was added to the moment to give this wall-clock time, in seconds: the zone's offset from
    /// UTC then (less the leap seconds of a zone that counts them).
    long long utcOffset = 0;

    /// The local time of the whole second that holds `date`. Dates beyond some 30 million years, and
    /// values that are no number, read as the nearest such bound and the epoch. A calendar day reads as
    /// its own day at midnight in every zone, with no offset.
    static LocalTime of(Date date);

    /// The moment that the wall-clock time names, as mktime finds it. A month or day out of range carries
    /// into the year or month (day 0 is the last day of the month before). A time that the clocks show
    /// twice is the first of the two. A time that they skip is read with the offset of standard time
    /// where the change starts or ends daylight saving time (so it lands in daylight saving time), else
    /// with the offset in force before the change.
    static Date moment(long long year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    /// The first moment of a day: its midnight; the first of two where the clocks show midnight twice;
    /// the moment they jump past it where they skip it.
    static Date startOfDay(long long year, int month, int day);

    /// The user's time zone, found as glibc finds it: the zone TZ names (a name in the zone folder,
    /// TZDIR or /usr/share/zoneinfo, with or without ":"; a path to a zone file; else a POSIX rule such as
    /// "CET-1CEST,M3.5.0,M10.5.0/3"; empty is UTC), else /etc/localtime. Read again when TZ or TZDIR
    /// changes and when its file changes, which is looked at at most once a second.
    static std::shared_ptr<const LocalZone> zone();
};

} // namespace korvane
