#include "components/RelativeDayText.h"

#include <QCoreApplication>
#include <cmath>

namespace korvane {

QString relativeDayText(Date date, Date reference)
{
    // Local midnights are whole days apart but for a daylight-saving hour, which rounding absorbs.
    const double seconds = startOfLocalDay(reference).secondsSince(startOfLocalDay(date));
    const long long days = std::llround(seconds / kSecondsPerDay);
    if (days < 1) {
        return QCoreApplication::translate("RelativeDayText", "today");
    }
    if (days == 1) {
        return QCoreApplication::translate("RelativeDayText", "yesterday");
    }
    return QCoreApplication::translate("RelativeDayText", "%1 days ago").arg(days);
}

} // namespace korvane
