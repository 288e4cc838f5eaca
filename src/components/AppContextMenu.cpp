#include "components/AppContextMenu.h"

#include "app/AppState.h"
#include "app/MyAppsActions.h"
#include "app/WatchlistActions.h"
#include "components/IconTable.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace korvane::AppContextMenu {

namespace {

QString text(const char* source)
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

    addAction(menu, text("Open in New Window"), actions.openInNewWindow, app);
    addAction(menu, text("Open in New Tab"), actions.openInNewTab, app);
    menu.addSeparator();

    const bool watched = actions.isWatched && actions.isWatched(app, usedCountry);
    addAction(menu, watched ? text("Remove from Watchlist") : text("Add to Watchlist"), actions.toggleWatch, app,
              usedPlatform, usedCountry)
        ->setIcon(iconForSymbol(watched ? "star.slash" : "star"));

    const bool comparing = appState.isComparing(app, usedCountry);
    QAction* compare = menu.addAction(iconForSymbol("square.split.2x1"),
                                      comparing ? text("Remove from Compare") : text("Add to Compare"));
    QObject::connect(compare, &QAction::triggered, &menu, [&appState, app, usedPlatform, usedCountry] {
        appState.toggleCompare(app, usedPlatform, usedCountry);
    });

    const bool owned = actions.isOwned && actions.isOwned(app, usedCountry);
    addAction(menu, owned ? text("Remove from My Apps") : text("Add to My Apps"), actions.toggleOwned, app,
              usedPlatform, usedCountry)
        ->setIcon(iconForSymbol(owned ? "square.stack.3d.up.slash" : "square.stack.3d.up"));
    menu.addSeparator();

    // Only a store link that forms a whole URL is offered.
    const QUrl store = app.trackViewUrl ? QUrl(QString::fromStdString(*app.trackViewUrl), QUrl::StrictMode) : QUrl();
    if (store.isValid() && !store.isRelative()) {
        QAction* view = menu.addAction(iconForSymbol("arrow.up.forward.app"), text("View in App Store"));
        QObject::connect(view, &QAction::triggered, &menu, [store] { QDesktopServices::openUrl(store); });
    }
}

AppMenuActions watchActions(WatchedKeys& watched)
{
    AppMenuActions actions;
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

AppMenuActions storeActions(StoreWorker& worker, QObject& owner)
{
    AppMenuActions actions = watchActions(*new WatchedKeys(worker, &owner));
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
