#include "components/Formatters.h"

#include "models/UserLocale.h"

#include <cmath>
#include <memory>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>
#include <utility>

namespace korvane::Formatters {

namespace {

namespace number = icu::number;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatted(const char* key, const number::UnlocalizedNumberFormatter& settings, double value)
{
    return fromUtf8(UserLocale::formattedNumber(std::string("ui:") + key, settings, value));
}

icu::Locale userLocale()
{
    return icu::Locale(UserLocale::identifier().c_str());
}

} // namespace

QString compactCount(std::int64_t count)
{
    return formatted("compact", number::NumberFormatter::with().notation(number::Notation::compactShort()),
                     static_cast<double>(count));
}

QString plainInteger(std::int64_t value)
{
    return QString::number(value);
}

QString decimal(double value)
{
    return formatted("decimal", number::NumberFormatter::with().precision(number::Precision::maxFraction(3)), value);
}

QString oneFractionDigit(double value)
{
    return formatted("fraction1", number::NumberFormatter::with().precision(number::Precision::fixedFraction(1)),
                     value);
}

QString currency(double amount, std::string_view currencyCode)
{
    return fromUtf8(UserLocale::currencyText(amount, currencyCode));
}

QString mediumDate(Date date)
{
    // Lists write a date per day heading; making the formatter is what costs, so each thread keeps
    // one per locale.
    thread_local std::unique_ptr<icu::DateFormat> format;
    thread_local std::string formatLocale;
    const icu::Locale locale = userLocale();
    if (!format || formatLocale != locale.getName()) {
        format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
        formatLocale = locale.getName();
    }
    if (!format) {
        return fromUtf8(utcDayText(date));
    }
    icu::UnicodeString text;
    format->format(date.unixTime() * 1000.0, text);
    return fromUnicode(text);
}

namespace {

/// The largest unit in which the distance from `now` is at least one, and the signed amount of it.
std::pair<double, URelativeDateTimeUnit> relativeAmount(Date date, Date now)
{
    const double seconds = date.secondsSince(now);
    const double magnitude = std::abs(seconds);
    if (magnitude >= 365 * kSecondsPerDay) {
        return {seconds / (365.25 * kSecondsPerDay), UDAT_REL_UNIT_YEAR};
    }
    if (magnitude >= 30 * kSecondsPerDay) {
        return {seconds / kSecondsPerMonth, UDAT_REL_UNIT_MONTH};
    }
    if (magnitude >= 7 * kSecondsPerDay) {
        return {seconds / (7 * kSecondsPerDay), UDAT_REL_UNIT_WEEK};
    }
    if (magnitude >= kSecondsPerDay) {
        return {seconds / kSecondsPerDay, UDAT_REL_UNIT_DAY};
    }
    if (magnitude >= 3600) {
        return {seconds / 3600, UDAT_REL_UNIT_HOUR};
    }
    if (magnitude >= 60) {
        return {seconds / 60, UDAT_REL_UNIT_MINUTE};
    }
    return {seconds, UDAT_REL_UNIT_SECOND};
}

QString relativeText(Date date, Date now, bool named)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter format(userLocale(), status);
    if (U_FAILURE(status)) {
        return mediumDate(date);
    }
    const auto [amount, unit] = relativeAmount(date, now);
    icu::UnicodeString text;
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
