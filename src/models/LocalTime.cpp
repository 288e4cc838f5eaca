#include "models/LocalTime.h"

#include "models/CivilDate.h"
#include "models/Environment.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

namespace korvane {

namespace {

// Some 30 million years either way: far beyond any real date, still exact in a double of seconds.
constexpr double kFarSeconds = 1e15;
// Where zone offsets are asked for: rules are kept for a few centuries, offsets beyond are the last ones.
constexpr double kOffsetProbeLimitSeconds = 1e11;
constexpr long long kSecondsPerDayWhole = 86400;

// The zone's offset from UTC in seconds at a UTC moment, or at a wall-clock moment when `local`.
long long offsetSeconds(double seconds, bool local)
{
    const double probe = std::clamp(seconds, -kOffsetProbeLimitSeconds, kOffsetProbeLimitSeconds);
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    LocalTime::zone()->getOffset(probe * 1000.0, local, raw, daylight, status);
    return U_SUCCESS(status) ? (static_cast<long long>(raw) + daylight) / 1000 : 0;
}

long long floorDivide(long long value, long long divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The zone TZ names as the C library reads it, or nothing where it names no zone ICU knows (a POSIX
// rule such as "CET-1CEST").
std::unique_ptr<icu::TimeZone> namedZone(std::string name)
{
    if (name.starts_with(':')) {
        name.erase(0, 1);
    }
    if (name.empty()) {
        name = "UTC";
    }
    if (const auto at = name.rfind("zoneinfo/"); name.starts_with('/') && at != std::string::npos) {
        name.erase(0, at + std::string_view("zoneinfo/").size());
    }
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) {
        return nullptr;
    }
    return zone;
}

// The machine's zone is looked for again after this long, so that a change of it shows.
constexpr auto kHostZoneLifetime = std::chrono::minutes(1);

struct ZoneCache
{
    std::mutex mutex;
    std::optional<std::string> variable;
    std::shared_ptr<const icu::TimeZone> zone;
    std::chrono::steady_clock::time_point found;
};

} // namespace

std::shared_ptr<const icu::TimeZone> LocalTime::zone()
{
    static ZoneCache cache;
    const std::optional<std::string> variable = Environment::value("TZ");
    const auto now = std::chrono::steady_clock::now();
    const std::scoped_lock lock(cache.mutex);
    if (!cache.zone || cache.variable != variable || now - cache.found > kHostZoneLifetime) {
        std::unique_ptr<icu::TimeZone> zone = variable ? namedZone(*variable) : nullptr;
        // ICU's detection reads TZ and /etc/localtime with buffers of its own: one thread at a time.
        cache.zone = zone ? std::move(zone) : std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
        cache.variable = variable;
        cache.found = now;
    }
    return cache.zone;
}

LocalTime LocalTime::of(Date date)
{
    const double unixTime = std::isfinite(date.unixTime()) ? date.unixTime() : 0.0;
    const auto seconds = static_cast<long long>(std::floor(std::clamp(unixTime, -kFarSeconds, kFarSeconds)));
    const long long local = seconds + offsetSeconds(static_cast<double>(seconds), false);
    const long long days = floorDivide(local, kSecondsPerDayWhole);
    const long long inDay = local - days * kSecondsPerDayWhole;
    const CivilDate civil = CivilDate::fromDaysSinceEpoch(days);
    return {civil.year,
            static_cast<int>(civil.month),
            static_cast<int>(civil.day),
            static_cast<int>(inDay / 3600),
            static_cast<int>(inDay / 60 % 60),
            static_cast<int>(inDay % 60)};
}

Date LocalTime::moment(long long year, int month, int day, int hour, int minute, int second)
{
    const long long monthsSinceYearZero = year * 12 + (month - 1);
    const long long wholeYear = floorDivide(monthsSinceYearZero, 12);
    const auto wholeMonth = static_cast<unsigned>(monthsSinceYearZero - wholeYear * 12 + 1);
    const long long days = CivilDate{wholeYear, wholeMonth, 1}.daysSinceEpoch() + (day - 1);
    const auto local =
        static_cast<double>(days) * static_cast<double>(kSecondsPerDayWhole) + hour * 3600.0 + minute * 60.0 + second;
    return Date::fromUnixTime(local - static_cast<double>(offsetSeconds(local, true)));
}

} // namespace korvane
