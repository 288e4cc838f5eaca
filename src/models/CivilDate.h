#pragma once

namespace korvane {

/// A day of the proleptic Gregorian calendar, the calendar the C library's local time counts in.
struct CivilDate
{
    long long year;
    unsigned month;
    unsigned day;

    /// Days since 1970-01-01 (H. Hinnant's algorithm).
    constexpr long long daysSinceEpoch() const
    {
        const long long y = year - (month <= 2);
        const long long era = (y >= 0 ? y : y - 399) / 400;
        const auto yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<long long>(doe) - 719468;
    }

    static constexpr CivilDate fromDaysSinceEpoch(long long days)
    {
        days += 719468;
        const long long era = (days >= 0 ? days : days - 146096) / 146097;
        const auto doe = static_cast<unsigned>(days - era * 146097);
        const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long y = static_cast<long long>(yoe) + era * 400;
        const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const unsigned mp = (5 * doy + 2) / 153;
        const unsigned d = doy - (153 * mp + 2) / 5 + 1;
        const unsigned m = mp < 10 ? mp + 3 : mp - 9;
        return {y + (m <= 2), m, d};
    }

    static constexpr bool isLeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

    static constexpr unsigned daysInMonth(long long y, unsigned m)
    {
        constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return m == 2 && isLeapYear(y) ? 29 : lengths[m - 1];
    }
};

} // namespace korvane
