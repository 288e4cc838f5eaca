#include "components/CheckToggle.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace korvane::CheckToggle {

bool handle(QEvent* event, QAbstractItemModel* model, const QModelIndex& index, const QRect& hit)
{
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const auto flip = [&] {
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && hit.contains(mouse->position().toPoint())) {
            return flip();
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select) {
            return flip();
        }
    }
    return false;
}

} // namespace korvane::CheckToggle
