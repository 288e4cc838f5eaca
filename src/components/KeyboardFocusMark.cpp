#include "components/KeyboardFocusMark.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyleOption>
#include <QWidget>

namespace korvane {

namespace {

bool movesThePlace(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

void KeyboardFocusMark::install()
{
    static KeyboardFocusMark* installed = nullptr;
    if (installed == nullptr) {
        installed = new KeyboardFocusMark(qApp);
        qApp->installEventFilter(installed);
    }
}

bool KeyboardFocusMark::isShownOn(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool KeyboardFocusMark::isShownOn(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

bool KeyboardFocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType()) {
        return false;
    }
    auto& widget = static_cast<QWidget&>(*watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Arrows move the keyboard's place in a list or grid as Tab does between controls.
        if (movesThePlace(static_cast<const QKeyEvent&>(*event)) && &widget == QApplication::focusWidget()) {
            show(*widget.window());
        }
        break;
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            takeBack(*widget.window());
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        takeBack(*widget.window());
        break;
    case QEvent::Show:
        // A window the application opens starts without the mark; one the window manager maps again
        // keeps it.
        if (widget.isWindow() && !event->spontaneous()) {
            takeBack(widget);
        }
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocusMark::show(QWidget& window)
{
    if (window.testAttribute(Qt::WA_KeyboardFocusChange)) {
        return;
    }
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    repaintFocused(window);
}

void KeyboardFocusMark::takeBack(QWidget& window)
{
    if (!window.testAttribute(Qt::WA_KeyboardFocusChange)) {
        return;
    }
    window.setAttribute(Qt::WA_KeyboardFocusChange, false);
    repaintFocused(window);
}

void KeyboardFocusMark::repaintFocused(QWidget& window)
{
    // The control that has the focus shows or drops its ring now, not at its next repaint: the widget that
    // draws it may be the one it stands in for.
    for (QWidget* shown = window.focusWidget(); shown != nullptr && shown != &window; shown = shown->parentWidget()) {
        shown->update();
        // A list draws its rows, and their ring, on its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(shown)) {
            area->viewport()->update();
        }
        if (shown->parentWidget() == nullptr || shown->parentWidget()->focusProxy() != shown) {
            break;
        }
    }
}

} // namespace korvane
