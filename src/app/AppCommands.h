#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenuBar;

namespace korvane {

class AppState;
class UpdaterService;

/// The menu commands of the main window: File (Settings, Quit), Edit (Find), View (Refresh), Go
/// (the ten destinations and Quick Search) and Help (About, What's New, Check for Updates…).
/// Shortcuts use Ctrl; no two commands share one.
class AppCommands : public QObject
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> showSettings;
        std::function<void()> quit;
        /// Adds "Check for Updates…" to the Help menu when given.
        UpdaterService* updater = nullptr;
    };

    AppCommands(AppState& appState, Actions actions, QObject* parent = nullptr);

    /// Fills a window's menu bar; each window gets its own menus bound to the same state.
    void install(QMenuBar& menuBar);

    /// Find: keeps Search or My Apps when one of them is shown, else shows Search; then asks the
    /// shown page to focus its search field.
    void find();

private:
    void addGoMenu(QMenuBar& menuBar);

    AppState& m_appState;
    Actions m_actions;
};

} // namespace korvane
