#pragma once

#include "app/AppWindows.h"
#include "models/AppRef.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace korvane {

class AppDetailWindow;
struct PageContext;

/// The application's detail windows: one window or tab per reference, opened as a window of its own
/// or as a tab of a detail window. The desktop has no window tabs of its own, so a detail window
/// hosts them: a new tab joins the active detail window, else the one used last; without one that
/// is shown, not minimised and not full screen it opens as a window of its own. The window that
/// shows the app is restored and brought forward. Main thread.
class DetailWindowMenuBar;

class DetailWindows : public QObject
{
    Q_OBJECT

public:
    explicit DetailWindows(const PageContext& context, QObject* parent = nullptr);
    /// Closes the windows it opened.
    ~DetailWindows() override;

    /// Makes this the application's opener of detail windows.
    void install();

    /// Adds the application's own commands to each window this opens from now on.
    void setMenuFiller(std::function<void(DetailWindowMenuBar&)> fill) { m_fillMenus = std::move(fill); }

    /// Brings forward the tab that shows `ref` when there is one; otherwise opens it as asked.
    /// Returns the window that shows it.
    AppDetailWindow* open(const AppRef& ref, AppWindows::Placement placement);

    /// The open windows, oldest first.
    std::vector<AppDetailWindow*> windows() const;

private:
    /// The window a new tab joins, if any.
    AppDetailWindow* tabHost() const;
    void remember(AppDetailWindow* window);

    const PageContext& m_context;
    std::vector<QPointer<AppDetailWindow>> m_windows;
    QPointer<AppDetailWindow> m_lastActive;
    std::function<void(DetailWindowMenuBar&)> m_fillMenus;
};

} // namespace korvane
