#include "app/TrayOnlyMode.h"

#include "app/WindowLocator.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace korvane::TrayOnlyMode {

namespace {

bool g_hidden = false;

// A tool window has no taskbar entry; changing the flag hides a window, so a shown one is shown again.
void setTaskbarEntries(bool hidden)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() != Qt::Window && widget->windowType() != Qt::Tool) {
            continue;
        }
        if (widget->windowFlags().testFlag(Qt::Tool) == hidden) {
            continue;
        }
        const bool wasVisible = widget->isVisible();
        widget->setWindowFlag(Qt::Tool, hidden);
        if (wasVisible) {
            widget->show();
        }
    }
}

} // namespace

void apply(bool hidden)
{
    if (hidden == g_hidden) {
        // Windows opened since the mode was set follow it too.
        if (hidden) {
            setTaskbarEntries(true);
        }
        return;
    }
    g_hidden = hidden;
    setTaskbarEntries(hidden);
    if (!hidden) {
        // Once the windows are back in the taskbar, the main window comes to the front.
        QTimer::singleShot(150, qApp, [] { WindowLocator::bringForward(); });
    }
}

bool isHidden()
{
    return g_hidden;
}

} // namespace korvane::TrayOnlyMode
