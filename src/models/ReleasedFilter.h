#pragma once

#include "models/Date.h"

#include <string>

namespace korvane {

struct ITunesApp;

/// The first-release criterion: any, within the last so many calendar months, before a calendar
/// year, or from a calendar year on. Calendar and time zone are the user's (TZ).
class ReleasedFilter
{
public:
    enum class Kind
    {
        any,
        within,
        before,
        from,
    };

    constexpr ReleasedFilter() = default;

    static constexpr ReleasedFilter within(int months) { return ReleasedFilter(Kind::within, months); }

    static constexpr ReleasedFilter before(int year) { return ReleasedFilter(Kind::before, year); }

    static constexpr ReleasedFilter from(int year) { return ReleasedFilter(Kind::from, year); }

    constexpr Kind kind() const { return m_kind; }

    /// The months of within, the year of before and from; 0 for any.
    constexpr int value() const { return m_value; }

    /// An app without a release date fails every case but any. The within cutoff is counted back
    /// from `now`, which defaults to the clock.
    bool matches(const ITunesApp& app, Date now = Date::now()) const;

    /// "Last Month", "Last 2 Years", "Before 2020", "2020 or later", …
    std::string label() const;

    constexpr bool operator==(const ReleasedFilter&) const = default;

private:
    constexpr ReleasedFilter(Kind kind, int value)
        : m_kind(kind)
        , m_value(value)
    {}

    Kind m_kind = Kind::any;
    int m_value = 0;
};

} // namespace korvane
