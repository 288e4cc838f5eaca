#pragma once

#include "models/CalendarDays.h"
#include "models/Date.h"

#include <cmath>
#include <optional>
#include <vector>

namespace korvane {

/// The rules the history charts share over a list of points that carry a `date`, oldest first.
namespace HistorySeries {

/// A last point older than this is carried on to now.
inline constexpr double kCarryAfterSeconds = 3600;

/// The points as drawn: when the last one is more than an hour older than `now`, a copy of it dated
/// `now` is appended, so the line reaches the present holding the last value.
template <class Point>
std::vector<Point> extended(const std::vector<Point>& points, Date now)
{
    std::vector<Point> series = points;
    if (!series.empty() && localMoment(series.back().date) < now.addingSeconds(-kCarryAfterSeconds)) {
        Point carried = series.back();
        carried.date = now;
        series.push_back(carried);
    }
    return series;
}

/// The point nearest in time to `date`, a calendar day being its local midnight as the charts draw it; the
/// earlier one on a tie, nothing for an empty series.
template <class Point>
std::optional<Point> nearest(const std::vector<Point>& series, Date date)
{
    if (series.empty()) {
        return std::nullopt;
    }
    const Point* best = &series.front();
    double bestDistance = std::abs(localMoment(best->date).secondsSince(date));
    for (const Point& point : series) {
        const double distance = std::abs(localMoment(point.date).secondsSince(date));
        if (distance < bestDistance) {
            best = &point;
            bestDistance = distance;
        }
    }
    return *best;
}

} // namespace HistorySeries

} // namespace korvane
