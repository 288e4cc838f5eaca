#include "cli/CLIPriceFeed.h"

#include <algorithm>

namespace korvane::CLIPriceFeed {

std::optional<double> History::lowestRecorded() const
{
    if (points.empty()) {
        return std::nullopt;
    }
    return std::min_element(points.begin(), points.end(),
                            [](const Point& a, const Point& b) { return a.price < b.price; })
        ->price;
}

std::optional<double> History::highestRecorded() const
{
    if (points.empty()) {
        return std::nullopt;
    }
    return std::max_element(points.begin(), points.end(),
                            [](const Point& a, const Point& b) { return a.price < b.price; })
        ->price;
}

std::optional<double> History::lastChange() const
{
    if (points.size() < 2) {
        return std::nullopt;
    }
    return points.back().price - points[points.size() - 2].price;
}

std::optional<double> History::lastChangePercent() const
{
    if (points.size() < 2) {
        return std::nullopt;
    }
    const double previous = points[points.size() - 2].price;
    if (!(previous > 0)) {
        return std::nullopt;
    }
    return (points.back().price - previous) / previous * 100;
}

} // namespace korvane::CLIPriceFeed
