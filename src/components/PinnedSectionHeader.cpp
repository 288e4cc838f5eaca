#include "components/PinnedSectionHeader.h"

#include "components/RowChanges.h"

#include <QAbstractItemDelegate>
#include <QContextMenuEvent>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace korvane {

PinnedSectionHeader::PinnedSectionHeader(QListView& list, int headerRole)
    : QWidget(list.viewport())
    , m_list(list)
    , m_headerRole(headerRole)
{
    setObjectName(QStringLiteral("pinnedSectionHeader"));
    setFocusPolicy(Qt::NoFocus);
    // Moves over the heading stop here rather than hover the row under it.
    setMouseTracking(true);
    // Rows scrolling under the heading do not show through it.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    list.viewport()->installEventFilter(this);
    // Scrolling the viewport moves its children too: the heading goes back to its place after each step.
    connect(list.verticalScrollBar(), &QScrollBar::valueChanged, this, &PinnedSectionHeader::followList);
    connect(list.horizontalScrollBar(), &QScrollBar::valueChanged, this, &PinnedSectionHeader::followList);
    onRowChanges(*list.model(), this, [this] { followList(); });
    connect(list.selectionModel(), &QItemSelectionModel::currentChanged, this, &PinnedSectionHeader::keepInSight);
    followList();
}

bool PinnedSectionHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list.viewport() && event->type() == QEvent::Resize) {
        followList();
    }
    return QWidget::eventFilter(watched, event);
}

QModelIndex PinnedSectionHeader::rowIndex(int row) const
{
    return m_list.model()->index(row, m_list.modelColumn(), m_list.rootIndex());
}

bool PinnedSectionHeader::isHeading(int row) const
{
    return rowIndex(row).data(m_headerRole).toBool();
}

int PinnedSectionHeader::pushedOffset(int row, int height) const
{
    const int rows = m_list.model()->rowCount(m_list.rootIndex());
    for (int next = row + 1; next < rows; ++next) {
        const int top = m_list.visualRect(rowIndex(next)).top();
        if (top >= height) {
            break;
        }
        if (isHeading(next)) {
            return std::min(0, top - height);
        }
    }
    return 0;
}

void PinnedSectionHeader::followList()
{
    const QModelIndex top = m_list.indexAt(QPoint(0, 0));
    int headingRow = top.isValid() ? top.row() : -1;
    while (headingRow >= 0 && !isHeading(headingRow)) {
        --headingRow;
    }
    if (headingRow < 0) {
        m_heading = QPersistentModelIndex();
        hide();
        return;
    }
    m_heading = rowIndex(headingRow);
    const int height = m_list.visualRect(m_heading).height();
    setGeometry(0, pushedOffset(top.row(), height), m_list.viewport()->width(), height);
    show();
    update();
}

void PinnedSectionHeader::keepInSight(const QModelIndex& current)
{
    // The list has already scrolled the row into its viewport; it may still be under the heading.
    if (!current.isValid() || isHeading(current.row()) || isHidden()) {
        return;
    }
    const QRect row = m_list.visualRect(current);
    if (row.top() < geometry().bottom() + 1 && row.bottom() >= geometry().top()) {
        // Below the heading's full height no heading can cover it, wherever the scroll moves them.
        QScrollBar* bar = m_list.verticalScrollBar();
        bar->setValue(bar->value() - (height() - row.top()));
    }
}

void PinnedSectionHeader::paintEvent(QPaintEvent*)
{
    if (!m_heading.isValid()) {
        return;
    }
    QStyleOptionViewItem option;
    option.initFrom(&m_list);
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Selected);
    option.font = m_list.font();
    option.widget = &m_list;
    option.index = m_heading;
    const QRect inList = m_list.visualRect(m_heading);
    option.rect = QRect(inList.left(), 0, inList.width(), height());
    QPainter painter(this);
    m_list.itemDelegateForIndex(m_heading)->paint(&painter, option, m_heading);
}

// The heading's own area answers the pointer itself, so no row hidden under it is clicked or hovered;
// the wheel still scrolls the list.
void PinnedSectionHeader::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void PinnedSectionHeader::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PinnedSectionHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void PinnedSectionHeader::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void PinnedSectionHeader::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

} // namespace korvane
