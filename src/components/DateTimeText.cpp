#include "components/DateTimeText.h"

#include "models/UserLocale.h"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>

namespace korvane {

QString abbreviatedDateTimeText(Date date)
{
    const std::string locale = UserLocale::identifier();
    UErrorCode status = U_ZERO_ERROR;
    // "j" is the locale's own hour cycle, so US English reads 2:05 PM and German 14:05.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton("yMMMdjmm", icu::Locale::createFromName(locale.c_str()), status));
    if (U_FAILURE(status) || !format) {
        return QString::fromStdString(formatIso8601(date));
    }
    format->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString text;
    format->format(date.unixTime() * 1000.0, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace korvane
