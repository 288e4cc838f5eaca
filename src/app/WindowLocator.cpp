/*
 * Searches Qt's top-level widgets anew on each call and keeps no window pointer, so a closed
 * window cannot be returned later. The only state is the opening action, which bringForward() and
 * bringMainForward() fall back on, so rememberOpenWindow() has to run before they can open
 * anything.
 */
#include "app/WindowLocator.h"

#include <QApplication>
#include <QMessageBox>

namespace korvane::WindowLocator {

namespace {

std::function<void()>& remembered()
{
    static std::function<void()> action;
    return action;
}

bool isMain(const QWidget& window)
{
    return window.objectName().startsWith(QLatin1String("main"));
}

bool canBeMain(const QWidget* widget)
{
    const auto type = widget->windowType();
    // Popups, tooltips and splash screens have other types and drop out here.
    return isOwnWindow(*widget) && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           (widget->isVisible() || widget->isMinimized()) && !widget->objectName().contains(QLatin1String("Settings"));
}

} // namespace

bool isOwnWindow(const QWidget& widget)
{
    return widget.isWindow() && !widget.windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

QWidget* find()
{
    QWidget* firstKept = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!canBeMain(widget)) {
            continue;
        }
        if (isMain(*widget)) {
            return widget;
        }
        if (firstKept == nullptr) {
            firstKept = widget;
        }
    }
    return firstKept;
}

QWidget* alertHost()
{
    // No window is active while the focus moves between windows (a box just closed, the next not
    // yet activated by the window manager): the main window then, as an alert on no window may
    // open behind it.
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr) {
        window = find();
    }
    // Boxes can be stacked, so this climbs until it meets another kind of window; a box without a
    // parent ends it with null.
    while (qobject_cast<QMessageBox*>(window) != nullptr) {
        QWidget* owner = window->parentWidget();
        window = owner != nullptr ? owner->window() : nullptr;
    }
    return window != nullptr && window->isVisible() ? window : nullptr;
}

void rememberOpenWindow(std::function<void()> openWindow)
{
    remembered() = std::move(openWindow);
}

bool openRemembered()
{
    // Calling an empty std::function would throw.
    if (!remembered()) {
        return false;
    }
    remembered()();
    return true;
}

void raiseWindow(QWidget& window)
{
    // show() alone would leave a minimised window minimised.
    if (window.isMinimized()) {
        window.showNormal();
    }
    window.show();
    window.raise();
    window.activateWindow();
}

bool bringForward()
{
    if (QWidget* window = find()) {
        raiseWindow(*window);
        return true;
    }
    return openRemembered();
}

bool bringMainForward()
{
    // find() may settle for a window of another name, so the name is tested again.
    if (QWidget* window = find(); window != nullptr && isMain(*window)) {
        raiseWindow(*window);
        return true;
    }
    return openRemembered();
}

} // namespace korvane::WindowLocator
