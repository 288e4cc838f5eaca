#include "app/TrayOnlyMode.h"

#include "app/SystemTray.h"
#include "app/WindowLocator.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace korvane::TrayOnlyMode {

namespace {

bool g_hidden = false;

// A window leaves the taskbar as a tool window. Qt clears a tool window's quit-on-close for good, and
// clearing the tool flag alone would leave a window with a parent no window at all: each window keeps
// its own flags and quit-on-close here while it has no taskbar entry, and gets them back with it.
constexpr const char* kFlagsProperty = "korvaneFlagsWithTaskbarEntry";
constexpr const char* kQuitOnCloseProperty = "korvaneQuitOnCloseWithTaskbarEntry";

// Only the application's own windows have a taskbar entry to leave; Qt's tray icon window has none.
bool hasTaskbarEntry(const QWidget* widget)
{
    return WindowLocator::isOwnWindow(*widget) && widget->windowType() == Qt::Window;
}

void hideTaskbarEntry(QWidget* widget)
{
    if (!hasTaskbarEntry(widget)) {
        return;
    }
    widget->setProperty(kFlagsProperty, static_cast<int>(widget->windowFlags()));
    widget->setProperty(kQuitOnCloseProperty, widget->testAttribute(Qt::WA_QuitOnClose));
    widget->setWindowFlag(Qt::Tool, true);
}

void showTaskbarEntry(QWidget* widget)
{
    const QVariant flags = widget->property(kFlagsProperty);
    if (!flags.isValid()) {
        return;
    }
    widget->setWindowFlags(Qt::WindowFlags::fromInt(flags.toInt()));
    widget->setAttribute(Qt::WA_QuitOnClose, widget->property(kQuitOnCloseProperty).toBool());
    widget->setProperty(kFlagsProperty, QVariant());
    widget->setProperty(kQuitOnCloseProperty, QVariant());
}

// A window about to be shown for the first time while the mode is on leaves the taskbar before it
// is mapped. Its show is under way, so the flag is set on the platform window directly rather than
// through QWidget::setWindowFlags, which would hide and re-create it.
void hideTaskbarEntryBeforeShowing(QWidget* widget)
{
    if (!hasTaskbarEntry(widget) || widget->property(kFlagsProperty).isValid()) {
        return;
    }
    widget->setProperty(kFlagsProperty, static_cast<int>(widget->windowFlags()));
    widget->setProperty(kQuitOnCloseProperty, widget->testAttribute(Qt::WA_QuitOnClose));
    widget->overrideWindowFlags(widget->windowFlags() | Qt::Tool);
    widget->setAttribute(Qt::WA_QuitOnClose, false);
    if (QWindow* window = widget->windowHandle()) {
        window->setFlags(widget->windowFlags());
    }
}

// Follows the windows that open while the mode is on: Settings from the tray, an app's window.
class NewWindowFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            hideTaskbarEntryBeforeShowing(static_cast<QWidget*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<NewWindowFilter> g_newWindows;

void followNewWindows(bool hidden)
{
    if (hidden && g_newWindows.isNull()) {
        g_newWindows = new NewWindowFilter(qApp);
        qApp->installEventFilter(g_newWindows);
    } else if (!hidden && !g_newWindows.isNull()) {
        delete g_newWindows;
    }
}

// A tool window has no taskbar entry; changing the flag hides a window, so a shown one is shown again.
// The window manager puts each window it maps anew in front: the active window (Settings, where the
// switch is) is shown last and keeps the keyboard.
void setTaskbarEntries(bool hidden)
{
    QWidget* active = QApplication::activeWindow();
    bool activeShownAgain = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const bool wasVisible = widget->isVisible();
        const Qt::WindowFlags before = widget->windowFlags();
        if (hidden) {
            hideTaskbarEntry(widget);
        } else {
            showTaskbarEntry(widget);
        }
        if (wasVisible && widget->windowFlags() != before) {
            if (widget == active) {
                activeShownAgain = true;
            } else {
                widget->show();
            }
        }
    }
    if (activeShownAgain) {
        active->show();
        active->raise();
        active->activateWindow();
    }
}

} // namespace

void apply(bool hidden)
{
    // Without a tray the taskbar entry is the only way back to a window.
    hidden = hidden && SystemTray::isAvailable();
    if (hidden == g_hidden) {
        // A window that left the mode's hands meanwhile follows it again.
        if (hidden) {
            setTaskbarEntries(true);
        }
        return;
    }
    g_hidden = hidden;
    // First: the windows shown again below must not be taken for new ones once the mode is off.
    followNewWindows(hidden);
    setTaskbarEntries(hidden);
    if (!hidden) {
        // Once the windows are back in the taskbar, the main window comes to the front. The call goes
        // with the window it was made for: one closed meanwhile stays closed, and no window opened
        // later is pulled over the one the user is in.
        if (QWidget* window = WindowLocator::find()) {
            QTimer::singleShot(150, window, [] {
                if (WindowLocator::find() != nullptr) {
                    WindowLocator::bringForward();
                }
            });
        }
    }
}

bool isHidden()
{
    return g_hidden;
}

} // namespace korvane::TrayOnlyMode
