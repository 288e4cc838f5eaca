/*
 * Builds the main window around one root view, and starts that view's content whenever the program
 * itself shows the window, running the launch task first.
 */
#include "app/MainWindowScene.h"

#include "app/AppCommands.h"
#include "app/AppIcon.h"
#include "views/RootView.h"

#include <QMenuBar>
#include <QShowEvent>

namespace korvane {

MainWindowScene::MainWindowScene(AppState& appState, Services& services, const Store* store, AppCommands& commands,
                                 std::function<void()> launchTask, std::function<void()> openWindow, QWidget* parent)
    : QMainWindow(parent)
    , m_root(new RootView(appState, services, this))
    , m_launchTask(std::move(launchTask))
    , m_openWindow(std::move(openWindow))
{
    setObjectName("main");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon::make());
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setCentralWidget(m_root);
    commands.install(*menuBar());
    if (store != nullptr) {
        m_root->followStore(*store);
    }
}

void MainWindowScene::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window system also sends show events, for example when a minimized window is restored;
    // those must not run the launch task or start the root view again.
    if (event->spontaneous()) {
        return;
    }
    m_launchTask();
    m_root->start(m_openWindow);
}

} // namespace korvane
