#include "models/LocalTime.h"

#include "models/CivilDate.h"
#include "models/Environment.h"
#include "models/LocalZone.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace korvane {

namespace {

// Some 30 million years either way: far beyond any real date, still exact in a double of seconds.
constexpr double kFarSeconds = 1e15;
constexpr long long kFarYears = 40'000'000;
constexpr long long kSecondsPerDayWhole = 86400;
// Zone files are a few kilobytes; anything far larger is no zone file.
constexpr std::size_t kZoneFileLimit = 4 << 20;
// How often the zone's file is looked at for a change.
constexpr auto kZoneFileCheckInterval = std::chrono::seconds(1);
// Zones kept at once, for as many TZ and TZDIR values.
constexpr std::size_t kZonesKept = 64;

long long floorDivide(long long value, long long divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Which file a path leads to and which version of it: a replaced file, or a link pointed elsewhere,
// reads as another.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const struct stat& status)
    {
        return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }

    bool operator==(const FileIdentity& other) const
    {
        return std::tie(device, inode, size, modified.tv_sec, modified.tv_nsec, changed.tv_sec, changed.tv_nsec) ==
               std::tie(other.device, other.inode, other.size, other.modified.tv_sec, other.modified.tv_nsec,
                        other.changed.tv_sec, other.changed.tv_nsec);
    }
};

std::optional<FileIdentity> identityAt(const std::string& path)
{
    struct stat status
    {};

    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity::of(status);
}

struct ZoneFileRead
{
    std::optional<std::string> bytes;
    std::optional<FileIdentity> identity;
};

// The file's bytes and the identity of the file they came from.
ZoneFileRead readZoneFile(const std::string& path)
{
    ZoneFileRead read;
    if (path.empty()) {
        return read;
    }
    // Without blocking: a FIFO or a device that TZ names would otherwise hold the open until a writer came.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        return read;
    }

    struct stat status
    {};

    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        read.identity = FileIdentity::of(status);
        std::string bytes;
        char buffer[8192];
        ssize_t count = 0;
        while (bytes.size() <= kZoneFileLimit &&
               ((count = ::read(file, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))) {
            bytes.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        }
        if (count == 0 && bytes.size() <= kZoneFileLimit) {
            read.bytes = std::move(bytes);
        }
    }
    ::close(file);
    return read;
}

struct KeptZone
{
    std::shared_ptr<const LocalZone> zone;
    std::string path;
    std::optional<FileIdentity> identity;
    std::chrono::steady_clock::time_point checked;
};

using ZoneKey = std::pair<std::optional<std::string>, std::optional<std::string>>;

// The zones read, for as many TZ and TZDIR values. The lock is held only to look one up or to keep one:
// a file is read outside it, so a slow file holds up no other thread that asks the time.
class ZoneCache
{
public:
    std::optional<KeptZone> find(const ZoneKey& key)
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_zones.find(key);
        return found != m_zones.end() ? std::optional(found->second) : std::nullopt;
    }

    void keep(const ZoneKey& key, KeptZone kept)
    {
        const std::scoped_lock lock(m_mutex);
        if (m_zones.size() >= kZonesKept && !m_zones.contains(key)) {
            m_zones.clear();
        }
        m_zones.insert_or_assign(key, std::move(kept));
    }

private:
    std::mutex m_mutex;
    std::map<ZoneKey, KeptZone> m_zones;
};

KeptZone freshlyReadZone(const ZoneKey& key, std::chrono::steady_clock::time_point now)
{
    KeptZone kept;
    kept.path = LocalZone::filePath(key.first, key.second);
    ZoneFileRead read = readZoneFile(kept.path);
    kept.identity = read.identity;
    kept.zone = std::make_shared<const LocalZone>(LocalZone::forTz(key.first, read.bytes));
    kept.checked = now;
    return kept;
}

LocalTime fieldsOf(long long localSeconds)
{
    const long long days = floorDivide(localSeconds, kSecondsPerDayWhole);
    const long long inDay = localSeconds - days * kSecondsPerDayWhole;
    const CivilDate civil = CivilDate::fromDaysSinceEpoch(days);
    return {civil.year,
            static_cast<int>(civil.month),
            static_cast<int>(civil.day),
            static_cast<int>(inDay / 3600),
            static_cast<int>(inDay / 60 % 60),
            static_cast<int>(inDay % 60)};
}

// The wall-clock time as seconds counted from 1970-01-01 00:00 of the same clock, carried as mktime
// carries fields out of range.
long long wallSeconds(long long year, int month, int day, int hour, int minute, int second)
{
    const long long monthsSinceYearZero = std::clamp(year, -kFarYears, kFarYears) * 12 + (month - 1);
    const long long wholeYear = floorDivide(monthsSinceYearZero, 12);
    const auto wholeMonth = static_cast<unsigned>(monthsSinceYearZero - wholeYear * 12 + 1);
    const long long days = CivilDate{wholeYear, wholeMonth, 1}.daysSinceEpoch() + (day - 1);
    const long long wall = days * kSecondsPerDayWhole + hour * 3600LL + minute * 60LL + second;
    const auto limit = static_cast<long long>(kFarSeconds) + 2 * kSecondsPerDayWhole;
    return std::clamp(wall, -limit, limit);
}

} // namespace

std::shared_ptr<const LocalZone> LocalTime::zone()
{
    static ZoneCache cache;
    const ZoneKey key(Environment::value("TZ"), Environment::nonEmptyValue("TZDIR"));
    const auto now = std::chrono::steady_clock::now();
    std::optional<KeptZone> kept = cache.find(key);
    if (kept && now - kept->checked <= kZoneFileCheckInterval) {
        return kept->zone;
    }
    // Two threads may both read the file; either reading is kept.
    if (kept && identityAt(kept->path) == kept->identity) {
        kept->checked = now;
    } else {
        kept = freshlyReadZone(key, now);
    }
    cache.keep(key, *kept);
    return kept->zone;
}

LocalTime LocalTime::of(Date date)
{
    const double unixTime = std::isfinite(date.unixTime()) ? date.unixTime() : 0.0;
    const auto seconds = static_cast<long long>(std::floor(std::clamp(unixTime, -kFarSeconds, kFarSeconds)));
    if (date.isCalendarDay()) {
        // A day given without a time is that day wherever the user is.
        return fieldsOf(seconds);
    }
    const std::shared_ptr<const LocalZone> local = zone();
    const LocalZone::LeapCount leap = local->leapAt(seconds);
    const long long offset = local->at(seconds).utcOffset - leap.correction;
    LocalTime fields = fieldsOf(seconds + offset);
    fields.second += leap.inserted;
    fields.utcOffset = offset;
    return fields;
}

Date LocalTime::moment(long long year, int month, int day, int hour, int minute, int second)
{
    const long long wall = wallSeconds(year, month, day, hour, minute, second);
    const LocalZone::WallTime found = zone()->resolve(wall);
    if (!found.moments.empty()) {
        return Date::fromUnixTime(static_cast<double>(found.moments.front()));
    }
    long long offset = 0;
    if (const auto& jump = found.skipped) {
        offset = jump->daylightBefore && !jump->daylightAfter ? jump->offsetAfter : jump->offsetBefore;
    }
    return Date::fromUnixTime(static_cast<double>(wall - offset));
}

Date LocalTime::startOfDay(long long year, int month, int day)
{
    const long long midnight = wallSeconds(year, month, day, 0, 0, 0);
    const LocalZone::WallTime found = zone()->resolve(midnight);
    if (!found.moments.empty()) {
        return Date::fromUnixTime(static_cast<double>(found.moments.front()));
    }
    return Date::fromUnixTime(static_cast<double>(found.skipped ? found.skipped->moment : midnight));
}

} // namespace korvane
