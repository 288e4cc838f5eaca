#pragma once

#include "models/Date.h"

#include <algorithm>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvane {

namespace detail {

/// The shared walk: from the last saved point back, a point `byCheck` tells recorded by a check reads
/// no later than now nor than the point saved after it with the same `keyOf`; any other point (a
/// published day) reads no later than now and bounds nothing. Oldest first; ties keep save order.
template <class Point, class KeyOf, class ByCheck>
std::vector<Point> boundedBySavedAfter(std::vector<Point> saved, Date now, KeyOf keyOf, ByCheck byCheck)
{
    std::map<std::decay_t<std::invoke_result_t<KeyOf, const Point&>>, Date> bounds;
    for (auto point = saved.rbegin(); point != saved.rend(); ++point) {
        if (!byCheck(*point)) {
            point->date = noLaterThan(point->date, now);
            continue;
        }
        Date& bound = bounds.try_emplace(keyOf(*point), now).first->second;
        point->date = noLaterThan(point->date, bound);
        bound = point->date;
    }
    std::stable_sort(saved.begin(), saved.end(), [](const Point& a, const Point& b) { return a.date < b.date; });
    return saved;
}

} // namespace detail

/// The points of one history as they read at `now`, oldest first, so that the last one is the point
/// the checks recorded last. `saved` holds the points in the order they were saved; `byCheck` tells a
/// point a check recorded from a day of the published history. A check's point keeps the time of its
/// check, but reads no later than now nor than any point a check saved after it: a time stamped while
/// the clock ran ahead dates nothing to come. A published day stays its day; of two points read on
/// one date, the one saved first comes first.
template <class Point, class ByCheck>
std::vector<Point> recordedHistory(std::vector<Point> saved, Date now, ByCheck byCheck)
{
    return detail::boundedBySavedAfter(
        std::move(saved), now, [](const Point&) { return 0; }, byCheck);
}

/// `recordedHistory` for points that checks recorded, every one.
template <class Point>
std::vector<Point> recordedHistory(std::vector<Point> saved, Date now)
{
    return recordedHistory(std::move(saved), now, [](const Point&) { return true; });
}

/// `recordedHistory` of points of several histories saved together (an app's charts, its purchases):
/// a point is bounded only by the points saved after it in its own history, `keyOf`'s.
template <class Point, class KeyOf>
std::vector<Point> recordedHistories(std::vector<Point> saved, Date now, KeyOf keyOf)
{
    return detail::boundedBySavedAfter(std::move(saved), now, keyOf, [](const Point&) { return true; });
}

} // namespace korvane
