#pragma once

#include "components/PointHistoryChart.h"
#include "models/RankPointData.h"

#include <optional>
#include <vector>

class QLabel;

namespace korvane {

/// An app's recorded position in one top chart over time: an orange step line carried on to now with the
/// best position at the top, a read-out of the position nearest to the pointer, and a best/worst caption.
class RankHistoryChart : public PointHistoryChart<RankPointData>
{
    Q_OBJECT

public:
    static constexpr int kHeight = 140;

    /// `points` oldest first, all drawn on one line whatever their chart.
    explicit RankHistoryChart(std::vector<RankPointData> points, QWidget* parent = nullptr);

    std::optional<int> bestPosition() const;
    std::optional<int> worstPosition() const;

    /// "Best #5 · Worst #12" while nothing is hovered and the two differ; empty when no caption shows.
    QString caption() const;

    /// What assistive technologies read for the chart.
    QString summary() const;

protected:
    double valueOf(const RankPointData& point) const override { return point.position; }

    std::vector<AxisMark> marksFor(double low, double high) const override;

    bool reversedAxis() const override { return true; }

    QStringList readoutFor() const override;
    void hoverChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCaption();

    QLabel* m_caption = nullptr;
};

} // namespace korvane
