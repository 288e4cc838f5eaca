/*
 * Computes where placeholder cells lie for a content width and paints those in view. cellRects()
 * is the single source of geometry: the canvas derives its minimum height from it through
 * contentHeight() as its width changes, and paintCells() draws from the same rectangles, so scroll
 * range and drawing agree. The canvas holds no layout of its own and asks the scroll area that
 * owns it, passing the phase of the shared animation.
 */
#include "components/ResultsSkeleton.h"

#include "components/SkeletonAnimation.h"
#include "components/SkeletonCells.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace korvane {

namespace {

const AdaptiveColumns kShowcaseColumns{380, 16};

/// The scrolled content: paints the cells in view at the shared animation's pace.
class SkeletonCanvas : public QWidget
{
public:
    explicit SkeletonCanvas(const ResultsSkeleton& owner)
        : m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void showEvent(QShowEvent*) override
    {
        // Restarted at each show, so the phase counts from the moment the canvas appears;
        // hideEvent() detaches what is attached here.
        m_shownFor.start();
        SkeletonAnimation::shared().attach(this);
    }

    void hideEvent(QHideEvent*) override { SkeletonAnimation::shared().detach(this); }

    void resizeEvent(QResizeEvent*) override
    {
        // Rounded up so that a fractional height does not cut the last row. The new minimum can
        // resize the canvas again, but at an unchanged width the height matches and the exchange
        // ends.
        const int height = static_cast<int>(std::ceil(m_owner.contentHeight(width())));
        if (minimumHeight() != height) {
            setMinimumHeight(height);
        }
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const double phase = SkeletonAnimation::phaseAt(m_shownFor.isValid() ? m_shownFor.elapsed() : 0);
        m_owner.paintCells(painter, event->rect(), phase);
    }

private:
    const ResultsSkeleton& m_owner;
    QElapsedTimer m_shownFor;
};

} // namespace

int AdaptiveColumns::count(double available) const
{
    // n columns need n minimum widths and n - 1 gaps, hence the one gap added before dividing.
    // With 160 and 14, 500 gives 514 / 174, so 2 columns of (500 - 14) / 2 = 243. A width below
    // the minimum still gives one column, so callers may divide by the count.
    return std::max(1, static_cast<int>(std::floor((available + spacing) / (minimumWidth + spacing))));
}

double AdaptiveColumns::width(double available) const
{
    const int columns = count(available);
    return std::max(0.0, (available - (columns - 1) * spacing) / columns);
}

ResultsSkeleton::ResultsSkeleton(ResultsLayout layout, int count, AdaptiveColumns columns, QWidget* parent)
    : QScrollArea(parent)
    , m_layout(layout)
    , m_count(std::max(0, count))
    , m_columns(columns)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setWidget(new SkeletonCanvas(*this));
    // After setWidget(), which turns the widget's background filling on.
    widget()->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

AdaptiveColumns ResultsSkeleton::effectiveColumns() const
{
    return m_layout == ResultsLayout::showcase ? kShowcaseColumns : m_columns;
}

std::vector<QRectF> ResultsSkeleton::cellRects(double width) const
{
    std::vector<QRectF> cells;
    if (m_layout == ResultsLayout::list) {
        const double cellWidth = width - 32;
        for (int index = 0; index < m_count; ++index) {
            cells.emplace_back(16, 8 + index * (SkeletonRow::kHeight + 2), cellWidth, SkeletonRow::kHeight);
        }
        return cells;
    }
    const AdaptiveColumns columns = effectiveColumns();
    const double available = width - 32;
    const int perRow = columns.count(available);
    const double cellWidth = columns.width(available);
    const bool showcase = m_layout == ResultsLayout::showcase;
    const double cellHeight = showcase ? SkeletonShowcase::height(cellWidth) : SkeletonCard::kHeight;
    const double rowSpacing = showcase ? 16 : 14;
    for (int index = 0; index < m_count; ++index) {
        // Cells fill row by row: with 3 per row, index 4 lies in row 1, column 1.
        const int row = index / perRow;
        const int column = index % perRow;
        cells.emplace_back(16 + column * (cellWidth + columns.spacing), 16 + row * (cellHeight + rowSpacing), cellWidth,
                           cellHeight);
    }
    return cells;
}

double ResultsSkeleton::contentHeight(double width) const
{
    const auto cells = cellRects(width);
    const double padding = m_layout == ResultsLayout::list ? 8 : 16;
    // The last cell lies in the lowest row and all cells are equally high, so its bottom ends the
    // content. Without cells the two paddings remain.
    return cells.empty() ? 2 * padding : cells.back().bottom() + padding;
}

void ResultsSkeleton::paintCells(QPainter& painter, const QRectF& exposed, double phase) const
{
    const QPalette colours = palette();
    for (const QRectF& cell : cellRects(widget()->width())) {
        if (!cell.intersects(exposed)) {
            continue;
        }
        switch (m_layout) {
        case ResultsLayout::grid:
            SkeletonCard::paint(painter, cell, phase, colours);
            break;
        case ResultsLayout::list:
            SkeletonRow::paint(painter, cell, phase, colours);
            break;
        case ResultsLayout::showcase:
            SkeletonShowcase::paint(painter, cell, phase, colours);
            break;
        }
    }
}

} // namespace korvane
