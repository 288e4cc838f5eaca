#include "views/detail/windows/DetailWindowMenuBar.h"

#include "views/menus/OpenInWindowCommand.h"
#include "views/menus/PrintReportCommand.h"

#include <QAction>
#include <QMenu>

namespace korvane {

namespace {

// Ctrl+W first, as the menu shows it: the platform's own Close keys depend on its keyboard scheme
// and are Ctrl+F4 alone on some, which no user of tabs presses.
QList<QKeySequence> closeTabShortcuts()
{
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& platformKey : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!keys.contains(platformKey)) {
            keys.append(platformKey);
        }
    }
    return keys;
}

} // namespace

DetailWindowMenuBar::DetailWindowMenuBar(AppState& appState, std::function<void()> closeTab, QWidget* parent)
    : QMenuBar(parent)
    , m_file(addMenu(tr("&File")))
    , m_openInWindow(new OpenInWindowCommand(*m_file, appState))
{
    setObjectName(QStringLiteral("detailWindowMenuBar"));
    m_file->addSeparator();
    m_print = new PrintReportCommand(*m_file);
    m_file->addSeparator();
    m_closeTab = m_file->addAction(tr("Close Tab"));
    m_closeTab->setObjectName(QStringLiteral("closeTab"));
    m_closeTab->setShortcuts(closeTabShortcuts());
    connect(m_closeTab, &QAction::triggered, this, [closeTab = std::move(closeTab)] { closeTab(); });
}

} // namespace korvane
