#pragma once

#include "models/ResultsLayout.h"

#include <QElapsedTimer>
#include <QRectF>
#include <QScrollArea>
#include <vector>

namespace korvane {

/// Columns of a grid that fill the width: as many as fit at the minimum width, with a gap between them.
struct AdaptiveColumns
{
    double minimumWidth = 160;
    double spacing = 14;

    /// The number of columns and their width in an available width.
    int count(double available) const;
    double width(double available) const;
};

/// Placeholder cells in the layout the results will take, shown while a page waits for its first
/// results. Only the cells in view are drawn; they take no clicks and carry nothing for assistive
/// technologies.
class ResultsSkeleton : public QScrollArea
{
    Q_OBJECT

public:
    /// `columns` lines the grid up with the caller's result grid; the other layouts ignore it.
    ResultsSkeleton(ResultsLayout layout, int count, AdaptiveColumns columns, QWidget* parent = nullptr);

    /// Where each cell lies for a content width, in order.
    std::vector<QRectF> cellRects(double width) const;

    /// The height of the content at a width.
    double contentHeight(double width) const;

    ResultsLayout layout() const { return m_layout; }

    /// The columns actually used: the caller's for the grid, the showcase's own for the showcase.
    AdaptiveColumns effectiveColumns() const;

    /// The cell painter for the layout.
    void paintCells(QPainter& painter, const QRectF& exposed, double phase) const;

private:
    ResultsLayout m_layout;
    int m_count;
    AdaptiveColumns m_columns;
};

} // namespace korvane
