/*
 * Fills menu bars and routes each chosen command to a callback from the owner, to the shared
 * AppState, or to a notification posted on NotificationCenter. install() builds the menus in order
 * and leaves the sidebar destinations to addGoMenu(). The command actions hold no state of their
 * own, so several windows can have the same menus.
 */
#include "app/AppCommands.h"

#include "app/AppNotifications.h"
#include "app/AppState.h"
#include "app/CheckForUpdatesCommand.h"
#include "app/DesktopTexts.h"

#include <QMenu>
#include <QMenuBar>

namespace korvane {

namespace {

// An empty key adds the command without a shortcut. The action must hold a callable, because
// triggering an empty std::function throws.
QAction* addCommand(QMenu* menu, const QString& title, const QString& key, std::function<void()> action)
{
    QAction* command = menu->addAction(title);
    if (!key.isEmpty()) {
        command->setShortcut(QKeySequence(DesktopTexts::shortcut(key)));
    }
    // The menu is the connection's context object, so the connection ends with the menu. Actions
    // that capture the AppCommands object still need that object to outlive the menu.
    QObject::connect(command, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return command;
}

void post(const QString& name)
{
    NotificationCenter::instance().post(name);
}

} // namespace

AppCommands::AppCommands(AppState& appState, Actions actions, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
{}

void AppCommands::install(QMenuBar& menuBar)
{
    QMenu* file = menuBar.addMenu(tr("&File"));
    addCommand(file, DesktopTexts::kSettingsCommand, ",", m_actions.showSettings);
    file->addSeparator();
    addCommand(file, DesktopTexts::kQuitCommand, "Q", m_actions.quit);

    QMenu* edit = menuBar.addMenu(tr("&Edit"));
    addCommand(edit, "Find", "F", [this] { find(); });

    QMenu* view = menuBar.addMenu(tr("&View"));
    addCommand(view, "Refresh", "R", [] { post(AppNotifications::refreshCurrentView); });

    addGoMenu(menuBar);

    QMenu* help = menuBar.addMenu(tr("&Help"));
    addCommand(help, "About Korvane", {}, [this] { m_appState.setShowAbout(true); });
    addCommand(help, "What's New in Korvane", {}, [] { post(AppNotifications::showWhatsNew); });
    if (m_actions.updater) {
        new CheckForUpdatesCommand(*help, *m_actions.updater);
    }
}

void AppCommands::addGoMenu(QMenuBar& menuBar)
{
    QMenu* go = menuBar.addMenu("Go");
    for (const auto item : SidebarItems::allCases) {
        // A destination without a shortcut yields an empty optional, which becomes the empty key
        // that addCommand() leaves unbound.
        const auto key = keyboardShortcut(item);
        // Alerts has no digit of its own, and sharing Top Charts' would make the key ambiguous.
        addCommand(go, QString::fromUtf8(title(item).data(), static_cast<qsizetype>(title(item).size())),
                   key ? QString(QChar(*key)) : QString(), [this, item] { m_appState.setSidebarSelection(item); });
    }
    go->addSeparator();
    addCommand(go, "Quick Search…", "K", [] { post(AppNotifications::focusQuickSearch); });
}

void AppCommands::find()
{
    const auto shown = m_appState.sidebarSelection();
    // My Apps is left in place because it has a search field too. From any other page the
    // selection moves to Search before the post, so that the request to focus comes after the
    // switch.
    if (shown != SidebarItem::search && shown != SidebarItem::myApps) {
        m_appState.setSidebarSelection(SidebarItem::search);
    }
    post(AppNotifications::focusSearchField);
}

} // namespace korvane
