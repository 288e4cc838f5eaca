/*
 * Adds the update command to a menu and shows the outcome of a check the user asked for. The
 * action's enabled state is read from UpdaterService at construction and whenever the menu is
 * about to show. trigger() marks a result as awaited, and showResult() opens a message box only
 * for such a result.
 */
#include "app/CheckForUpdatesCommand.h"

#include "app/UpdaterService.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace korvane {

CheckForUpdatesCommand::CheckForUpdatesCommand(QMenu& menu, UpdaterService& updater)
    : QObject(&menu)
    , m_updater(updater)
    , m_action(menu.addAction(QString::fromUtf8(kTitle)))
{
    refresh();
    connect(&menu, &QMenu::aboutToShow, this, &CheckForUpdatesCommand::refresh);
    connect(m_action, &QAction::triggered, this, &CheckForUpdatesCommand::trigger);
    connect(&m_updater, &UpdaterService::checkFinished, this, &CheckForUpdatesCommand::showResult);
}

void CheckForUpdatesCommand::refresh()
{
    m_action->setEnabled(m_updater.canCheckForUpdates());
}

void CheckForUpdatesCommand::trigger()
{
    // Asked again because the action's state dates from the last refresh and may be out of date by
    // now.
    if (!m_updater.canCheckForUpdates()) {
        return;
    }
    // Set before the call, so that a checkFinished emitted from within it is still accepted.
    m_awaitingResult = true;
    m_updater.checkForUpdates();
}

void CheckForUpdatesCommand::showResult(bool userInitiated)
{
    if (!userInitiated || !m_awaitingResult || !m_updater.lastResult()) {
        return;
    }
    m_awaitingResult = false;
    auto* menu = qobject_cast<QWidget*>(parent());
    QWidget* window = menu && menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
    auto* box = new QMessageBox(QMessageBox::Information, tr("Software Update"), *m_updater.lastResult(),
                                QMessageBox::Ok, window);
    // The address is shown as text to copy; nothing from the feed is interpreted as markup.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the box lives on the heap and deletes itself on closing.
    box->open();
}

} // namespace korvane
