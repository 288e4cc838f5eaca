#include "models/MaintenanceHealth.h"

#include "models/CalendarDays.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr int kDefaultSlowing = 6;
constexpr int kDefaultStale = 12;
constexpr int kDefaultAbandoned = 24;
constexpr int kMaxMonths = 120;

std::string counted(long long number, std::string_view unit, bool plural)
{
    return std::to_string(number) + " " + std::string(unit) + (plural ? "s" : "");
}

bool isOneYearSpan(int months)
{
    return months >= 12 && months <= 23;
}

} // namespace

MaintenanceHealth MaintenanceHealth::active(int updatesLastYear, bool isAtCap)
{
    return {Kind::active, updatesLastYear, isAtCap};
}

MaintenanceHealth MaintenanceHealth::slowing(int monthsSinceUpdate)
{
    return {Kind::slowing, monthsSinceUpdate, false};
}

MaintenanceHealth MaintenanceHealth::stale(int monthsSinceUpdate)
{
    return {Kind::stale, monthsSinceUpdate, false};
}

MaintenanceHealth MaintenanceHealth::abandoned(int monthsSinceUpdate)
{
    return {Kind::abandoned, monthsSinceUpdate, false};
}

MaintenanceHealth MaintenanceHealth::unknown()
{
    return {Kind::unknown, 0, false};
}

MaintenanceThresholds MaintenanceHealth::clamped(long long slowing, long long stale, long long abandoned)
{
    const auto first = std::clamp<long long>(slowing, 1, kMaxMonths - 2);
    const auto second = std::clamp<long long>(stale, first + 1, kMaxMonths - 1);
    const auto third = std::clamp<long long>(abandoned, second + 1, kMaxMonths);
    return {static_cast<int>(first), static_cast<int>(second), static_cast<int>(third)};
}

MaintenanceThresholds MaintenanceHealth::thresholds(long long storedSlowing, long long storedStale,
                                                    long long storedAbandoned)
{
    return clamped(storedSlowing > 0 ? storedSlowing : kDefaultSlowing, storedStale > 0 ? storedStale : kDefaultStale,
                   storedAbandoned > 0 ? storedAbandoned : kDefaultAbandoned);
}

MaintenanceHealth MaintenanceHealth::evaluate(const std::vector<VersionEntry>& versions,
                                              std::optional<Date> lastUpdated, int slowing, int stale, int abandoned,
                                              Date now)
{
    const auto limits = clamped(slowing, stale, abandoned);
    const std::optional<Date> reference = versions.empty() ? lastUpdated : versions.front().releaseDate;
    if (!reference) {
        return unknown();
    }
    const double elapsed = std::trunc(elapsedSeconds(*reference, now) / kSecondsPerMonth);
    if (std::isnan(elapsed)) {
        return unknown();
    }
    // A date far in the past or future must not overflow the month count.
    const int months = static_cast<int>(std::clamp<double>(elapsed, -1e9, 1e9));
    if (months >= limits.abandoned) {
        return MaintenanceHealth::abandoned(months);
    }
    if (months >= limits.stale) {
        return MaintenanceHealth::stale(months);
    }
    if (months >= limits.slowing) {
        return MaintenanceHealth::slowing(months);
    }
    const auto recent = std::count_if(versions.begin(), versions.end(), [&](const VersionEntry& entry) {
        return elapsedSeconds(entry.releaseDate, now) <= kYearSeconds;
    });
    const bool atCap = recent >= kReleaseCap && static_cast<std::size_t>(recent) == versions.size();
    return active(recent == 0 ? 1 : static_cast<int>(recent), atCap);
}

std::string MaintenanceHealth::label(Kind kind)
{
    switch (kind) {
    case Kind::active:
        return "Actively updated";
    case Kind::slowing:
        return "Slowing down";
    case Kind::stale:
        return "Stale";
    case Kind::abandoned:
        return "Likely abandoned";
    case Kind::unknown:
        break;
    }
    return "Unknown";
}

std::string MaintenanceHealth::summary() const
{
    switch (m_kind) {
    case Kind::active:
        return std::to_string(m_count) + (m_isAtCap ? "+" : "") + " update" + (m_count != 1 || m_isAtCap ? "s" : "") +
               " in the last year";
    case Kind::slowing:
        return "Last updated " + counted(m_count, "month", m_count != 1) + " ago";
    case Kind::stale:
        return "No update in " + counted(m_count, "month", true);
    case Kind::abandoned:
        return "No update in over " + durationText(m_count);
    case Kind::unknown:
        break;
    }
    return "Update history unavailable";
}

std::string MaintenanceHealth::explanation(int slowing, int stale, int abandoned) const
{
    switch (m_kind) {
    case Kind::active:
        return "The developer is shipping updates regularly. Apps updated within the last " + monthsText(slowing) +
               " are almost always still supported, so bugs and compatibility issues are likely to get fixed.";
    case Kind::slowing:
        return "Updates have paused, but not alarmingly. Small, finished apps often go quiet for a while \u2014 "
               "this is a nudge to check the reviews before buying, not a warning.";
    case Kind::stale:
        return "There's been no update in over " + monthsText(stale) +
               ". The app may still work fine, but it hasn't been adapted to recent macOS or iOS releases, and "
               "support may be slow.";
    case Kind::abandoned:
        return "Nothing has shipped in more than " + monthsText(abandoned) +
               ". The developer has likely moved on, so don't expect fixes \u2014 and be cautious if the app relies "
               "on an online service or system features that change.";
    case Kind::unknown:
        break;
    }
    return "Korvane couldn't load this app's release history, so there's nothing to judge. It usually means the "
           "App Store didn't return version data for this storefront.";
}

std::array<std::pair<std::string, std::string>, 4> MaintenanceHealth::legend(int slowing, int stale, int abandoned)
{
    std::string recent = monthsText(slowing);
    if (recent.starts_with("1 ")) {
        recent.erase(0, 2);
    }
    return {{
        {label(Kind::active), "Updated in the last " + recent},
        {label(Kind::slowing), rangeText(slowing, stale) + " since an update"},
        {label(Kind::stale), rangeText(stale, abandoned) + " since an update"},
        {label(Kind::abandoned), "Over " + monthsText(abandoned) + " since an update"},
    }};
}

std::string MaintenanceHealth::monthsText(int months)
{
    if (months >= 12 && months % 12 == 0) {
        return counted(months / 12, "year", months != 12);
    }
    return counted(months, "month", months != 1);
}

std::string MaintenanceHealth::durationText(int months)
{
    if (months < 12) {
        return counted(months, "month", months != 1);
    }
    return counted(months / 12, "year", !isOneYearSpan(months));
}

std::string MaintenanceHealth::rangeText(int from, int to)
{
    if (from >= 12 && from % 12 == 0 && to % 12 == 0) {
        return std::to_string(from / 12) + "\u2013" + counted(to / 12, "year", !isOneYearSpan(to));
    }
    return std::to_string(from) + "\u2013" + counted(to, "month", true);
}

} // namespace korvane
