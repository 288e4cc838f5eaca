/*
 * Puts two actions on a widget that open the current app in a new window or tab, and keeps both
 * enabled only while AppState has a current app.
 */
#include "views/menus/OpenInWindowCommand.h"

#include "app/AppState.h"

#include <QAction>
#include <QWidget>

namespace korvane {

// The command and both actions are children of target and go with it; appState is kept by
// reference, so it must outlive them.
OpenInWindowCommand::OpenInWindowCommand(QWidget& target, AppState& appState)
    : QObject(&target)
    , m_appState(appState)
    , m_newWindow(new QAction(tr("Open in New Window"), &target))
    , m_newTab(new QAction(tr("Open in New Tab"), &target))
{
    m_newWindow->setObjectName(QStringLiteral("openInNewWindow"));
    m_newTab->setObjectName(QStringLiteral("openInNewTab"));
    m_newWindow->setShortcut(AppWindows::newWindowShortcut());
    m_newTab->setShortcut(AppWindows::newTabShortcut());
    connect(m_newWindow, &QAction::triggered, this, [this] { open(AppWindows::Placement::newWindow); });
    connect(m_newTab, &QAction::triggered, this, [this] { open(AppWindows::Placement::newTab); });
    target.addAction(m_newWindow);
    target.addAction(m_newTab);
    connect(&m_appState, &AppState::currentAppChanged, this, &OpenInWindowCommand::refresh);
    // The signal tells only of later changes, so the starting state is read here.
    refresh();
}

void OpenInWindowCommand::open(AppWindows::Placement placement)
{
    // Callers can reach this without the actions, so a missing app is checked here too.
    if (const auto& app = m_appState.currentApp()) {
        AppWindows::open(AppWindows::commandRef(*app, m_appState), placement);
    }
}

void OpenInWindowCommand::refresh()
{
    const bool shown = m_appState.currentApp().has_value();
    m_newWindow->setEnabled(shown);
    m_newTab->setEnabled(shown);
}

} // namespace korvane
