#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace korvane::test {

/// Runs `open`, which brings up a menu in an event loop of its own, and hands that menu to `inspect`
/// while it is open; then closes it. False when no menu opened.
inline bool inspectPopupMenu(const std::function<void()>& open, const std::function<void(QMenu&)>& inspect)
{
    bool opened = false;
    QObject scope;
    QTimer::singleShot(0, &scope, [&opened, &inspect] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = true;
            inspect(*menu);
            menu->close();
        }
    });
    open();
    return opened;
}

/// Right-clicks the view at `position` (in its viewport), as a user does, and inspects the context
/// menu that opens.
inline bool inspectContextMenu(QAbstractItemView& view, QPoint position, const std::function<void(QMenu&)>& inspect)
{
    return inspectPopupMenu(
        [&view, position] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, position, view.viewport()->mapToGlobal(position));
            QApplication::sendEvent(view.viewport(), &event);
        },
        inspect);
}

/// The same over the row of `index`.
inline bool inspectContextMenu(QAbstractItemView& view, const QModelIndex& index,
                               const std::function<void(QMenu&)>& inspect)
{
    return inspectContextMenu(view, view.visualRect(index).center(), inspect);
}

/// Clicks a tool button whose menu pops up, and inspects the menu.
inline bool inspectButtonMenu(QToolButton& button, const std::function<void(QMenu&)>& inspect)
{
    return inspectPopupMenu([&button] { button.showMenu(); }, inspect);
}

} // namespace korvane::test
