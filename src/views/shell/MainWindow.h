#pragma once

#include <QMainWindow>
#include <functional>

namespace korvane {

class AppCommands;
class Destinations;
class HistoryMenu;
class RootView;
struct PageContext;

/// A main window: `RootView` with the menus, at least 900 × 600. Each time its content is shown it
/// runs the launch task. Closing it discards its content; a new one starts afresh.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// The narrowest the window gets while its page needs no more (`RootView::minimumSizeHint`).
    static constexpr int kMinimumWidth = 900;
    static constexpr int kMinimumHeight = 600;
    /// The size it opens at where the screen has room for it.
    static constexpr int kPreferredWidth = 1100;
    static constexpr int kPreferredHeight = 720;

    /// `launchTask` runs on every show of the content; `openWindow` opens a main window again. The
    /// sidebar, the Go menu and the pages come from `destinations`, which outlives the window.
    MainWindow(const PageContext& context, AppCommands& commands, std::function<void()> launchTask,
               std::function<void()> openWindow, const Destinations& destinations, QWidget* parent = nullptr);

    RootView& rootView() { return *m_root; }

    HistoryMenu& historyMenu() { return *m_history; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    RootView* m_root;
    HistoryMenu* m_history;
    std::function<void()> m_launchTask;
    std::function<void()> m_openWindow;
};

} // namespace korvane
