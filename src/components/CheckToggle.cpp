/*
 * Flips a row's check state in the model, either straight from a mouse or key event or by reading
 * a selection change as a screen reader's Toggle. The second way has no event of its own to go by,
 * so it waits until the selection has settled and works out the row from what is selected and what
 * is current.
 */
#include "components/CheckToggle.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>

namespace korvane::CheckToggle {

bool handle(QEvent* event, QAbstractItemModel* model, const QModelIndex& index, const QRect& hit)
{
    // A partly checked row counts as unchecked, so its first flip checks it.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const auto flip = [&] {
        // Passes on the model's answer: a refused change counts as not handled.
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

namespace {

// Once the Toggle is done (unselecting the other rows first, then selecting one): the row it selected,
// or the current row, which it unselected; nothing where the selection is the current row.
void flipToggled(QAbstractItemView& view)
{
    const QModelIndex current = view.currentIndex();
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    QModelIndex toggled;
    if (selected.size() == 1 && selected.front() != current) {
        toggled = selected.front();
    } else if (selected.isEmpty() && current.isValid()) {
        toggled = current;
    }
    if (!toggled.isValid() || !(toggled.flags() & Qt::ItemIsUserCheckable)) {
        return;
    }
    // Changing the check may make the model move or remove the row; a persistent index follows it
    // or turns invalid.
    const QPersistentModelIndex row = toggled;
    const bool checked = row.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    view.model()->setData(row, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    if (row.isValid()) {
        // This can change the selection and so queue another pass, which finds the selected row
        // already current and flips nothing.
        view.selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    }
}

} // namespace

void followAccessibleToggle(QAbstractItemView& view)
{
    // Shared by both lambdas, so several selection changes from one Toggle lead to a single flip.
    // The view needs its model first, since setting another replaces the selection model connected
    // here.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view, [&view, pending] {
        // A click or a key (Ctrl+Space, Ctrl+click) changes the selection as the user means it.
        if (*pending || QGuiApplication::mouseButtons() != Qt::NoButton ||
            QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
            return;
        }
        *pending = true;
        QMetaObject::invokeMethod(
            &view,
            [&view, pending] {
                *pending = false;
                flipToggled(view);
            },
            Qt::QueuedConnection);
    });
}

} // namespace korvane::CheckToggle
