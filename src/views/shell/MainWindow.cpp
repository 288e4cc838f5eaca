#include "views/shell/MainWindow.h"

#include "app/AppIcon.h"
#include "components/AccessibleParts.h"
#include "views/history/HistoryMenu.h"
#include "views/menus/AppCommands.h"
#include "views/shell/RootView.h"

#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>

namespace korvane {

static_assert(MainWindow::kMinimumWidth == RootView::kMinimumWidth);

MainWindow::MainWindow(const PageContext& context, AppCommands& commands, std::function<void()> launchTask,
                       std::function<void()> openWindow, const Destinations& destinations, QWidget* parent)
    : QMainWindow(parent)
    , m_root(new RootView(context, destinations, this))
    , m_launchTask(std::move(launchTask))
    , m_openWindow(std::move(openWindow))
{
    // Before a screen reader asks for any of the window's parts.
    AccessibleParts::install();
    setObjectName(QStringLiteral("main"));
    // The window's name, on its title bar and for a screen reader.
    setWindowTitle(QStringLiteral("Korvane"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon::make());
    // The width follows the content, which is never narrower than the smallest window.
    setMinimumHeight(kMinimumHeight);
    setCentralWidget(m_root);
    commands.install(*menuBar(), destinations);
    // The History menu follows the Go menu, before Help.
    const auto menus = menuBar()->actions();
    m_history = &HistoryMenu::addTo(*menuBar(), menus.isEmpty() ? nullptr : menus.last(), context.storeWorker,
                                    context.appState);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    m_launchTask();
    m_root->start(m_openWindow);
}

} // namespace korvane
