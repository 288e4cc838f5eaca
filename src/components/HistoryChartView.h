#pragma once

#include "components/ViewTints.h"
#include "models/Date.h"

#include <QChartView>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QCategoryAxis;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QTimer;

namespace korvane {

/// What the price and rank history charts have in common: a step line through dated values carried on
/// to now, a leading value axis with the chart's own labels, a date axis written as the user's region
/// writes dates (in English, with Latin digits, whatever Qt's locale), and a hover read-out of the
/// point nearest in time to the pointer, with a dashed rule and a point mark. Subclasses give the values,
/// the axis and the read-out texts.
class HistoryChartView : public QChartView
{
public:
    struct Sample
    {
        Date date;
        double value = 0;
    };

    /// One mark of the value axis.
    struct AxisMark
    {
        double value = 0;
        QString label;
    };

    /// Where the read-out card sits inside the chart.
    static constexpr int kCardInset = 6;
    /// How often a shown chart carries its series on to the clock's new now.
    static constexpr std::chrono::milliseconds kCarryInterval{60000};

    explicit HistoryChartView(ViewTints::Tint lineTint, QWidget* parent = nullptr);

    /// The clock the series is carried on to, read again every `interval` while the chart is shown and
    /// each time it is shown; the system clock unless a test sets another.
    void setClock(std::function<Date()> now, std::chrono::milliseconds interval = kCarryInterval);

    /// Redraws from the subclass's points and the clock's now.
    void reload();

    /// The drawn line's corners: each value held until the next date, then the step.
    QList<QPointF> stepLine() const;

    /// The value axis as drawn, lowest value first.
    std::vector<AxisMark> axisMarks() const;

    /// The date axis's labels as drawn, oldest first.
    QStringList dateLabels() const;

    bool isAxisReversed() const;

    /// Evenly spaced round values from at or below `low` to at or above `high`, about `count` steps
    /// apart and never closer than `minimumStep`.
    static std::vector<double> roundMarks(double low, double high, double minimumStep, int count = 4);

    /// The point chosen for a pointer at `position` in the view; nothing while the chart has no plot area.
    std::optional<Sample> sampleAt(QPointF position) const;

    /// The read-out's lines while a point is hovered; empty otherwise.
    QStringList readoutLines() const;

protected:
    /// The moment the series was last carried on to: drawing and hovering agree on it.
    Date now() const { return m_drawnAt; }

    /// The series as drawn, oldest first.
    virtual std::vector<Sample> samples() const = 0;
    /// The marks of the value axis for the drawn values, lowest first.
    virtual std::vector<AxisMark> marksFor(double low, double high) const = 0;

    virtual bool reversedAxis() const { return false; }

    /// The point of the series nearest in time to the date.
    virtual std::optional<Sample> nearestSample(Date date) const = 0;
    /// Hovers the point nearest to the date; nothing clears the hovered point.
    virtual void setHovered(std::optional<Date> date) = 0;
    virtual std::optional<Sample> hoveredSample() const = 0;
    /// The two lines of the read-out for the hovered point.
    virtual QStringList readoutFor() const = 0;

    /// Called after the hovered point changed and the marks were redrawn.
    virtual void hoverChanged() {}

    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyPalette();
    void updateHoverMarks();
    void markDates(Date first, Date last);
    void keepRoomForTheLastDate();
    std::optional<Date> dateAt(QPointF position) const;

    std::function<Date()> m_now;
    Date m_drawnAt;
    QTimer* m_carry;
    ViewTints::Tint m_lineTint;
    QLineSeries* m_line = nullptr;
    QLineSeries* m_rule = nullptr;
    QScatterSeries* m_point = nullptr;
    QCategoryAxis* m_dates = nullptr;
    QCategoryAxis* m_values = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_cardTitle = nullptr;
    QLabel* m_cardDetail = nullptr;
};

} // namespace korvane
