#include "models/PosixZoneRule.h"

#include "models/CivilDate.h"

#include <algorithm>
#include <array>
#include <climits>

namespace korvane {

namespace {

constexpr long long kSecondsInDay = 86400;
// A rule repeats with the years; a change not seen within this many years never comes.
constexpr long long kYearsToLookAhead = 8;
// Some three billion years either way: the rule is applied to moments within, where its years and
// days are counted without overflow, and holds as it stands at the bound beyond.
constexpr long long kRuleLimitSeconds = 100'000'000'000'000'000;

long long floorOfDivision(long long value, long long divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

long long yearStart(long long year)
{
    return CivilDate{year, 1, 1}.daysSinceEpoch() * kSecondsInDay;
}

long long utcYear(long long unixSeconds)
{
    return CivilDate::fromDaysSinceEpoch(floorOfDivision(unixSeconds, kSecondsInDay)).year;
}

bool isRuleDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isRuleLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A number as the C library's "%hu" reads it (blanks, a sign, digits, kept as an unsigned short);
// nothing, and nothing taken, without digits.
std::optional<unsigned> readShort(std::string_view& text)
{
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t digits = at;
    unsigned long long value = 0;
    bool overflow = false;
    for (; at < text.size() && isRuleDigit(text[at]); ++at) {
        const auto digit = static_cast<unsigned long long>(text[at] - '0');
        overflow = overflow || value > (ULLONG_MAX - digit) / 10;
        value = value * 10 + digit;
    }
    if (at == digits) {
        return std::nullopt;
    }
    text.remove_prefix(at);
    if (overflow) {
        value = ULLONG_MAX;
    } else if (negative) {
        value = 0 - value;
    }
    return static_cast<unsigned short>(value);
}

struct ClockTime
{
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
};

// "hh[:mm[:ss]]", taking only what was read; nothing without the hours.
std::optional<ClockTime> readClockTime(std::string_view& text)
{
    std::string_view rest = text;
    const auto hours = readShort(rest);
    if (!hours) {
        return std::nullopt;
    }
    ClockTime clock{*hours};
    text = rest;
    unsigned* const later[] = {&clock.minutes, &clock.seconds};
    for (unsigned* part : later) {
        if (rest.empty() || rest.front() != ':') {
            break;
        }
        rest.remove_prefix(1);
        const auto value = readShort(rest);
        if (!value) {
            break;
        }
        *part = *value;
        text = rest;
    }
    return clock;
}

// A name of three letters or more, or of three or more letters, digits and signs in angle brackets.
bool readName(std::string_view& text, std::string& name)
{
    std::size_t letters = 0;
    while (letters < text.size() && isRuleLetter(text[letters])) {
        ++letters;
    }
    if (letters >= 3) {
        name = text.substr(0, letters);
        text.remove_prefix(letters);
        return true;
    }
    if (text.empty() || text.front() != '<') {
        return false;
    }
    std::size_t end = 1;
    while (end < text.size() &&
           (isRuleLetter(text[end]) || isRuleDigit(text[end]) || text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    if (end >= text.size() || text[end] != '>' || end - 1 < 3) {
        return false;
    }
    name = text.substr(1, end - 1);
    text.remove_prefix(end + 1);
    return true;
}

// The offset after a name: hours west of UTC (a "-" for east), at most 24:59:59. Standard time needs
// one; daylight saving time is an hour ahead of standard time without one.
bool readOffset(std::string_view& text, long long (&offsets)[2], int which)
{
    if (which == 0 && (text.empty() || (text.front() != '+' && text.front() != '-' && !isRuleDigit(text.front())))) {
        return false;
    }
    long long sign = -1;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '-' ? 1 : -1;
        text.remove_prefix(1);
    }
    if (const auto clock = readClockTime(text)) {
        offsets[which] = sign * (std::min(clock->seconds, 59U) + std::min(clock->minutes, 59U) * 60LL +
                                 std::min(clock->hours, 24U) * 3600LL);
        return true;
    }
    if (which == 0) {
        offsets[0] = 0;
        return false;
    }
    offsets[1] = offsets[0] + 3600;
    return true;
}

} // namespace

long long PosixZoneRule::Change::moment(long long year, long long offset) const
{
    // glibc counts the days of every year before 1970 from the start of 1970, so that a rule keeps its
    // changes in 1970 for them: so does this, for the same dates as every other program.
    const long long start = year > 1970 ? yearStart(year) : 0;
    long long days = 0;
    switch (day) {
    case Day::julian:
        days = number - 1 + (number >= 60 && CivilDate::isLeapYear(year) ? 1 : 0);
        break;
    case Day::zeroBased:
        days = number;
        break;
    case Day::monthWeekDay: {
        const long long first = CivilDate{year, static_cast<unsigned>(month), 1}.daysSinceEpoch();
        // 1970-01-01 was a Thursday.
        const long long firstWeekday = first + 4 - floorOfDivision(first + 4, 7) * 7;
        long long dayOfMonth = weekday - firstWeekday;
        if (dayOfMonth < 0) {
            dayOfMonth += 7;
        }
        const long long length = CivilDate::daysInMonth(year, static_cast<unsigned>(month));
        for (int i = 1; i < week && dayOfMonth + 7 < length; ++i) {
            dayOfMonth += 7;
        }
        days = first - CivilDate{year, 1, 1}.daysSinceEpoch() + dayOfMonth;
        break;
    }
    }
    return start + days * kSecondsInDay - offset + seconds;
}

bool PosixZoneRule::readChange(std::string_view& text, Change& change, bool start)
{
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == ',') {
        rest.remove_prefix(1);
    }
    if (!rest.empty() && (rest.front() == 'J' || isRuleDigit(rest.front()))) {
        const bool julian = rest.front() == 'J';
        if (julian) {
            rest.remove_prefix(1);
            if (rest.empty() || !isRuleDigit(rest.front())) {
                return false;
            }
        }
        long long number = 0;
        while (!rest.empty() && isRuleDigit(rest.front()) && number <= 365) {
            number = number * 10 + (rest.front() - '0');
            rest.remove_prefix(1);
        }
        if (number > 365 || (julian && number == 0)) {
            return false;
        }
        change.day = julian ? Change::Day::julian : Change::Day::zeroBased;
        change.number = static_cast<int>(number);
    } else if (!rest.empty() && rest.front() == 'M') {
        rest.remove_prefix(1);
        unsigned fields[3] = {0, 0, 0};
        for (std::size_t i = 0; i < 3; ++i) {
            if (i > 0) {
                if (rest.empty() || rest.front() != '.') {
                    return false;
                }
                rest.remove_prefix(1);
            }
            const auto value = readShort(rest);
            if (!value) {
                return false;
            }
            fields[i] = *value;
        }
        if (fields[0] < 1 || fields[0] > 12 || fields[1] < 1 || fields[1] > 5 || fields[2] > 6) {
            return false;
        }
        change.day = Change::Day::monthWeekDay;
        change.month = static_cast<int>(fields[0]);
        change.week = static_cast<int>(fields[1]);
        change.weekday = static_cast<int>(fields[2]);
    } else if (rest.empty()) {
        change.day = Change::Day::monthWeekDay;
        change.month = start ? 3 : 11;
        change.week = start ? 2 : 1;
        change.weekday = 0;
    } else {
        return false;
    }
    if (!rest.empty() && rest.front() != '/' && rest.front() != ',') {
        return false;
    }
    change.seconds = 2 * 3600;
    if (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
        if (rest.empty()) {
            return false;
        }
        const bool negative = rest.front() == '-';
        if (negative) {
            rest.remove_prefix(1);
        }
        const ClockTime clock = readClockTime(rest).value_or(ClockTime{2});
        change.seconds = (negative ? -1 : 1) * (clock.hours * 3600LL + clock.minutes * 60LL + clock.seconds);
    }
    text = rest;
    return true;
}

PosixZoneRule PosixZoneRule::parse(std::string_view text)
{
    PosixZoneRule rule;
    if (!readName(text, rule.m_names[0]) || !readOffset(text, rule.m_offsets, 0)) {
        return rule;
    }
    if (text.empty()) {
        rule.m_names[1] = rule.m_names[0];
        rule.m_offsets[1] = rule.m_offsets[0];
        return rule;
    }
    if (readName(text, rule.m_names[1])) {
        readOffset(text, rule.m_offsets, 1);
        if (readChange(text, rule.m_changes[0], true)) {
            readChange(text, rule.m_changes[1], false);
        }
    }
    return rule;
}

ZoneState PosixZoneRule::at(long long unixSeconds) const
{
    unixSeconds = std::clamp(unixSeconds, -kRuleLimitSeconds, kRuleLimitSeconds);
    const long long year = utcYear(unixSeconds);
    const long long start = m_changes[0].moment(year, m_offsets[0]);
    const long long end = m_changes[1].moment(year, m_offsets[1]);
    // Where daylight saving time ends before it starts in a year, it spans the turn of the year.
    const bool daylight =
        start > end ? unixSeconds < end || unixSeconds >= start : unixSeconds >= start && unixSeconds < end;
    const int which = daylight ? 1 : 0;
    return {m_offsets[which], daylight, m_names[which]};
}

std::optional<long long> PosixZoneRule::nextChange(long long unixSeconds) const
{
    const auto differs = [this](long long moment) {
        const ZoneState before = at(moment - 1);
        const ZoneState after = at(moment);
        return before.utcOffset != after.utcOffset || before.daylightSaving != after.daylightSaving;
    };
    if (unixSeconds >= kRuleLimitSeconds) {
        return std::nullopt;
    }
    unixSeconds = std::max(unixSeconds, -kRuleLimitSeconds);
    // Within a UTC year the state changes only at that year's two changes; it may change again at the
    // year's end, where the next year's changes take over.
    const long long firstYear = utcYear(unixSeconds);
    for (long long year = firstYear; year <= firstYear + kYearsToLookAhead; ++year) {
        const long long begins = yearStart(year);
        const long long ends = yearStart(year + 1);
        std::array<long long, 3> moments = {m_changes[0].moment(year, m_offsets[0]),
                                            m_changes[1].moment(year, m_offsets[1]), ends};
        std::sort(moments.begin(), moments.end());
        for (const long long moment : moments) {
            if (moment > unixSeconds && moment >= begins && moment <= ends && differs(moment)) {
                return moment;
            }
        }
    }
    return std::nullopt;
}

long long PosixZoneRule::largestOffset() const
{
    return std::max(m_offsets[0] < 0 ? -m_offsets[0] : m_offsets[0], m_offsets[1] < 0 ? -m_offsets[1] : m_offsets[1]);
}

} // namespace korvane
