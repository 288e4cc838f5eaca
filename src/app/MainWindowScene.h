#pragma once

#include <QMainWindow>
#include <functional>

namespace korvane {

class AppCommands;
class AppState;
class RootView;
class Services;
class Store;

/// A main window: `RootView` with the menus, at least 900 × 600. Each time its content is shown it
/// runs the launch task. Closing it discards its content; a new one starts afresh.
class MainWindowScene : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 900;
    static constexpr int kMinimumHeight = 600;

    /// `launchTask` runs on every show of the content; `openWindow` opens a main window again. The
    /// window follows the watchlist and the alerts of `store` when one is given.
    MainWindowScene(AppState& appState, Services& services, const Store* store, AppCommands& commands,
                    std::function<void()> launchTask, std::function<void()> openWindow, QWidget* parent = nullptr);

    RootView& rootView() { return *m_root; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    RootView* m_root;
    std::function<void()> m_launchTask;
    std::function<void()> m_openWindow;
};

} // namespace korvane
