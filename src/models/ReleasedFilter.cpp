#include "models/ReleasedFilter.h"

#include "models/ITunesApp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <optional>

namespace korvane {

namespace {

// time_t holds far more than this; beyond it a date has no calendar day worth asking about.
constexpr double kCalendarLimitSeconds = 1e15;

std::optional<std::tm> localParts(Date date)
{
    const double seconds = std::floor(date.unixTime());
    if (!(std::fabs(seconds) < kCalendarLimitSeconds)) {
        return std::nullopt;
    }
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (::localtime_r(&time, &parts) == nullptr) {
        return std::nullopt;
    }
    return parts;
}

// Normalizes the parts in place, as the local time zone sees them.
std::optional<std::time_t> makeLocal(std::tm& parts)
{
    parts.tm_isdst = -1;
    parts.tm_wday = -1;
    const std::time_t time = std::mktime(&parts);
    if (parts.tm_wday == -1) {
        return std::nullopt;
    }
    return time;
}

std::optional<long long> localYear(Date date)
{
    const auto parts = localParts(date);
    if (!parts) {
        return std::nullopt;
    }
    return static_cast<long long>(parts->tm_year) + 1900;
}

// The same wall-clock time so many calendar months earlier; a day past the end of the target month
// becomes its last day (31 March minus one month is the last day of February).
std::optional<Date> monthsBefore(Date now, int months)
{
    auto parts = localParts(now);
    if (!parts) {
        return std::nullopt;
    }
    const long long total = static_cast<long long>(parts->tm_year) * 12 + parts->tm_mon - months;
    long long year = total / 12;
    long long month = total % 12;
    if (month < 0) {
        month += 12;
        --year;
    }
    if (year < INT_MIN / 2 || year > INT_MAX / 2) {
        return std::nullopt;
    }
    std::tm lastDay{};
    lastDay.tm_year = static_cast<int>(year);
    lastDay.tm_mon = static_cast<int>(month) + 1;
    lastDay.tm_mday = 0;
    lastDay.tm_hour = 12;
    if (!makeLocal(lastDay)) {
        return std::nullopt;
    }
    parts->tm_year = static_cast<int>(year);
    parts->tm_mon = static_cast<int>(month);
    parts->tm_mday = std::min(parts->tm_mday, lastDay.tm_mday);
    const auto time = makeLocal(*parts);
    if (!time) {
        return std::nullopt;
    }
    const double fraction = now.unixTime() - std::floor(now.unixTime());
    return Date::fromUnixTime(static_cast<double>(*time) + fraction);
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
