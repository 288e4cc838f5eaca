/*
 * Decides whether an app's release date meets the chosen criterion and words that criterion for
 * display. A within filter turns its month count into a cutoff moment and compares full dates,
 * while before and from compare only the local calendar year. Both routes go through localParts,
 * which gives nothing for dates too extreme to have calendar parts.
 */
#include "models/ReleasedFilter.h"

#include "models/CivilDate.h"
#include "models/ITunesApp.h"
#include "models/LocalTime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace korvane {

namespace {

// Some 30 million years: beyond it a date has no calendar day worth asking about.
constexpr double kCalendarLimitSeconds = 1e15;

std::optional<LocalTime> localParts(Date date)
{
    // The comparison is negated so that NaN, which fails every comparison, is turned away along
    // with values past the limit.
    if (!(std::fabs(std::floor(date.unixTime())) < kCalendarLimitSeconds)) {
        return std::nullopt;
    }
    return LocalTime::of(date);
}

std::optional<long long> localYear(Date date)
{
    const auto parts = localParts(date);
    if (!parts) {
        return std::nullopt;
    }
    return parts->year;
}

// The same wall-clock time so many calendar months earlier; a day past the end of the target month
// becomes its last day (31 March minus one month is the last day of February).
std::optional<Date> monthsBefore(Date now, int months)
{
    const auto parts = localParts(now);
    if (!parts) {
        return std::nullopt;
    }
    // Months are counted from year 0 with January as 0: March 2024 less 5 months is 24290 - 5 =
    // 24285, which splits into year 2023 and month 9, October.
    const long long total = parts->year * 12 + (parts->month - 1) - months;
    long long year = total / 12;
    long long month = total % 12;
    // Division truncates toward zero, so a negative total leaves a negative remainder; -1 becomes
    // month 11 of year -1.
    if (month < 0) {
        month += 12;
        --year;
    }
    if (year < INT_MIN / 2 || year > INT_MAX / 2) {
        return std::nullopt;
    }
    const auto lastDay = static_cast<int>(CivilDate::daysInMonth(year, static_cast<unsigned>(month) + 1));
    const Date cutoff = LocalTime::moment(year, static_cast<int>(month) + 1, std::min(parts->day, lastDay), parts->hour,
                                          parts->minute, parts->second);
    // The calendar parts hold whole seconds, so the fraction is added back; taking it from the
    // floor keeps it non-negative before 1970 too.
    const double fraction = now.unixTime() - std::floor(now.unixTime());
    return cutoff.addingSeconds(fraction);
}

} // namespace

bool ReleasedFilter::matches(const ITunesApp& app, Date now) const
{
    if (m_kind == Kind::any) {
        return true;
    }
    if (!app.releaseDate) {
        return false;
    }
    if (m_kind == Kind::within) {
        const auto cutoff = monthsBefore(now, m_value);
        // With no computable cutoff, every app that has a release date passes.
        return !cutoff || *app.releaseDate >= *cutoff;
    }
    const auto year = localYear(*app.releaseDate);
    if (!year) {
        return false;
    }
    return m_kind == Kind::before ? *year < m_value : *year >= m_value;
}

std::string ReleasedFilter::label() const
{
    switch (m_kind) {
    case Kind::any:
        return "Any Time";
    case Kind::within:
        if (m_value == 1) {
            return "Last Month";
        }
        // Tested ahead of the multiples of 12, which would word it as "Last 1 Years"; 24 gives
        // "Last 2 Years" and 18 stays "Last 18 Months".
        if (m_value == 12) {
            return "Last Year";
        }
        if (m_value % 12 == 0) {
            return "Last " + std::to_string(m_value / 12) + " Years";
        }
        return "Last " + std::to_string(m_value) + " Months";
    case Kind::before:
        return "Before " + std::to_string(m_value);
    case Kind::from:
        return std::to_string(m_value) + " or later";
    }
    return {};
}

} // namespace korvane
