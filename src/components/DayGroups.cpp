#include "components/DayGroups.h"

#include "components/Formatters.h"

#include <QCoreApplication>

namespace korvane {

QString dayTitle(Date day, Date now)
{
    if (isSameLocalDay(day, now)) {
        return QCoreApplication::translate("DayGroups", "Today");
    }
    // Noon of the day before today: a day of 23 or 25 hours still lands on yesterday.
    const Date yesterday = startOfLocalDay(now).addingSeconds(-12 * 3600.0);
    if (isSameLocalDay(day, yesterday)) {
        return QCoreApplication::translate("DayGroups", "Yesterday");
    }
    return Formatters::mediumDate(day);
}

} // namespace korvane
