#include "app/TrayOnlyMode.h"

#include "app/SystemTray.h"
#include "app/WindowLocator.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <optional>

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

// Brings a window forward once the window system shows it again: re-created with its new flags, it
// is mapped anew, and raised before that it would stay behind. Goes with the window, or with the
// window system's window it waits on.
class RaiseWhenExposed : public QObject
{
public:
    RaiseWhenExposed(QWidget& window, QWindow& shown)
        : QObject(&window)
        , m_window(&window)
    {
        shown.installEventFilter(this);
        connect(&shown, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // One closed meanwhile stays closed.
            if (m_window->isVisible()) {
                WindowLocator::raiseWindow(*m_window);
            }
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

// A minimised window is not exposed until it is restored, which raising does.
void raiseOnceExposed(QWidget& window)
{
    QWindow* shown = window.windowHandle();
    if (shown == nullptr || shown->isExposed() || window.isMinimized()) {
        WindowLocator::raiseWindow(window);
    } else {
        new RaiseWhenExposed(window, *shown);
    }
}

// Re-creating a window with other flags moves it to where its frame was, by the frame's size; it
// goes back to where it was, unless the window manager sizes it (maximised, full screen) or it was
// never placed.
std::optional<QRect> placeToKeep(const QWidget& widget)
{
    const bool placed = widget.isVisible() || widget.testAttribute(Qt::WA_Moved);
    const bool sizedByWindowManager = widget.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    return placed && !sizedByWindowManager ? std::optional<QRect>(widget.geometry()) : std::nullopt;
}

// A tool window has no taskbar entry; changing the flag hides a window, so a shown one is shown again.
// The window manager puts each window it maps anew in front: the active window (Settings, where the
// switch is) is shown last and keeps the keyboard.
void setTaskbarEntries(bool hidden)
{
    // A window shown again below may ask for the mode once more (the main window's start does): the
    // windows are being set already, and a second pass inside this one would show the active window
    // before the ones this pass has yet to show again.
    static bool setting = false;
    if (setting) {
        return;
    }
    const QScopedValueRollback<bool> busy(setting, true);
    QWidget* active = QApplication::activeWindow();
    bool activeShownAgain = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const bool wasVisible = widget->isVisible();
        const Qt::WindowFlags before = widget->windowFlags();
        const std::optional<QRect> place = placeToKeep(*widget);
        if (hidden) {
            hideTaskbarEntry(widget);
        } else {
            showTaskbarEntry(widget);
        }
        if (place && widget->windowFlags() != before) {
            widget->setGeometry(*place);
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
        // Once the windows are back in the taskbar, the main window comes to the front: the one open
        // now, so that no window opened later is pulled over the one the user is in.
        if (QWidget* window = WindowLocator::find()) {
            raiseOnceExposed(*window);
        }
    }
}

bool isHidden()
{
    return g_hidden;
}

} // namespace korvane::TrayOnlyMode
