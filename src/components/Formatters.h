#pragma once

#include "models/Date.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace korvane::Formatters {

// Texts of numbers and dates in the user's current locale (ICU), as the views show them. Each call
// reads the locale again, so texts follow a change of it.

/// A count in the locale's short compact notation: "999", "1.2K", "1.5M".
QString compactCount(std::int64_t count);

/// A whole number as plain digits, without grouping: rank numbers and places moved.
QString plainInteger(std::int64_t value);

/// A number in the locale's default decimal format (grouping, at most three fraction digits): "4.99".
QString decimal(double value);

/// A number with exactly one fraction digit: an average rating of 4 reads "4.0".
QString oneFractionDigit(double value);

/// An amount of an ISO 4217 currency: "$2.99" for 2.99 USD in English.
QString currency(double amount, std::string_view currencyCode);

/// A day in the locale's medium date style: "Mar 1, 2024".
QString mediumDate(Date date);

/// A day as an abbreviated month and the day of the month ("Mar 5"), with the year ("Mar 5, 2024")
/// only when it is not the year of `now`, in the user's time zone.
QString monthDay(Date date, Date now = Date::now());
/// A moment with only the fields an ICU date skeleton names, in the order and punctuation of the user's
/// region and in the user's time zone: "MMMd" reads "Mar 5" in US English and "5 Mar" in British.
QString dateFields(Date date, const char* skeleton);
/// A moment's time of day alone in the locale's short time style ("14:05", "2:05 PM"), in the user's
/// time zone.
QString shortTime(Date date);

/// Whether two moments fall on the same day of the user's calendar and time zone.
bool sameDay(Date a, Date b);

/// How long ago a date is from `now`, in the locale's words: "3 days ago"; a date later than now reads
/// as now.
QString relativeTime(Date date, Date now = Date::now());

/// The same with the locale's words for near days where it has them: "yesterday", "3 days ago".
QString namedRelativeTime(Date date, Date now = Date::now());

} // namespace korvane::Formatters
