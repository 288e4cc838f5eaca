/*
 * Adds a print item to a menu and forwards it to whatever print action PrintReportActions reports
 * as focused.
 */
#include "views/menus/PrintReportCommand.h"

#include "app/DesktopTexts.h"
#include "views/reports/PrintReportAction.h"

#include <QAction>
#include <QMenu>

namespace korvane {

PrintReportCommand::PrintReportCommand(QMenu& menu)
    : QObject(&menu)
    , m_action(menu.addAction(tr("Print\u2026")))
{
    m_action->setObjectName(QStringLiteral("printReport"));
    m_action->setShortcut(QKeySequence(DesktopTexts::shortcut(QStringLiteral("P"))));
    connect(m_action, &QAction::triggered, this, &PrintReportCommand::trigger);
    connect(&menu, &QMenu::aboutToShow, this, &PrintReportCommand::refresh);
    connect(&PrintReportActions::shared(), &PrintReportActions::changed, this, &PrintReportCommand::refresh);
    // Sets the state before the first signal, as the shortcut can be used without opening the
    // menu.
    refresh();
}

void PrintReportCommand::refresh()
{
    m_action->setEnabled(PrintReportActions::shared().focused().has_value());
}

void PrintReportCommand::trigger()
{
    // Looked up again at each trigger, so nothing is kept from refresh(); an unset run does
    // nothing.
    if (const auto action = PrintReportActions::shared().focused(); action && action->run) {
        action->run();
    }
}

} // namespace korvane
