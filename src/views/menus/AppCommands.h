#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace korvane {

class AppSignals;
class AppState;
class Destinations;
class SaveFailureAlert;
class StoreWorker;
class UpdaterService;

/// The menu commands of the main window: File (Open in New Window, Open in New Tab, the library's export
/// and import, Settings, Print…,
/// Quit), Edit (Find), View (Refresh), Go (the destinations of the table and Quick Search) and Help
/// (About, What's New, Check for Updates…). Commands that reach views they do not own go through the
/// application's signals. Shortcuts use Ctrl; no two commands share one. Quit Korvane is one command
/// that every window of the application answers, those without a menu bar (Settings, Screenshots) too.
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
        /// Adds the library's export and import commands to the File menu when given, with the
        /// teller of the failures they cause.
        StoreWorker* library = nullptr;
        SaveFailureAlert* saveFailures = nullptr;
    };

    AppCommands(AppState& appState, AppSignals& appSignals, Actions actions, QObject* parent = nullptr);

    /// Fills a window's menu bar; each window gets its own menus bound to the same state. The Go
    /// menu has one command per row of `destinations`.
    void install(QMenuBar& menuBar, const Destinations& destinations);

    /// Gives an app's own window the application's commands: Settings… and Quit at the end of its
    /// File menu, then Edit, View, Go, History (read from `history`) and Help. The commands that act
    /// on the main window's pages bring that window forward first.
    void installInAppWindow(QMenuBar& menuBar, QMenu& file, const Destinations& destinations, StoreWorker& history);

    /// Find: keeps Search or My Apps when one of them is shown, else shows Search; then asks the
    /// shown page to focus its search field.
    void find();

protected:
    /// Gives each window of the application the Quit command's key as it is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Wraps a command that acts on the main window's pages.
    using OnMainWindow = std::function<std::function<void()>(std::function<void()>)>;

    /// Edit, View, Go and Help; `onMainWindow` wraps the commands that act on the main window's pages.
    void addSharedMenus(QMenuBar& menuBar, const Destinations& destinations, const OnMainWindow& onMainWindow);
    void addGoMenu(QMenuBar& menuBar, const Destinations& destinations, const OnMainWindow& onMainWindow);

    AppState& m_appState;
    AppSignals& m_signals;
    Actions m_actions;
    QAction* m_quit;
};

} // namespace korvane
