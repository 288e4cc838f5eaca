/*
 * Keeps track of open detail windows and decides where an app opens. open looks for a tab already
 * showing the reference, then, if a tab was asked for, for a window to add it to, and otherwise
 * creates a window. The list holds QPointers because the windows delete themselves on close;
 * windows skips the dead entries and remember prunes them.
 */
#include "views/detail/windows/DetailWindows.h"

#include "views/detail/windows/AppDetailWindow.h"

#include <QApplication>

namespace korvane {

namespace {

// A minimised window is out of sight: a tab added there would open unseen.
bool canHostTabs(const AppDetailWindow* window)
{
    return window != nullptr && window->isVisible() && !window->isMinimized() && !window->isFullScreen();
}

void bringForward(AppDetailWindow& window)
{
    // Clearing this one flag keeps the others, so a maximised window comes back maximised.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

DetailWindows::DetailWindows(const PageContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{}

DetailWindows::~DetailWindows()
{
    // The opener set by install captures this object, so it is withdrawn before the windows go.
    AppWindows::setOpener({});
    for (const QPointer<AppDetailWindow>& window : m_windows) {
        delete window.data();
    }
}

void DetailWindows::install()
{
    AppWindows::setOpener([this](const AppRef& ref, AppWindows::Placement placement) { open(ref, placement); });
}

AppDetailWindow* DetailWindows::open(const AppRef& ref, AppWindows::Placement placement)
{
    // An existing tab wins over the placement asked for, even a window of its own.
    for (AppDetailWindow* window : windows()) {
        if (const auto tab = window->tabOf(ref)) {
            window->showTab(*tab);
            bringForward(*window);
            remember(window);
            return window;
        }
    }
    AppDetailWindow* host = placement == AppWindows::Placement::newTab ? tabHost() : nullptr;
    if (host != nullptr) {
        host->addTab(ref);
    } else {
        host = new AppDetailWindow(ref, m_context);
        if (m_fillMenus) {
            m_fillMenus(host->menuBar());
        }
        m_windows.emplace_back(host);
        connect(host, &AppDetailWindow::activated, this, [this, host] { remember(host); });
    }
    bringForward(*host);
    // Not left to the activated signal alone, since the desktop may refuse activation.
    remember(host);
    return host;
}

std::vector<AppDetailWindow*> DetailWindows::windows() const
{
    std::vector<AppDetailWindow*> open;
    for (const QPointer<AppDetailWindow>& window : m_windows) {
        if (window) {
            open.push_back(window.data());
        }
    }
    return open;
}

AppDetailWindow* DetailWindows::tabHost() const
{
    auto* active = qobject_cast<AppDetailWindow*>(QApplication::activeWindow());
    // The active window counts if it is in this object's list; otherwise the last used one is
    // tried.
    if (active && std::find(m_windows.begin(), m_windows.end(), active) != m_windows.end() && canHostTabs(active)) {
        return active;
    }
    return canHostTabs(m_lastActive) ? m_lastActive.data() : nullptr;
}

void DetailWindows::remember(AppDetailWindow* window)
{
    m_lastActive = window;
    std::erase_if(m_windows, [](const QPointer<AppDetailWindow>& open) { return open.isNull(); });
}

} // namespace korvane
