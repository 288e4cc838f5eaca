#include "models/Date.h"

#include "models/CivilDate.h"
#include "models/LocalTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

namespace korvane {

namespace {

// Reads exactly `count` ASCII digits at `pos`, advancing it.
std::optional<int> readDigits(std::string_view text, size_t& pos, size_t count)
{
    if (pos + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

bool expect(std::string_view text, size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::optional<long long> readDay(std::string_view text, size_t& pos)
{
    const auto year = readDigits(text, pos, 4);
    if (!year || !expect(text, pos, '-')) {
        return std::nullopt;
    }
    const auto month = readDigits(text, pos, 2);
    if (!month || *month < 1 || *month > 12 || !expect(text, pos, '-')) {
        return std::nullopt;
    }
    const auto day = readDigits(text, pos, 2);
    if (!day || *day < 1 ||
        static_cast<unsigned>(*day) > CivilDate::daysInMonth(*year, static_cast<unsigned>(*month))) {
        return std::nullopt;
    }
    return CivilDate{*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)}.daysSinceEpoch();
}

std::optional<double> readZone(std::string_view text, size_t& pos)
{
    if (expect(text, pos, 'Z') || expect(text, pos, 'z')) {
        return 0.0;
    }
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) {
        return std::nullopt;
    }
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    const auto hours = readDigits(text, pos, 2);
    if (!hours) {
        return std::nullopt;
    }
    expect(text, pos, ':');
    const auto minutes = readDigits(text, pos, 2);
    if (!minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    return sign * (*hours * 3600.0 + *minutes * 60.0);
}

std::optional<unsigned> monthNamed(std::string_view name)
{
    static constexpr std::string_view names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (unsigned i = 0; i < 12; ++i) {
        if (names[i] == name) {
            return i + 1;
        }
    }
    return std::nullopt;
}

std::optional<int> wholeNumber(std::string_view token, size_t minDigits, size_t maxDigits)
{
    size_t pos = 0;
    if (token.size() < minDigits || token.size() > maxDigits) {
        return std::nullopt;
    }
    return readDigits(token, pos, token.size());
}

// "hh:mm:ss" as seconds into the day.
std::optional<int> clockTime(std::string_view token)
{
    size_t pos = 0;
    const auto hour = readDigits(token, pos, 2);
    if (!hour || *hour > 23 || !expect(token, pos, ':')) {
        return std::nullopt;
    }
    const auto minute = readDigits(token, pos, 2);
    if (!minute || *minute > 59 || !expect(token, pos, ':')) {
        return std::nullopt;
    }
    const auto second = readDigits(token, pos, 2);
    if (!second || *second > 60 || pos != token.size()) {
        return std::nullopt;
    }
    return *hour * 3600 + *minute * 60 + *second;
}

std::vector<std::string_view> httpDateTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == ',' || text[i] == '-') {
            if (i > start) {
                tokens.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return tokens;
}

} // namespace

Date Date::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date(std::chrono::duration<double>(since).count());
}

std::optional<Date> parseIso8601(std::string_view text, bool allowFractionalSeconds)
{
    size_t pos = 0;
    const auto days = readDay(text, pos);
    if (!days || !(expect(text, pos, 'T') || expect(text, pos, 't'))) {
        return std::nullopt;
    }
    const auto hour = readDigits(text, pos, 2);
    if (!hour || *hour > 23 || !expect(text, pos, ':')) {
        return std::nullopt;
    }
    const auto minute = readDigits(text, pos, 2);
    if (!minute || *minute > 59 || !expect(text, pos, ':')) {
        return std::nullopt;
    }
    const auto second = readDigits(text, pos, 2);
    if (!second || *second > 60) {
        return std::nullopt;
    }
    double fraction = 0;
    if (expect(text, pos, '.')) {
        if (!allowFractionalSeconds) {
            return std::nullopt;
        }
        double scale = 0.1;
        const size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) {
            return std::nullopt;
        }
    }
    const auto offset = readZone(text, pos);
    if (!offset || pos != text.size()) {
        return std::nullopt;
    }
    const double seconds =
        static_cast<double>(*days) * kSecondsPerDay + *hour * 3600.0 + *minute * 60.0 + *second + fraction - *offset;
    return Date::fromUnixTime(seconds);
}

std::string formatIso8601(Date date)
{
    const auto total = static_cast<long long>(std::floor(date.unixTime()));
    long long days = total / 86400;
    long long rest = total % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const auto civil = CivilDate::fromDaysSinceEpoch(days);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", civil.year, civil.month, civil.day,
                  rest / 3600, rest % 3600 / 60, rest % 60);
    return buffer;
}

std::string utcDayText(Date date)
{
    return formatIso8601(date).substr(0, 10);
}

std::optional<Date> parseUtcDay(std::string_view text)
{
    size_t pos = 0;
    const auto days = readDay(text, pos);
    if (!days || pos != text.size()) {
        return std::nullopt;
    }
    return Date::fromUnixTime(static_cast<double>(*days) * kSecondsPerDay).asCalendarDay();
}

std::optional<Date> parseHttpDate(std::string_view text)
{
    const auto tokens = httpDateTokens(text);
    std::string_view day;
    std::string_view month;
    std::string_view year;
    std::string_view time;
    if (tokens.size() == 6 && tokens[5] == "GMT") {
        day = tokens[1];
        month = tokens[2];
        year = tokens[3];
        time = tokens[4];
    } else if (tokens.size() == 5) {
        month = tokens[1];
        day = tokens[2];
        time = tokens[3];
        year = tokens[4];
    } else {
        return std::nullopt;
    }
    auto yearNumber = wholeNumber(year, 2, 4);
    if (yearNumber && year.size() == 2) {
        *yearNumber += *yearNumber < 70 ? 2000 : 1900;
    }
    const auto monthNumber = monthNamed(month);
    const auto dayNumber = wholeNumber(day, 1, 2);
    const auto seconds = clockTime(time);
    if (!yearNumber || year.size() == 3 || !monthNumber || !dayNumber || !seconds || *dayNumber < 1 ||
        static_cast<unsigned>(*dayNumber) > CivilDate::daysInMonth(*yearNumber, *monthNumber)) {
        return std::nullopt;
    }
    const auto days = CivilDate{*yearNumber, *monthNumber, static_cast<unsigned>(*dayNumber)}.daysSinceEpoch();
    return Date::fromUnixTime(static_cast<double>(days) * kSecondsPerDay + *seconds);
}

Date startOfLocalDay(Date date)
{
    const LocalTime local = LocalTime::of(date);
    return LocalTime::startOfDay(local.year, local.month, local.day);
}

bool isSameLocalDay(Date a, Date b)
{
    const LocalTime first = LocalTime::of(a);
    const LocalTime second = LocalTime::of(b);
    return std::tie(first.year, first.month, first.day) == std::tie(second.year, second.month, second.day);
}

} // namespace korvane
