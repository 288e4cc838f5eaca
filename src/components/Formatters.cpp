/*
 * Turns numbers and dates into display text through ICU and UserLocale. compactCount, decimal and
 * oneFractionDigit hand their settings to formatted, which asks UserLocale for the text;
 * dateFields and shortTime build an ICU formatter on each call and write through inHostZone.
 * relativeText serves both relative functions, which differ only in its last step. When ICU cannot
 * make a date formatter or a relative text, the medium date stands in, and that one falls back to
 * plain digits.
 */
#include "components/Formatters.h"

#include "models/CalendarDays.h"
#include "models/LocalTime.h"
#include "models/UserLocale.h"

#include <cmath>
#include <memory>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace korvane::Formatters {

namespace {

namespace number = icu::number;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    // Both sides hold UTF-16, so the units are copied as they are; the length is passed because
    // the buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatted(const char* key, const number::UnlocalizedNumberFormatter& settings, double value)
{
    return fromUtf8(UserLocale::formattedNumber(std::string("ui:") + key, settings, value));
}

// Dates and relative times are English words in the conventions of the region that LC_TIME names.
icu::Locale dateLocale()
{
    return UserLocale::formattingLocale(UserLocale::Category::time);
}

} // namespace

QString compactCount(std::int64_t count)
{
    return formatted("compact", number::NumberFormatter::with().notation(number::Notation::compactShort()),
                     static_cast<double>(count));
}

QString plainInteger(std::int64_t value)
{
    // QString::number ignores the locale, which keeps grouping separators out: 12345 stays 12345.
    return QString::number(value);
}

QString decimal(double value)
{
    return formatted("decimal", number::NumberFormatter::with().precision(number::Precision::maxFraction(3)), value);
}

QString oneFractionDigit(double value)
{
    return formatted("oneFraction", number::NumberFormatter::with().precision(number::Precision::fixedFraction(1)),
                     value);
}

QString currency(double amount, std::string_view currencyCode)
{
    return fromUtf8(UserLocale::currencyText(amount, currencyCode));
}

QString mediumDate(Date date)
{
    const std::string text = UserLocale::abbreviatedDate(date);
    if (!text.empty()) {
        return fromUtf8(text);
    }
    // Used when the locale gives no text: 5 March 2024 becomes 2024-03-05, zero-padded.
    const LocalTime local = LocalTime::of(date);
    return QStringLiteral("%1-%2-%3")
        .arg(local.year, 4, 10, QLatin1Char('0'))
        .arg(local.month, 2, 10, QLatin1Char('0'))
        .arg(local.day, 2, 10, QLatin1Char('0'));
}

namespace {

// The date written by `format` in the user's time zone; the medium date when there is no format.
QString inHostZone(icu::DateFormat* format, Date date)
{
    if (!format) {
        return mediumDate(date);
    }
    return fromUnicode(UserLocale::localDateText(*format, date));
}

} // namespace

QString monthDay(Date date, Date now)
{
    // Years are compared on the local clock, so a moment near New Year counts for the year the
    // user sees.
    return dateFields(date, LocalTime::of(date).year == LocalTime::of(now).year ? "MMMd" : "yMMMd");
}

QString dateFields(Date date, const char* skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createInstanceForSkeleton(skeleton, dateLocale(), status));
    // After a failure a null goes on, and inHostZone answers with the medium date.
    return inHostZone(U_FAILURE(status) ? nullptr : format.get(), date);
}

QString shortTime(Date date)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, dateLocale()));
    return inHostZone(format.get(), date);
}

bool sameDay(Date a, Date b)
{
    return isSameLocalDay(a, b);
}

namespace {

// Numeric: "1 day ago"; named: "yesterday" where the locale has a word for it. A date later than now
// was stored while the clock ran ahead and reads as now, never as a time to come.
QString relativeText(Date date, Date now, bool named)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter format(dateLocale(), status);
    if (U_FAILURE(status)) {
        return mediumDate(date);
    }
    // A day given without a time is as far back as the user's calendar counts its days.
    const double seconds = date.isCalendarDay() ? -static_cast<double>(calendarDaysBetween(date, now)) * kSecondsPerDay
                                                : noLaterThan(date, now).secondsSince(now);
    // A calendar day has no hours to count: the current day gives 0 and reads as today, while one
    // three days back gives minus three days in seconds and goes on to the units below.
    if (date.isCalendarDay() && seconds > -kSecondsPerDay) {
        icu::UnicodeString text;
        format.format(UDAT_DIRECTION_THIS, UDAT_ABSOLUTE_DAY, text, status);
        return U_FAILURE(status) ? mediumDate(date) : fromUnicode(text);
    }
    // Less than a second back reads as now, so no text says 0 seconds.
    if (seconds > -1) {
        icu::UnicodeString text;
        format.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
        return U_FAILURE(status) ? mediumDate(date) : fromUnicode(text);
    }
    // Only the choice of unit uses the magnitude. The amount keeps its sign, since ICU reads a
    // negative number as the past: 10 days back pass the week threshold and give about -1.43
    // weeks.
    const double magnitude = std::abs(seconds);
    double amount = seconds;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    if (magnitude >= 365 * kSecondsPerDay) {
        amount = seconds / (365.25 * kSecondsPerDay);
        unit = UDAT_REL_UNIT_YEAR;
    } else if (magnitude >= 30 * kSecondsPerDay) {
        amount = seconds / kSecondsPerMonth;
        unit = UDAT_REL_UNIT_MONTH;
    } else if (magnitude >= 7 * kSecondsPerDay) {
        amount = seconds / (7 * kSecondsPerDay);
        unit = UDAT_REL_UNIT_WEEK;
    } else if (magnitude >= kSecondsPerDay) {
        amount = seconds / kSecondsPerDay;
        unit = UDAT_REL_UNIT_DAY;
    } else if (magnitude >= 3600) {
        amount = seconds / 3600;
        unit = UDAT_REL_UNIT_HOUR;
    } else if (magnitude >= 60) {
        amount = seconds / 60;
        unit = UDAT_REL_UNIT_MINUTE;
    }
    icu::UnicodeString text;
    // Cutting towards zero counts completed units only, so 90 minutes give -1.5 hours and read as
    // 1 hour ago. format may use a word, such as yesterday for -1 day, where formatNumeric keeps
    // the number.
    if (named) {
        format.format(std::trunc(amount), unit, text, status);
    } else {
        format.formatNumeric(std::trunc(amount), unit, text, status);
    }
    return U_FAILURE(status) ? mediumDate(date) : fromUnicode(text);
}

} // namespace

QString relativeTime(Date date, Date now)
{
    return relativeText(date, now, false);
}

QString namedRelativeTime(Date date, Date now)
{
    return relativeText(date, now, true);
}

} // namespace korvane::Formatters
