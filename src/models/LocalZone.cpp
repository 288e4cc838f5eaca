#include "models/LocalZone.h"

#include <algorithm>
#include <climits>

namespace korvane {

namespace {

constexpr std::string_view kSystemZoneFile = "/etc/localtime";
constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo";

long long distanceFromZero(long long value)
{
    return value < 0 ? -value : value;
}

// TZ as glibc takes it: a leading ":" dropped, empty for UTC, the system's zone when unset.
std::string zoneName(const std::optional<std::string>& tz)
{
    if (!tz) {
        return std::string(kSystemZoneFile);
    }
    if (tz->empty()) {
        return "Universal";
    }
    return tz->front() == ':' ? tz->substr(1) : *tz;
}

} // namespace

LocalZone::LocalZone()
    : m_rule(PosixZoneRule::parse("UTC0"))
{}

LocalZone::LocalZone(PosixZoneRule rule)
    : m_rule(std::move(rule))
    , m_reach(m_rule->largestOffset())
{}

LocalZone::LocalZone(ZoneInfoFile file)
    : m_file(std::move(file))
{
    long long offsets = 0;
    if (!m_file->footer.empty()) {
        m_rule = PosixZoneRule::parse(m_file->footer);
        offsets = m_rule->largestOffset();
    }
    const auto standard = std::find_if(m_file->types.begin(), m_file->types.end(),
                                       [](const ZoneInfoFile::Type& type) { return !type.daylightSaving; });
    m_firstType = standard == m_file->types.end() ? 0 : static_cast<std::size_t>(standard - m_file->types.begin());
    for (const ZoneInfoFile::Type& type : m_file->types) {
        offsets = std::max(offsets, distanceFromZero(type.utcOffset));
    }
    long long corrections = 0;
    for (const ZoneInfoFile::LeapSecond& leap : m_file->leapSeconds) {
        corrections = std::max(corrections, distanceFromZero(leap.correction));
    }
    m_reach = offsets + corrections;
}

std::string LocalZone::filePath(const std::optional<std::string>& tz, const std::optional<std::string>& zoneFolder)
{
    const std::string name = zoneName(tz);
    if (name.empty() || name.front() == '/') {
        return name;
    }
    return (zoneFolder && !zoneFolder->empty() ? *zoneFolder : std::string(kZoneFolder)) + "/" + name;
}

LocalZone LocalZone::forTz(const std::optional<std::string>& tz, std::optional<std::string_view> fileBytes)
{
    if (fileBytes) {
        if (auto file = ZoneInfoFile::read(*fileBytes)) {
            return LocalZone(std::move(*file));
        }
    }
    const std::string name = zoneName(tz);
    if (name.empty() || name == kSystemZoneFile) {
        return {};
    }
    return LocalZone(PosixZoneRule::parse(name));
}

ZoneState LocalZone::fileStateAt(long long unixSeconds) const
{
    const auto& transitions = m_file->transitions;
    std::size_t type = m_firstType;
    if (!transitions.empty() && unixSeconds >= transitions.front()) {
        if (unixSeconds >= transitions.back() && m_rule) {
            return m_rule->at(unixSeconds);
        }
        const auto after = std::upper_bound(transitions.begin(), transitions.end(), unixSeconds);
        type = m_file->transitionTypes[static_cast<std::size_t>(after - transitions.begin()) - 1];
    }
    const ZoneInfoFile::Type& found = m_file->types[type];
    return {found.utcOffset, found.daylightSaving, found.abbreviation};
}

ZoneState LocalZone::at(long long unixSeconds) const
{
    return m_file ? fileStateAt(unixSeconds) : m_rule->at(unixSeconds);
}

LocalZone::LeapCount LocalZone::leapAt(long long unixSeconds) const
{
    if (!m_file) {
        return {};
    }
    const auto& leaps = m_file->leapSeconds;
    auto after =
        std::upper_bound(leaps.begin(), leaps.end(), unixSeconds,
                         [](long long moment, const ZoneInfoFile::LeapSecond& leap) { return moment < leap.moment; });
    if (after == leaps.begin()) {
        return {};
    }
    auto found = std::prev(after);
    LeapCount count{found->correction, 0};
    // The second of a leap second added is shown as :60; several added in a row count up from it.
    const auto added = [&](auto leap) {
        return leap->correction > (leap == leaps.begin() ? 0 : std::prev(leap)->correction);
    };
    if (found->moment == unixSeconds && added(found)) {
        count.inserted = 1;
        for (; found != leaps.begin() && found->moment == std::prev(found)->moment + 1 &&
               found->correction == std::prev(found)->correction + 1;
             --found) {
            ++count.inserted;
        }
    }
    return count;
}

std::optional<long long> LocalZone::nextChange(long long unixSeconds) const
{
    if (!m_file) {
        return m_rule->nextChange(unixSeconds);
    }
    const auto& transitions = m_file->transitions;
    const auto differs = [this](long long moment) {
        const ZoneState before = at(moment - 1);
        const ZoneState after = at(moment);
        return before.utcOffset != after.utcOffset || before.daylightSaving != after.daylightSaving;
    };
    for (auto next = std::upper_bound(transitions.begin(), transitions.end(), unixSeconds); next != transitions.end();
         ++next) {
        if (differs(*next)) {
            return *next;
        }
    }
    if (transitions.empty() || !m_rule) {
        return std::nullopt;
    }
    return m_rule->nextChange(std::max(unixSeconds, transitions.back()));
}

std::optional<long long> LocalZone::nextBreak(long long unixSeconds) const
{
    std::optional<long long> next = nextChange(unixSeconds);
    if (m_file) {
        const auto& leaps = m_file->leapSeconds;
        const auto leap = std::upper_bound(
            leaps.begin(), leaps.end(), unixSeconds,
            [](long long moment, const ZoneInfoFile::LeapSecond& entry) { return moment < entry.moment; });
        if (leap != leaps.end() && (!next || leap->moment < *next)) {
            next = leap->moment;
        }
    }
    return next;
}

LocalZone::WallTime LocalZone::resolve(long long wallSeconds) const
{
    // Only the moments within the zone's reach of the wall-clock time can show it. They are walked in
    // pieces over which what is added to a moment to give its wall-clock time stays the same.
    const long long from = wallSeconds - m_reach - 1;
    const long long to = wallSeconds + m_reach + 1;
    const auto added = [this](long long moment) {
        return at(moment).utcOffset - leapAt(moment).correction;
    };
    WallTime wall;
    long long start = from;
    long long offset = added(start);
    bool daylight = at(start).daylightSaving;
    while (true) {
        const std::optional<long long> next = nextBreak(start);
        const long long candidate = wallSeconds - offset;
        if (candidate >= start && (!next || candidate < *next)) {
            wall.moments.push_back(candidate);
        }
        if (!next || *next > to) {
            break;
        }
        const long long nextOffset = added(*next);
        const bool nextDaylight = at(*next).daylightSaving;
        if (!wall.skipped && candidate >= *next && wallSeconds - nextOffset < *next) {
            wall.skipped = WallTime::Jump{*next, offset, nextOffset, daylight, nextDaylight};
        }
        start = *next;
        offset = nextOffset;
        daylight = nextDaylight;
    }
    if (!wall.moments.empty()) {
        wall.skipped.reset();
    }
    return wall;
}

} // namespace korvane
