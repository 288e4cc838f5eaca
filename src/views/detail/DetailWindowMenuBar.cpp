/*
 * Builds the detail window's menu bar, a single File menu. The commands for opening in a window
 * and for printing are handed that menu, and closing the tab is left to the caller's callback.
 */
#include "views/detail/DetailWindowMenuBar.h"

#include "views/menus/OpenInWindowCommand.h"
#include "views/menus/PrintReportCommand.h"

#include <QAction>
#include <QMenu>

namespace korvane {

DetailWindowMenuBar::DetailWindowMenuBar(AppState& appState, std::function<void()> closeTab, QWidget* parent)
    : QMenuBar(parent)
    , m_file(addMenu(tr("&File")))
    , m_openInWindow(new OpenInWindowCommand(*m_file, appState))
{
    setObjectName(QStringLiteral("detailWindowMenuBar"));
    m_file->addSeparator();
    // Made between the two separators, so that what it appends to the menu stands between them.
    m_print = new PrintReportCommand(*m_file);
    m_file->addSeparator();
    m_closeTab = m_file->addAction(tr("Close Tab"));
    m_closeTab->setObjectName(QStringLiteral("closeTab"));
    m_closeTab->setShortcut(QKeySequence::Close);
    connect(m_closeTab, &QAction::triggered, this, [closeTab = std::move(closeTab)] { closeTab(); });
}

} // namespace korvane
