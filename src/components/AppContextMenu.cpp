#include "components/AppContextMenu.h"

#include "app/AppState.h"
#include "app/AppWindows.h"
#include "app/MyAppsActions.h"
#include "app/WatchlistActions.h"
#include "components/AddToCollectionMenu.h"
#include "components/IconTable.h"
#include "platform/UrlPolicy.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace korvane::AppContextMenu {

namespace {

QString menuText(const char* source)
{
    return QCoreApplication::translate("AppContextMenu", source);
}

// An action that runs `run` when there is a handler, else is disabled.
template <class Handler, class... Args>
QAction* addAction(QMenu& menu, const QString& title, const Handler& handler, Args... args)
{
    QAction* action = menu.addAction(title);
    action->setEnabled(static_cast<bool>(handler));
    if (handler) {
        QObject::connect(action, &QAction::triggered, &menu, [handler, args...] { handler(args...); });
    }
    return action;
}

} // namespace

void addItems(QMenu& menu, const ITunesApp& app, AppState& appState, const AppMenuActions& actions,
              std::optional<Platform> platform, std::optional<std::string> country)
{
    const Platform usedPlatform = platform.value_or(appState.platform());
    const std::string usedCountry = country.value_or(appState.country());

    // Without handlers of the page's own, the app opens in the storefront and platform of the menu.
    const auto opener = [usedPlatform, usedCountry](AppWindows::Placement placement) {
        return [usedPlatform, usedCountry, placement](const ITunesApp& shown) {
            AppWindows::open(AppRef{shown.trackId, usedCountry, usedPlatform, shown.trackName}, placement);
        };
    };
    const bool opens = AppWindows::canOpen();
    const auto newWindow = actions.openInNewWindow
                               ? actions.openInNewWindow
                               : (opens ? opener(AppWindows::Placement::newWindow) : AppMenuActions().openInNewWindow);
    const auto newTab = actions.openInNewTab
                            ? actions.openInNewTab
                            : (opens ? opener(AppWindows::Placement::newTab) : AppMenuActions().openInNewTab);
    addAction(menu, menuText("Open in New Window"), newWindow, app);
    menu.actions().back()->setShortcut(AppWindows::newWindowShortcut());
    addAction(menu, menuText("Open in New Tab"), newTab, app);
    menu.actions().back()->setShortcut(AppWindows::newTabShortcut());
    menu.addSeparator();

    const bool watched = actions.isWatched && actions.isWatched(app, usedCountry);
    addAction(menu, watched ? menuText("Remove from Watchlist") : menuText("Add to Watchlist"), actions.toggleWatch,
              app, usedPlatform, usedCountry)
        ->setIcon(iconForSymbol(watched ? "star.slash" : "star"));

    const bool comparing = appState.isComparing(app, usedCountry);
    QAction* compare = menu.addAction(iconForSymbol("square.split.2x1"),
                                      comparing ? menuText("Remove from Compare") : menuText("Add to Compare"));
    QObject::connect(compare, &QAction::triggered, &menu, [&appState, app, usedPlatform, usedCountry] {
        appState.toggleCompare(app, usedPlatform, usedCountry);
    });

    const bool owned = actions.isOwned && actions.isOwned(app, usedCountry);
    addAction(menu, owned ? menuText("Remove from My Apps") : menuText("Add to My Apps"), actions.toggleOwned, app,
              usedPlatform, usedCountry)
        ->setIcon(iconForSymbol(owned ? "square.stack.3d.up.slash" : "square.stack.3d.up"));
    if (actions.collections) {
        AddToCollectionMenu::addSubmenu(menu, app, usedPlatform, usedCountry, *actions.collections, appState);
    } else {
        menu.addAction(iconForSymbol("folder"), menuText("Add to Collection"))->setEnabled(false);
    }
    menu.addSeparator();

    // A link from the store opens only when it is a whole https address.
    const QUrl store = app.trackViewUrl ? QUrl(QString::fromStdString(*app.trackViewUrl), QUrl::StrictMode) : QUrl();
    if (store.isValid() && UrlPolicy::isHttps(*app.trackViewUrl)) {
        QAction* view = menu.addAction(iconForSymbol("arrow.up.forward.app"), menuText("View in App Store"));
        QObject::connect(view, &QAction::triggered, &menu, [store] { QDesktopServices::openUrl(store); });
    }
}

AppMenuActions watchActions(WatchedKeys& watched, CollectionsLibrary* collections)
{
    AppMenuActions actions;
    actions.collections = collections;
    actions.isWatched = [&watched](const ITunesApp& app, const std::string& country) {
        return watched.contains(app.trackId, country);
    };
    actions.toggleWatch = [&watched](const ITunesApp& app, Platform platform, const std::string& country) {
        watched.toggle(app, platform, country);
    };
    return actions;
}

void followOwned(AppMenuActions& actions, OwnedKeys& owned)
{
    actions.isOwned = [&owned](const ITunesApp& app, const std::string& country) {
        return owned.contains(app.trackId, country);
    };
    actions.toggleOwned = [&owned](const ITunesApp& app, Platform platform, const std::string& country) {
        owned.toggle(app, platform, country);
    };
}

AppMenuActions storeActions(StoreWorker& worker, QObject& owner, CollectionsLibrary* collections)
{
    AppMenuActions actions = watchActions(*new WatchedKeys(worker, &owner), collections);
    followOwned(actions, *new OwnedKeys(worker, &owner));
    return actions;
}

void execForRow(QAbstractItemView& list, const QPoint& position, const std::function<void(QMenu&, int row)>& fill)
{
    const QModelIndex index = list.indexAt(position);
    if (!index.isValid()) {
        return;
    }
    QMenu menu(&list);
    fill(menu, index.row());
    if (!menu.isEmpty()) {
        menu.exec(list.viewport()->mapToGlobal(position));
    }
}

} // namespace korvane::AppContextMenu
