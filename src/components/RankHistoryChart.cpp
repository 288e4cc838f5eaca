/*
 * Adds to the shared history chart what is special to ranks: position 1 is the best, axis marks
 * read "#n", and a corner label names the best and worst place. The base class supplies the points
 * and the hovered one and calls the overrides here. The label gives way to the read-out, so its
 * text is worked out anew in hoverChanged() and its place also on each resize.
 */
#include "components/RankHistoryChart.h"

#include "app/ShownText.h"
#include "components/DateTimeText.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

namespace korvane {

RankHistoryChart::RankHistoryChart(std::vector<RankPointData> points, QWidget* parent)
    : PointHistoryChart(std::move(points), ViewTints::Tint::orange, parent)
{
    setFixedHeight(kHeight);
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    // Mouse events pass through the label, so the chart underneath still follows the pointer
    // there.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont small = m_caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.78);
    m_caption->setFont(small);
    QPalette colors = m_caption->palette();
    colors.setColor(QPalette::WindowText, ViewTints::secondaryText(colors));
    m_caption->setPalette(colors);
    setAccessibleName(summary());
    reload();
    // Fills and places the caption for the first time; it uses m_caption, so the label has to
    // exist by now.
    hoverChanged();
}

std::optional<int> RankHistoryChart::bestPosition() const
{
    // min_element on an empty list returns end(), which must not be dereferenced. The best
    // position is the smallest number: 3 among 7, 3 and 12.
    if (points().empty()) {
        return std::nullopt;
    }
    return std::min_element(points().begin(), points().end(),
                            [](const auto& a, const auto& b) { return a.position < b.position; })
        ->position;
}

std::optional<int> RankHistoryChart::worstPosition() const
{
    if (points().empty()) {
        return std::nullopt;
    }
    return std::max_element(points().begin(), points().end(),
                            [](const auto& a, const auto& b) { return a.position < b.position; })
        ->position;
}

QString RankHistoryChart::caption() const
{
    const auto best = bestPosition();
    const auto worst = worstPosition();
    if (hovered() || !best || !worst || *best == *worst) {
        return QString();
    }
    return tr("Best #%1 · Worst #%2").arg(*best).arg(*worst);
}

QString RankHistoryChart::summary() const
{
    const auto best = bestPosition();
    return best ? tr("Chart rank history, best position %1").arg(*best) : tr("Chart rank history");
}

std::vector<HistoryChartView::AxisMark> RankHistoryChart::marksFor(double low, double high) const
{
    // A flat history has no range to divide, so it is widened by one each way: 5 to 5 becomes 4 to
    // 6.
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    // Places count from 1: a round mark short of first place ("#0") is drawn at first place instead.
    std::vector<AxisMark> marks;
    for (const double value : roundMarks(low, high, 1)) {
        const double place = std::max(value, 1.0);
        // Raising marks to 1 can produce the same place twice: 0 and 1 both become "#1". Only a
        // value above the last mark is added.
        if (marks.empty() || marks.back().value < place) {
            marks.push_back({place, tr("#%1").arg(std::llround(place))});
        }
    }
    return marks;
}

QStringList RankHistoryChart::readoutFor() const
{
    // Dereferences the hovered point without a check, so it may be called only while there is one.
    const QString date = abbreviatedDateTimeText(hovered()->date);
    const QString detail =
        hovered()->genreName ? tr("%1 · %2").arg(ShownText::lineFrom(*hovered()->genreName), date) : date;
    return {tr("#%1").arg(hovered()->position), detail};
}

void RankHistoryChart::hoverChanged()
{
    const QString text = caption();
    m_caption->setText(text);
    m_caption->setVisible(!text.isEmpty());
    placeCaption();
}

void RankHistoryChart::resizeEvent(QResizeEvent* event)
{
    HistoryChartView::resizeEvent(event);
    placeCaption();
}

void RankHistoryChart::placeCaption()
{
    // The label must take the size of its new text first, as its width decides where it starts:
    // 110 wide in a chart of 300 goes to x 190.
    m_caption->adjustSize();
    m_caption->move(width() - m_caption->width(), 0);
    m_caption->raise();
}

} // namespace korvane
