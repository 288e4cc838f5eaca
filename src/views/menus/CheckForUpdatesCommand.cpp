/*
 * Adds an update check to a menu and keeps its enabled state in step with the updater by rereading
 * the flag as the menu opens.
 */
#include "views/menus/CheckForUpdatesCommand.h"

#include "app/UpdaterService.h"

#include <QAction>
#include <QMenu>

namespace korvane {

CheckForUpdatesCommand::CheckForUpdatesCommand(QMenu& menu, UpdaterService& updater)
    : QObject(&menu)
    , m_updater(updater)
    , m_action(menu.addAction(QString::fromUtf8(kTitle)))
{
    refresh();
    connect(&menu, &QMenu::aboutToShow, this, &CheckForUpdatesCommand::refresh);
    connect(m_action, &QAction::triggered, this, &CheckForUpdatesCommand::trigger);
}

void CheckForUpdatesCommand::refresh()
{
    m_action->setEnabled(m_updater.canCheckForUpdates());
}

void CheckForUpdatesCommand::trigger()
{
    // The enabled state dates from the last reading, and the flag may have changed since.
    if (!m_updater.canCheckForUpdates()) {
        return;
    }
    m_updater.checkForUpdates();
}

} // namespace korvane
