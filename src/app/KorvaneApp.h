#pragma once

#include "app/PageContext.h"
#include "platform/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace korvane {

class AppCommands;
class AppDefaults;
class AppSignals;
class AppState;
class DetailWindows;
class MainWindow;
class QuitCommand;
class SaveFailureAlert;
class Services;
class SingleInstance;
class Store;
class TrayIcon;
class UpdateAnnouncer;

/// The windowed application: the shared state and services, built once, and its windows: main
/// windows, the settings window, the tray icon (shown while "showMenuBarExtra" is true) and what the
/// updater found.
class KorvaneApp : public QObject
{
    Q_OBJECT

public:
    /// Opens the store in the data folder and builds the state and the services; opens no window
    /// yet. Needs the QApplication. Throws StoreError when the store cannot be opened.
    explicit KorvaneApp(QObject* parent = nullptr);
    ~KorvaneApp() override;

    /// The windowed application's entry, after the command line declined the arguments: claims the
    /// single instance (or asks the running one to show its main window and returns), then runs
    /// until the application quits.
    static int run(int argc, char** argv);

    /// The application, built; null when it cannot be, after telling why on the standard error and,
    /// when its store cannot be opened, in a window too. Needs the QApplication.
    static std::unique_ptr<KorvaneApp> open();

    /// Shows the main window, opening one when none is open.
    MainWindow& openMainWindow();

    /// A later start of the windowed application shows the main window, and calls off a quit that
    /// still waits for the changes; once Quit has decided, later starts are answered no more.
    void answerLaunches(SingleInstance& instance);
    void showSettings();

    Store& store() { return *m_store; }

    AppDefaults& defaults() { return *m_defaults; }

    AppState& appState() { return *m_appState; }

    Services& services() { return *m_services; }

    AppSignals& appSignals() { return *m_signals; }

    /// What every page of every window is given.
    const PageContext& pageContext() const { return *m_pageContext; }

    AppCommands& commands() { return *m_commands; }

    TrayIcon* trayIcon() { return m_tray.get(); }

    /// The detail windows and their tabs.
    DetailWindows& detailWindows() { return *m_detailWindows; }

    QWidget* settingsWindow() { return m_settings; }

private:
    /// Brings the main window forward, else the first other window that is open (the settings window
    /// aside); opens a main window only when there is none of them.
    void bringWindowForward();
    void launchTask();
    void followSettings();
    void quit();
    /// Opens the main window when no window is left on screen.
    void keepAWindowOpen();
    /// Ends the application while a change still waits for the store: nothing stays on screen for it.
    void quitWithChangesLeft();

    /// Made as the application ends and gone only after everything else: the store's requests still
    /// under way end at once, and the services' work waits for none of them.
    std::optional<HttpClient::AllAbandoned> m_transfersAbandoned;
    std::unique_ptr<AppDefaults> m_defaults;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppSignals> m_signals;
    std::optional<PageContext> m_pageContext;
    std::unique_ptr<SaveFailureAlert> m_saveFailures;
    std::unique_ptr<AppCommands> m_commands;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<DetailWindows> m_detailWindows;
    std::unique_ptr<UpdateAnnouncer> m_updateAnnouncer;
    std::unique_ptr<QuitCommand> m_quitCommand;
    QPointer<QWidget> m_settings;
};

} // namespace korvane
