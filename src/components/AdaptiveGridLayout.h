#pragma once

#include <QLayout>
#include <QList>

namespace korvane {

/// Lays its items out in as many columns as fit, each at least `minimumColumnWidth` wide and all of
/// one width, filling rows from the leading edge; an item sits at the top-leading corner of its
/// place and a row is as tall as its tallest item at the column width.
class AdaptiveGridLayout : public QLayout
{
public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    /// The number of columns at that width (at least one).
    int columnCount(int width) const;

    void addItem(QLayoutItem* item) override;

    int count() const override { return static_cast<int>(m_items.size()); }

    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    /// Places the visible items in `rect` (or only measures when `apply` is false); returns the height.
    int arrange(const QRect& rect, bool apply) const;

    int m_minimumColumnWidth;
    int m_columnSpacing;
    int m_rowSpacing;
    QList<QLayoutItem*> m_items;
};

} // namespace korvane
