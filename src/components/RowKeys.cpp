#include "components/RowKeys.h"

#include <QKeyEvent>
#include <QListView>

namespace korvane {

RowKeys::RowKeys(QListView& list, Open open)
    : QObject(&list)
    , m_list(list)
    , m_open(std::move(open))
{
    list.installEventFilter(this);
}

bool RowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_list || event->type() != QEvent::KeyPress) {
        return false;
    }
    const QModelIndex current = m_list.currentIndex();
    if (!current.isValid()) {
        return false;
    }
    switch (static_cast<const QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_open(current);
        return true;
    case Qt::Key_Menu:
        // The list's context-menu handlers read positions in its viewport, where rows are placed.
        emit m_list.customContextMenuRequested(m_list.visualRect(current).center());
        return true;
    default:
        return false;
    }
}

} // namespace korvane
