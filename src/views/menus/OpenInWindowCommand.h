#pragma once

#include "app/AppWindows.h"

#include <QObject>

class QAction;
class QWidget;

namespace korvane {

class AppState;

/// "Open in New Window" (Ctrl+Alt+O) and "Open in New Tab" (Ctrl+Alt+T): open the app of the detail
/// page shown last in a detail window or tab. Both are disabled while no detail page is shown.
class OpenInWindowCommand : public QObject
{
    Q_OBJECT

public:
    /// Adds the two actions to `target` (a menu or a window); they belong to it.
    OpenInWindowCommand(QWidget& target, AppState& appState);

    QAction* newWindow() const { return m_newWindow; }

    QAction* newTab() const { return m_newTab; }

    /// Opens the current app; nothing while there is none.
    void open(AppWindows::Placement placement);

private:
    void refresh();

    AppState& m_appState;
    QAction* m_newWindow;
    QAction* m_newTab;
};

} // namespace korvane
