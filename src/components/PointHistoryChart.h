#pragma once

#include "components/HistoryChartView.h"
#include "components/HistorySeries.h"

#include <optional>
#include <vector>

namespace korvane {

/// A history chart over a list of dated points of one type: keeps the points and the hovered one, and
/// carries the series on to now. Subclasses say which number of a point is drawn.
template <class Point>
class PointHistoryChart : public HistoryChartView
{
public:
    PointHistoryChart(std::vector<Point> points, ViewTints::Tint lineTint, QWidget* parent)
        : HistoryChartView(lineTint, parent)
        , m_points(std::move(points))
    {}

    /// The points as drawn: the given ones, and the last carried on to now when it is over an hour old.
    std::vector<Point> extendedPoints() const { return HistorySeries::extended(m_points, now()); }

    const std::optional<Point>& hovered() const { return m_hovered; }

protected:
    virtual double valueOf(const Point& point) const = 0;

    const std::vector<Point>& points() const { return m_points; }

    std::vector<Sample> samples() const override
    {
        std::vector<Sample> series;
        for (const Point& point : extendedPoints()) {
            series.push_back(sampleOf(point));
        }
        return series;
    }

    std::optional<Sample> nearestSample(Date date) const override
    {
        const auto point = HistorySeries::nearest(extendedPoints(), date);
        return point ? std::optional(sampleOf(*point)) : std::nullopt;
    }

    void setHovered(std::optional<Date> date) override
    {
        m_hovered = date ? HistorySeries::nearest(extendedPoints(), *date) : std::nullopt;
    }

    std::optional<Sample> hoveredSample() const override
    {
        return m_hovered ? std::optional(sampleOf(*m_hovered)) : std::nullopt;
    }

private:
    Sample sampleOf(const Point& point) const { return {point.date, valueOf(point)}; }

    std::vector<Point> m_points;
    std::optional<Point> m_hovered;
};

} // namespace korvane
