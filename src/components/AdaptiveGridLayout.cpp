#include "components/AdaptiveGridLayout.h"

#include <QWidget>
#include <algorithm>

namespace korvane {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent)
    : QLayout(parent)
    , m_minimumColumnWidth(std::max(minimumColumnWidth, 1))
    , m_columnSpacing(columnSpacing)
    , m_rowSpacing(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

int AdaptiveGridLayout::columnCount(int width) const
{
    return std::max(1, (width + m_columnSpacing) / (m_minimumColumnWidth + m_columnSpacing));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const int width = 2 * m_minimumColumnWidth + m_columnSpacing;
    return {width, heightForWidth(width)};
}

// The height follows the width through heightForWidth; the minimum is the height at the width the
// layout has now, so that a wide grid does not ask for the height of a single column.
QSize AdaptiveGridLayout::minimumSize() const
{
    const int width = geometry().width() > 0 ? geometry().width() : m_minimumColumnWidth;
    return {m_minimumColumnWidth, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnCount(area.width());
    const int columnWidth = std::max(1, (area.width() - (columns - 1) * m_columnSpacing) / columns);
    std::vector<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            visible.push_back(item);
        }
    }
    const auto heightOf = [columnWidth](QLayoutItem* item) {
        return item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
    };
    int top = area.top();
    for (std::size_t first = 0; first < visible.size(); first += static_cast<std::size_t>(columns)) {
        const std::size_t end = std::min(visible.size(), first + static_cast<std::size_t>(columns));
        int rowHeight = 0;
        for (std::size_t i = first; i < end; ++i) {
            rowHeight = std::max(rowHeight, heightOf(visible[i]));
        }
        if (apply) {
            for (std::size_t i = first; i < end; ++i) {
                const int column = static_cast<int>(i - first);
                const int left = area.left() + column * (columnWidth + m_columnSpacing);
                visible[i]->setGeometry(QRect(left, top, columnWidth, heightOf(visible[i])));
            }
        }
        top += rowHeight + (end < visible.size() ? m_rowSpacing : 0);
    }
    return top - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace korvane
