#include "models/CalendarDays.h"

#include "models/CivilDate.h"
#include "models/LocalTime.h"

#include <cmath>

namespace korvane {

namespace {

long long dayNumber(const LocalTime& local)
{
    return CivilDate{local.year, static_cast<unsigned>(local.month), static_cast<unsigned>(local.day)}.daysSinceEpoch();
}

} // namespace

Date localMoment(Date date)
{
    return date.isCalendarDay() ? startOfLocalDay(date) : date;
}

long long calendarDaysBetween(Date from, Date to)
{
    return dayNumber(LocalTime::of(to)) - dayNumber(LocalTime::of(from));
}

double elapsedSeconds(Date since, Date now)
{
    if (since.isCalendarDay()) {
        return static_cast<double>(calendarDaysBetween(since, now)) * kSecondsPerDay;
    }
    return now.secondsSince(since);
}

Date localCalendarDay(Date moment)
{
    return Date::fromUnixTime(static_cast<double>(dayNumber(LocalTime::of(moment))) * kSecondsPerDay).asCalendarDay();
}

Date dayStartingAt(Date start)
{
    if (start.isCalendarDay()) {
        return start;
    }
    const LocalTime local = LocalTime::of(start);
    const bool localMidnight = local.hour == 0 && local.minute == 0 && local.second == 0;
    const long long days =
        localMidnight ? dayNumber(local) : static_cast<long long>(std::floor(start.unixTime() / kSecondsPerDay + 0.5));
    return Date::fromUnixTime(static_cast<double>(days) * kSecondsPerDay).asCalendarDay();
}

} // namespace korvane
