#include "components/AppContextMenu.h"

#include "app/AppState.h"
#include "app/MyAppsMembership.h"
#include "app/WatchlistActions.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMenu>

namespace korvane::AppContextMenu {

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("AppContextMenu", source);
}

// An action that runs `run` when there is a handler, else is disabled.
template <class Handler, class... Args>
void addAction(QMenu& menu, const QString& title, const Handler& handler, Args... args)
{
    QAction* action = menu.addAction(title);
    action->setEnabled(static_cast<bool>(handler));
    if (handler) {
        QObject::connect(action, &QAction::triggered, &menu, [handler, args...] { handler(args...); });
    }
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
              usedPlatform, usedCountry);

    const bool comparing = appState.isComparing(app, usedCountry);
    QAction* compare = menu.addAction(comparing ? text("Remove from Compare") : text("Add to Compare"));
    QObject::connect(compare, &QAction::triggered, &menu, [&appState, app, usedPlatform, usedCountry] {
        appState.toggleCompare(app, usedPlatform, usedCountry);
    });

    const bool owned =
        actions.isOwnedIn ? actions.isOwnedIn(app, usedCountry) : actions.isOwned && actions.isOwned(app);
    addAction(menu, owned ? text("Remove from My Apps") : text("Add to My Apps"), actions.toggleOwned, app,
              usedPlatform, usedCountry);
    menu.addSeparator();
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

AppMenuActions withOwnedActions(AppMenuActions actions, OwnedKeys& owned)
{
    actions.isOwnedIn = [&owned](const ITunesApp& app, const std::string& country) {
        return owned.contains(app.trackId, country);
    };
    actions.toggleOwned = [&owned](const ITunesApp& app, Platform platform, const std::string& country) {
        owned.toggle(app, platform, country);
    };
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
