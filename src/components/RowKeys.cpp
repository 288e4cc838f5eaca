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
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Shift+F10 is the menu key of keyboards without one.
    const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    switch (shiftF10 ? Qt::Key_Menu : key->key()) {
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
