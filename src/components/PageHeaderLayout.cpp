/*
 * Arranges two child layouts, titles and controls, in one row or stacked, depending on the width.
 * fitsOneRow() makes that choice for both measuring and placing, and controlRows() does the
 * wrapping for both, so the height reported for a width matches what setGeometry() uses. In one
 * row the controls' own layout places its items; when stacked, the items are placed directly and
 * that layout is bypassed.
 */
#include "components/PageHeaderLayout.h"

#include <QHBoxLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace korvane {

PageHeaderLayout::PageHeaderLayout(QLayout* titles)
    : m_titles(titles)
    , m_controls(new QHBoxLayout)
{
    m_controls->setContentsMargins(0, 0, 0, 0);
    addChildLayout(m_titles);
    addChildLayout(m_controls);
}

PageHeaderLayout::~PageHeaderLayout()
{
    // A child layout being deleted removes itself from its parent through takeAt(), which clears
    // the matching pointer. This has to happen here, while this class's overrides still exist.
    delete m_titles;
    delete m_controls;
}

void PageHeaderLayout::addItem(QLayoutItem* item)
{
    m_controls->addItem(item);
}

// The gap between the titles and the controls is the gap between two controls as well.
void PageHeaderLayout::setSpacing(int spacing)
{
    QLayout::setSpacing(spacing);
    m_controls->setSpacing(spacing);
}

QLayoutItem* PageHeaderLayout::itemAt(int index) const
{
    QLayoutItem* const rows[] = {m_titles, m_controls};
    for (QLayoutItem* row : rows) {
        // The index counts only rows still present: once the titles are gone, the controls are at
        // 0.
        if (row != nullptr && index-- == 0) {
            return row;
        }
    }
    return nullptr;
}

// Only a row that is being deleted leaves the bar.
QLayoutItem* PageHeaderLayout::takeAt(int index)
{
    QLayoutItem* taken = itemAt(index);
    if (taken == m_titles) {
        m_titles = nullptr;
    } else if (taken == m_controls) {
        m_controls = nullptr;
    }
    return taken;
}

int PageHeaderLayout::count() const
{
    return (m_titles != nullptr ? 1 : 0) + (m_controls != nullptr ? 1 : 0);
}

int PageHeaderLayout::gap() const
{
    // spacing() is negative when none is set, which would make rows overlap in the sums.
    return std::max(0, spacing());
}

bool PageHeaderLayout::fitsOneRow(int width) const
{
    const QMargins margins = contentsMargins();
    const int controls = m_controls->sizeHint().width();
    const int room = width - margins.left() - margins.right();
    // With 10 point margins, titles of 200, a gap of 8 and controls of 150, a bar of 378 fits and
    // one of 377 stacks. Without controls there is nothing to move below, so one row holds at any
    // width.
    return controls == 0 || m_titles->sizeHint().width() + gap() + controls <= room;
}

std::vector<PageHeaderLayout::ControlRow> PageHeaderLayout::controlRows(int width) const
{
    std::vector<ControlRow> rows;
    for (int index = 0; index < m_controls->count(); ++index) {
        QLayoutItem* item = m_controls->itemAt(index);
        // Hidden controls are skipped, so they leave neither a gap nor an empty row.
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        const int itemWidth = std::min(hint.width(), width);
        // In a width of 200 with a gap of 8, controls of 90 and 100 share a row (198), and a third
        // of 60 would need 266, so it starts the next. The cap above lets an overwide control
        // still get a row.
        if (rows.empty() || rows.back().width + gap() + itemWidth > width) {
            rows.emplace_back();
        } else {
            rows.back().width += gap();
        }
        ControlRow& row = rows.back();
        row.items.push_back(item);
        row.width += itemWidth;
        row.height = std::max(row.height, hint.height());
    }
    return rows;
}

// The titles over the controls' rows, margins included.
int PageHeaderLayout::stackedHeight(int width) const
{
    const QMargins margins = contentsMargins();
    int height = margins.top() + m_titles->sizeHint().height() + margins.bottom();
    for (const ControlRow& row : controlRows(width - margins.left() - margins.right())) {
        // Each row brings the gap above it, so without visible controls the height is just the
        // titles and margins.
        height += gap() + row.height;
    }
    return height;
}

int PageHeaderLayout::heightForWidth(int width) const
{
    if (fitsOneRow(width)) {
        const QMargins margins = contentsMargins();
        const int titles = m_titles->sizeHint().height();
        const int controls = m_controls->sizeHint().height();
        return margins.top() + std::max(titles, controls) + margins.bottom();
    }
    return stackedHeight(width);
}

QSize PageHeaderLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width =
        margins.left() + m_titles->sizeHint().width() + gap() + m_controls->sizeHint().width() + margins.right();
    return {width, heightForWidth(width)};
}

// As narrow as the titles or the widest control, with the controls then one below the other.
QSize PageHeaderLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    int width = m_titles->minimumSize().width();
    for (int index = 0; index < m_controls->count(); ++index) {
        const QLayoutItem* item = m_controls->itemAt(index);
        if (!item->isEmpty()) {
            width = std::max(width, item->sizeHint().width());
        }
    }
    width += margins.left() + margins.right();
    return {width, stackedHeight(width)};
}

Qt::Orientations PageHeaderLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool PageHeaderLayout::hasHeightForWidth() const
{
    return true;
}

void PageHeaderLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QSize titles = m_titles->sizeHint();
    const QSize controls = m_controls->sizeHint();
    const int controlsWidth = std::min(controls.width(), inner.width());
    if (fitsOneRow(rect.width())) {
        const int rowHeight = std::max(titles.height(), controls.height());
        if (std::exchange(m_stacked, false)) {
            // The row places its items only when its own rectangle changes: they were placed here.
            m_controls->setGeometry(QRect());
        }
        m_titles->setGeometry(QRect(inner.left(), inner.top(), inner.width() - controlsWidth - gap(), titles.height()));
        // QRect::right() is the last column inside, hence the + 1: an inner area from 10, 300
        // wide, ends at 310, so controls of 150 start at 160. Titles of 142 and a gap of 8 end
        // there too.
        m_controls->setGeometry(QRect(inner.right() + 1 - controlsWidth,
                                      inner.top() + (rowHeight - controls.height()) / 2, controlsWidth,
                                      controls.height()));
        return;
    }
    // Remembered so that the next one-row pass resets the controls' rectangle.
    m_stacked = true;
    m_titles->setGeometry(QRect(inner.left(), inner.top(), inner.width(), titles.height()));
    int top = inner.top() + titles.height();
    for (const ControlRow& row : controlRows(inner.width())) {
        // Gap first, then the row, in the same order as stackedHeight(); the two must change
        // together.
        top += gap();
        int left = inner.right() + 1 - row.width;
        for (QLayoutItem* item : row.items) {
            const QSize hint = item->sizeHint();
            // The same cap as in controlRows(), or the items would not add up to row.width and
            // would miss the trailing edge.
            const int itemWidth = std::min(hint.width(), inner.width());
            item->setGeometry(QRect(left, top + (row.height - hint.height()) / 2, itemWidth, hint.height()));
            left += itemWidth + gap();
        }
        top += row.height;
    }
}

} // namespace korvane
