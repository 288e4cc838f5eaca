#include "app/WindowLocator.h"

#include <QApplication>

namespace korvane::WindowLocator {

namespace {

std::function<void()>& remembered()
{
    static std::function<void()> action;
    return action;
}

bool canBeMain(const QWidget* widget)
{
    const auto type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           (widget->isVisible() || widget->isMinimized()) && !widget->objectName().contains(QLatin1String("Settings"));
}

} // namespace

QWidget* find()
{
    QWidget* firstKept = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!canBeMain(widget)) {
            continue;
        }
        if (widget->objectName().startsWith(QLatin1String("main"))) {
            return widget;
        }
        if (firstKept == nullptr) {
            firstKept = widget;
        }
    }
    return firstKept;
}

void rememberOpenWindow(std::function<void()> openWindow)
{
    remembered() = std::move(openWindow);
}

bool openRemembered()
{
    if (!remembered()) {
        return false;
    }
    remembered()();
    return true;
}

bool bringForward()
{
    if (QWidget* window = find()) {
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->show();
        window->raise();
        window->activateWindow();
        return true;
    }
    return openRemembered();
}

} // namespace korvane::WindowLocator
