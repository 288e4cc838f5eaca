#include "components/PageHeaderLayout.h"

#include <QHBoxLayout>
#include <QWidget>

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
    return std::max(0, spacing());
}

bool PageHeaderLayout::fitsOneRow(int width) const
{
    const QMargins margins = contentsMargins();
    const int controls = m_controls->sizeHint().width();
    const int room = width - margins.left() - margins.right();
    return controls == 0 || m_titles->sizeHint().width() + gap() + controls <= room;
}

int PageHeaderLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int titles = m_titles->sizeHint().height();
    const int controls = m_controls->sizeHint().height();
    if (fitsOneRow(width)) {
        return margins.top() + std::max(titles, controls) + margins.bottom();
    }
    return margins.top() + titles + gap() + controls + margins.bottom();
}

QSize PageHeaderLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width =
        margins.left() + m_titles->sizeHint().width() + gap() + m_controls->sizeHint().width() + margins.right();
    return {width, heightForWidth(width)};
}

// As narrow as the wider of the two rows when stacked, and as tall as they are then.
QSize PageHeaderLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    const int width = std::max(m_titles->minimumSize().width(), m_controls->minimumSize().width());
    const int stacked = m_titles->sizeHint().height() + gap() + m_controls->sizeHint().height();
    return {margins.left() + width + margins.right(), margins.top() + stacked + margins.bottom()};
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
        m_titles->setGeometry(QRect(inner.left(), inner.top(), inner.width() - controlsWidth - gap(), titles.height()));
        m_controls->setGeometry(QRect(inner.right() + 1 - controlsWidth,
                                      inner.top() + (rowHeight - controls.height()) / 2, controlsWidth,
                                      controls.height()));
        return;
    }
    m_titles->setGeometry(QRect(inner.left(), inner.top(), inner.width(), titles.height()));
    m_controls->setGeometry(QRect(inner.right() + 1 - controlsWidth, inner.top() + titles.height() + gap(),
                                  controlsWidth, controls.height()));
}

} // namespace korvane
