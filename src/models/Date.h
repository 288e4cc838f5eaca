#pragma once

#include <optional>
#include <string>
#include <string_view>

// Qt's moc fails on <compare> when it is the first standard header it reads, so it comes last.
#include <compare>

namespace korvane {

/// A point in time in seconds, as a double. The database keeps dates as seconds since
/// 2001-01-01 00:00:00 UTC (the reference date); everything else uses Unix time.
class Date
{
public:
    static constexpr double kReferenceDateUnixTime = 978307200.0;

    constexpr Date() = default;

    static constexpr Date fromUnixTime(double seconds) { return Date(seconds); }

    static constexpr Date fromReferenceTime(double seconds) { return Date(seconds + kReferenceDateUnixTime); }

    static Date now();

    /// 0001-01-01 00:00:00 UTC: earlier than any real date, for "never".
    static constexpr Date distantPast() { return fromReferenceTime(-63114076800.0); }

    constexpr double unixTime() const { return m_unixTime; }

    constexpr double referenceTime() const { return m_unixTime - kReferenceDateUnixTime; }

    constexpr Date addingSeconds(double seconds) const { return Date(m_unixTime + seconds); }

    constexpr double secondsSince(Date other) const { return m_unixTime - other.m_unixTime; }

    /// The same moment marked as the start (00:00 UTC) of a day given without a time, such as a release
    /// day: it reads as that calendar day in every time zone. Arithmetic gives plain moments again.
    constexpr Date asCalendarDay() const
    {
        Date day(m_unixTime);
        day.m_calendarDay = true;
        return day;
    }

    constexpr bool isCalendarDay() const { return m_calendarDay; }

    /// Moments compare by time alone; a calendar day is its 00:00 UTC.
    constexpr std::partial_ordering operator<=>(const Date& other) const { return m_unixTime <=> other.m_unixTime; }

    constexpr bool operator==(const Date& other) const { return m_unixTime == other.m_unixTime; }

private:
    constexpr explicit Date(double unixTime)
        : m_unixTime(unixTime)
    {}

    double m_unixTime = 0;
    bool m_calendarDay = false;
};

/// A stored time as it reads at `now`: one later than now was stored while the clock ran ahead, and
/// reads as now rather than as a time to come.
constexpr Date noLaterThan(Date stored, Date now)
{
    return stored < now ? stored : now;
}

/// A month in age rules: 30.44 days.
inline constexpr double kSecondsPerMonth = 2630016.0;
inline constexpr double kSecondsPerDay = 86400.0;

/// Reads an ISO 8601 / RFC 3339 date-time: "2024-03-01T12:00:00Z" or with an offset "+02:00" / "+0200".
/// Fractional seconds are accepted only when asked for; anything else gives nothing.
std::optional<Date> parseIso8601(std::string_view text, bool allowFractionalSeconds = false);

/// "2024-03-01T12:00:00Z": whole seconds in UTC.
std::string formatIso8601(Date date);

/// The UTC day of a date as "yyyy-MM-dd".
std::string utcDayText(Date date);

/// The start (00:00 UTC) of a "yyyy-MM-dd" day, as a calendar day; nothing for any other text or an impossible date.
std::optional<Date> parseUtcDay(std::string_view text);

/// Reads an HTTP date in any of its three forms, all UTC: "Sun, 06 Nov 1994 08:49:37 GMT",
/// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994". Anything else gives nothing.
std::optional<Date> parseHttpDate(std::string_view text);

/// The start of the day that holds the date, in the user's current time zone (TZ).
Date startOfLocalDay(Date date);

/// True when both dates fall on the same day of the user's current time zone.
bool isSameLocalDay(Date a, Date b);

} // namespace korvane
