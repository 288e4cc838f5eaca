#include "views/detail/RelativeDayText.h"

#include <QCoreApplication>
#include <cmath>

namespace korvane {

QString relativeDayText(Date from, Date to)
{
    // Rounded, so a day of a daylight-saving change still counts as one.
    const auto days =
        static_cast<long long>(std::round(startOfLocalDay(to).secondsSince(startOfLocalDay(from)) / kSecondsPerDay));
    if (days <= 0) {
        return QCoreApplication::translate("RelativeDayText", "today");
    }
    if (days == 1) {
        return QCoreApplication::translate("RelativeDayText", "yesterday");
    }
    return QString::number(days) + QCoreApplication::translate("RelativeDayText", " days ago");
}

} // namespace korvane
