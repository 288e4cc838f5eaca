/*
 * Builds the menu bars of the main window and of an app's own window, and makes one Quit action
 * answer in the application's windows as they are shown. Both install paths share the Edit, View,
 * Go and Help menus and differ in the wrapper they hand down: the main window's passes a command
 * through unchanged, the other's brings the main window forward first. Commands act by calling the
 * supplied actions, changing the application state or emitting its signals. Many of the menus'
 * handlers hold a pointer to this object, so it has to outlive them.
 */
#include "views/menus/AppCommands.h"

#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/DesktopTexts.h"
#include "app/WindowLocator.h"
#include "views/history/HistoryMenu.h"
#include "views/menus/CheckForUpdatesCommand.h"
#include "views/menus/LibraryCommands.h"
#include "views/menus/OpenInWindowCommand.h"
#include "views/menus/PrintReportCommand.h"
#include "views/shell/Destinations.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace korvane {

namespace {

QAction* addCommand(QMenu* menu, const QString& title, const QKeySequence& shortcut, std::function<void()> action)
{
    QAction* command = menu->addAction(title);
    command->setShortcut(shortcut);
    // The menu is the connection's context, so the handler goes away with the menu. An empty
    // function would throw when the command is triggered, so the caller must supply one.
    QObject::connect(command, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return command;
}

QKeySequence ctrl(const QString& key)
{
    return QKeySequence(DesktopTexts::shortcut(key));
}

} // namespace

AppCommands::AppCommands(AppState& appState, AppSignals& appSignals, Actions actions, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_signals(appSignals)
    , m_actions(std::move(actions))
    , m_quit(new QAction(DesktopTexts::text(DesktopTexts::kQuitCommand), this))
{
    m_quit->setShortcut(ctrl(QStringLiteral("Q")));
    connect(m_quit, &QAction::triggered, this, [this] { m_actions.quit(); });
    // Installed on the application object, the filter sees windows created at any later time; Qt
    // drops it when this object is destroyed.
    qApp->installEventFilter(this);
}

bool AppCommands::eventFilter(QObject* watched, QEvent* event)
{
    // Dialogs and sheets too: the window they were opened from takes no keys while they are open.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const auto type = window->windowType();
        // Plain child widgets and popup menus have other window types and fall through. The last
        // test covers a window that is hidden and shown again.
        if (WindowLocator::isOwnWindow(*window) &&
            (type == Qt::Window || type == Qt::Tool || type == Qt::Dialog || type == Qt::Sheet) &&
            !window->actions().contains(m_quit)) {
            window->addAction(m_quit);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppCommands::install(QMenuBar& menuBar, const Destinations& destinations)
{
    QMenu* file = menuBar.addMenu(tr("&File"));
    new OpenInWindowCommand(*file, m_appState);
    file->addSeparator();
    // Both are needed; with either one missing the separator is left out too, so two never meet.
    if (m_actions.library && m_actions.saveFailures) {
        // window() returns the bar itself while it has no parent, so the bar must already sit in
        // its window here.
        auto* library = new LibraryCommands(*m_actions.library, *m_actions.saveFailures, *menuBar.window(), file);
        library->addItems(*file);
        file->addSeparator();
    }
    addCommand(file, DesktopTexts::text(DesktopTexts::kSettingsCommand), ctrl(QStringLiteral(",")),
               m_actions.showSettings);
    file->addSeparator();
    new PrintReportCommand(*file);
    file->addSeparator();
    file->addAction(m_quit);

    addSharedMenus(menuBar, destinations, [](std::function<void()> command) { return command; });
}

void AppCommands::installInAppWindow(QMenuBar& menuBar, QMenu& file, const Destinations& destinations,
                                     StoreWorker& history)
{
    file.addSeparator();
    addCommand(&file, DesktopTexts::text(DesktopTexts::kSettingsCommand), ctrl(QStringLiteral(",")),
               m_actions.showSettings);
    file.addAction(m_quit);
    addSharedMenus(menuBar, destinations, [](std::function<void()> command) {
        return [command = std::move(command)] {
            WindowLocator::bringMainForward();
            command();
        };
    });
    // The History menu follows the Go menu, before Help, as in the main window.
    HistoryMenu::addTo(menuBar, menuBar.actions().last(), history, m_appState,
                       [] { WindowLocator::bringMainForward(); });
}

void AppCommands::addSharedMenus(QMenuBar& menuBar, const Destinations& destinations, const OnMainWindow& onMainWindow)
{
    QMenu* edit = menuBar.addMenu(tr("&Edit"));
    addCommand(edit, tr("Find"), ctrl(QStringLiteral("F")), onMainWindow([this] { find(); }));

    QMenu* view = menuBar.addMenu(tr("&View"));
    addCommand(view, tr("Refresh"), ctrl(QStringLiteral("R")),
               onMainWindow([this] { emit m_signals.refreshCurrentView(); }));

    addGoMenu(menuBar, destinations, onMainWindow);

    // Help has to be added last: installInAppWindow takes the bar's last action as the place to
    // put the History menu before.
    QMenu* help = menuBar.addMenu(tr("&Help"));
    addCommand(help, tr("About Korvane"), {}, onMainWindow([this] { m_appState.setShowAbout(true); }));
    addCommand(help, tr("What's New in Korvane"), {}, onMainWindow([this] { emit m_signals.showWhatsNew(); }));
    if (m_actions.updater) {
        new CheckForUpdatesCommand(*help, *m_actions.updater);
    }
}

void AppCommands::addGoMenu(QMenuBar& menuBar, const Destinations& destinations, const OnMainWindow& onMainWindow)
{
    QMenu* go = menuBar.addMenu(tr("&Go"));
    for (const auto& destination : destinations.rows()) {
        // The item is copied into the handler, since the loop's reference is gone by the time the
        // command runs.
        addCommand(go, destination.title, destination.shortcut,
                   onMainWindow([this, item = destination.item] { m_appState.setSidebarSelection(item); }));
    }
    go->addSeparator();
    addCommand(go, tr("Quick Search…"), ctrl(QStringLiteral("K")),
               onMainWindow([this] { emit m_signals.focusQuickSearch(); }));
}

void AppCommands::find()
{
    const auto shown = m_appState.sidebarSelection();
    if (shown != SidebarItem::search && shown != SidebarItem::myApps) {
        m_appState.setSidebarSelection(SidebarItem::search);
    }
    // Sent after the selection is set, so that the request meets the page now shown and not the
    // one being left.
    emit m_signals.focusSearchField();
}

} // namespace korvane
