#pragma once

#include "models/Date.h"
#include "models/VersionEntry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

/// The three month thresholds of the maintenance verdict.
struct MaintenanceThresholds
{
    int slowing = 6;
    int stale = 12;
    int abandoned = 24;

    bool operator==(const MaintenanceThresholds&) const = default;
};

/// How actively an app is maintained, judged from the dates of its recent releases.
class MaintenanceHealth
{
public:
    enum class Kind
    {
        active,
        slowing,
        stale,
        abandoned,
        unknown,
    };

    static constexpr double kYearSeconds = 31536000.0;
    static constexpr int kReleaseCap = 25;

    static MaintenanceHealth active(int updatesLastYear, bool isAtCap);
    static MaintenanceHealth slowing(int monthsSinceUpdate);
    static MaintenanceHealth stale(int monthsSinceUpdate);
    static MaintenanceHealth abandoned(int monthsSinceUpdate);
    static MaintenanceHealth unknown();

    /// The thresholds from the stored values (0 when a key is missing): non-positive ones take the
    /// defaults, and all three are kept in order within 1…120 months.
    static MaintenanceThresholds thresholds(long long storedSlowing, long long storedStale, long long storedAbandoned);

    /// The thresholds kept in order within 1…120 months: each at least a month above the one before.
    static MaintenanceThresholds clamped(long long slowing, long long stale, long long abandoned);

    /// The verdict for a version list ordered newest first; `lastUpdated` counts only when the list is empty.
    static MaintenanceHealth evaluate(const std::vector<VersionEntry>& versions, std::optional<Date> lastUpdated,
                                      int slowing, int stale, int abandoned, Date now = Date::now());

    Kind kind() const { return m_kind; }

    /// Releases in the last year (active only).
    int updatesLastYear() const { return m_count; }

    /// Whether the release list was cut at the cap with every entry in the last year (active only).
    bool isAtCap() const { return m_isAtCap; }

    /// Whole months since the last release (slowing, stale and abandoned only).
    int monthsSinceUpdate() const { return m_count; }

    /// The verdict's name: "Actively updated", "Slowing down", "Stale", "Likely abandoned" or "Unknown".
    static std::string label(Kind kind);

    std::string summary() const;
    std::string explanation(int slowing, int stale, int abandoned) const;

    /// Four (title, description) rows, from actively updated to likely abandoned.
    static std::array<std::pair<std::string, std::string>, 4> legend(int slowing, int stale, int abandoned);

    /// "1 year", "2 years", "18 months": whole years only when the months are a multiple of 12.
    static std::string monthsText(int months);
    /// "18 months" reads "1 year": whole years rounded down from 12 months on.
    static std::string durationText(int months);
    /// "6–12 months", "1–2 years".
    static std::string rangeText(int from, int to);

private:
    MaintenanceHealth(Kind kind, int count, bool isAtCap)
        : m_kind(kind)
        , m_count(count)
        , m_isAtCap(isAtCap)
    {}

    Kind m_kind;
    int m_count;
    bool m_isAtCap;
};

} // namespace korvane
