#include "components/DateTimeText.h"

#include "models/UserLocale.h"

namespace korvane {

QString abbreviatedDateTimeText(Date date)
{
    const std::string text = UserLocale::abbreviatedDateTime(date);
    return QString::fromStdString(text.empty() ? formatIso8601(date) : text);
}

} // namespace korvane
