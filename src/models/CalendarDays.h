#pragma once

#include "models/Date.h"

namespace korvane {

/// The moment a date stands for on the user's clock: a calendar day is the start of that day in the
/// user's time zone, any other date itself. What is drawn on a time scale or measured against moments
/// goes through it, so that a day sits on its own day in every zone.
Date localMoment(Date date);

/// How many days of the user's time zone lie from the day of `from` to the day of `to`, a calendar day
/// being its own day; negative when `to` falls on an earlier day.
long long calendarDaysBetween(Date from, Date to);

/// How long ago `since` was at `now`, in seconds; from a calendar day, the whole days of the user's
/// calendar from that day to today's, so that ages in days and months count days as the user does.
double elapsedSeconds(Date since, Date now);

/// The day of the user's calendar that holds `moment`, as a calendar day: what a record made then
/// keeps to name its day in every zone read later.
Date localCalendarDay(Date moment);

/// The calendar day that a stored start of a local day names, for a record that kept no calendar day
/// of its own. The day was started in the zone the user had then: a midnight of the current zone is
/// that day; any other start is taken as the nearest UTC midnight, which names its day for every zone
/// within twelve hours of UTC. A calendar day is itself.
Date dayStartingAt(Date start);

} // namespace korvane
