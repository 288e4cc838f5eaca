/*
 * Fills the context menu of one app and runs it over a list. addItems takes the app, the
 * storefront of its record and a set of optional handlers; watchActions, followOwned and
 * storeActions make such handlers by binding them to the watched and owned keys. execForRow finds
 * the row, lets the page fill a menu and blocks until it closes. The entries copy the app,
 * platform and country when they are made, so a choice acts on what the menu was built for, even
 * if the list changes meanwhile.
 */
#include "components/AppContextMenu.h"

#include "app/AppState.h"
#include "app/AppWindows.h"
#include "app/LiveQuery.h"
#include "app/MyAppsActions.h"
#include "app/WatchlistActions.h"
#include "components/AddToCollectionMenu.h"
#include "components/IconTable.h"
#include "components/ToolTipText.h"
#include "models/RecordRules.h"
#include "platform/UrlPolicy.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace korvane::AppContextMenu {

namespace {

// Keeps the entries of this menu in one translation context; without a matching translation the
// source text itself is shown.
QString menuText(const char* source)
{
    return QCoreApplication::translate("AppContextMenu", source);
}

// An action that runs `run` when there is a handler, else is disabled.
template <class Handler, class... Args>
QAction* addAction(QMenu& menu, const QString& title, const Handler& handler, Args... args)
{
    QAction* action = menu.addAction(title);
    // An empty std::function converts to false, so a missing handler leaves the entry visible but
    // grey instead of dropping it.
    action->setEnabled(static_cast<bool>(handler));
    if (handler) {
        // Handler and arguments are copied, because the caller's references may be gone when the
        // entry is chosen. With the menu as context, the connection ends when the menu is
        // destroyed.
        QObject::connect(action, &QAction::triggered, &menu, [handler, args...] { handler(args...); });
    }
    return action;
}

// One of the two faces of an entry that adds or removes. The title is already translated; the
// symbol is a borrowed pointer, so pass a string literal.
struct ChangeEntry
{
    QString title;
    const char* symbol;
};

// Without a handler the answer is false, not unknown: the entry then reads "Add" and gives no
// reason. An empty result comes only from a handler that does not know yet.
template <class State>
std::optional<bool> knownState(const State& state, const ITunesApp& app, const std::string& country)
{
    return state ? state(app, country) : std::optional<bool>(false);
}

// Why a state is not known, when the page can say.
QString unknownWhy(const std::function<QString()>& why)
{
    return why ? why() : QString();
}

// "Add …" when the app is out, "Remove …" when it is in; the entry does what it names, whatever the
// store holds by the time it is chosen. Disabled while the state is not known: it does not guess,
// and its help says why.
template <class Change>
void addChange(QMenu& menu, std::optional<bool> isIn, const ChangeEntry& adding, const ChangeEntry& removing,
               const Change& change, const ITunesApp& app, Platform platform, const std::string& country,
               const QString& whyUnknown)
{
    // Unknown counts as "not in" for the label only: an empty state shows the adding title, and
    // the has_value test below keeps it disabled. A state of true gives adds = false and the
    // removing title.
    const bool adds = !isIn.value_or(false);
    const ChangeEntry& entry = adds ? adding : removing;
    QAction* action = menu.addAction(iconForSymbol(entry.symbol), entry.title);
    action->setEnabled(static_cast<bool>(change) && isIn.has_value());
    if (!isIn && !whyUnknown.isEmpty()) {
        action->setToolTip(toolTipText(whyUnknown));
        // Qt menus hide the tool tips of their actions by default. This switches them on for the
        // whole menu, so it is done only when there is a reason to show.
        menu.setToolTipsVisible(true);
    }
    if (action->isEnabled()) {
        QObject::connect(action, &QAction::triggered, &menu,
                         [change, app, platform, country, adds] { change(app, platform, country, adds); });
    }
}

} // namespace

// Adds the entries in their shown order to whatever the menu already holds. The handlers are
// copied into the connections, but appState is captured by reference and must outlive the menu.
void addItems(QMenu& menu, const ITunesApp& app, AppState& appState, const AppMenuActions& actions,
              const RecordStorefront& storefront)
{
    // A list shown on one platform may hold another's apps (a developer's, a Mac search's iPhone apps).
    const Platform usedPlatform = RecordRules::platformOf(app, storefront.platform);
    const std::string& usedCountry = storefront.country;

    // Without handlers of the page's own, the app opens in the storefront and platform of the menu.
    const auto opener = [usedPlatform, usedCountry](AppWindows::Placement placement) {
        // The outer lambda fixes the placement and the inner one has the signature of a page
        // handler, so both kinds can be stored in the same std::function.
        return [usedPlatform, usedCountry, placement](const ITunesApp& shown) {
            AppWindows::open(AppRef{shown.trackId, usedCountry, usedPlatform, shown.trackName}, placement);
        };
    };
    const bool opens = AppWindows::canOpen();
    // The page's handler comes first, then the window opener. With neither, a default
    // AppMenuActions supplies an empty function of the right type, which makes addAction disable
    // the entry.
    const auto newWindow = actions.openInNewWindow
                               ? actions.openInNewWindow
                               : (opens ? opener(AppWindows::Placement::newWindow) : AppMenuActions().openInNewWindow);
    const auto newTab = actions.openInNewTab
                            ? actions.openInNewTab
                            : (opens ? opener(AppWindows::Placement::newTab) : AppMenuActions().openInNewTab);
    addAction(menu, menuText("Open in New Window"), newWindow, app);
    // Takes the last action of the menu, so it must directly follow the addAction call it belongs
    // to; an entry added between them would get the shortcut instead.
    menu.actions().back()->setShortcut(AppWindows::newWindowShortcut());
    addAction(menu, menuText("Open in New Tab"), newTab, app);
    menu.actions().back()->setShortcut(AppWindows::newTabShortcut());
    menu.addSeparator();

    const std::optional<bool> watched = knownState(actions.isWatched, app, usedCountry);
    addChange(menu, watched, {menuText("Add to Watchlist"), "star"}, {menuText("Remove from Watchlist"), "star.slash"},
              actions.setWatched, app, usedPlatform, usedCountry, unknownWhy(actions.whyWatchedUnknown));

    // Comparison is asked of the app state directly, for this app in this country, so the entry
    // needs no page handler and has no unknown state.
    const bool comparing = appState.isComparing(app, usedCountry);
    QAction* compare = menu.addAction(iconForSymbol("square.split.2x1"),
                                      comparing ? menuText("Remove from Compare") : menuText("Add to Compare"));
    QObject::connect(compare, &QAction::triggered, &menu, [&appState, app, usedPlatform, usedCountry] {
        appState.toggleCompare(app, usedPlatform, usedCountry);
    });

    const std::optional<bool> owned = knownState(actions.isOwned, app, usedCountry);
    addChange(menu, owned, {menuText("Add to My Apps"), "square.stack.3d.up"},
              {menuText("Remove from My Apps"), "square.stack.3d.up.slash"}, actions.setOwned, app, usedPlatform,
              usedCountry, unknownWhy(actions.whyOwnedUnknown));
    if (actions.collections) {
        AddToCollectionMenu::addSubmenu(menu, app, usedPlatform, usedCountry, *actions.collections, appState);
    } else {
        // A disabled entry takes the place of the submenu, so the menu keeps its layout on pages
        // without collections.
        menu.addAction(iconForSymbol("folder"), menuText("Add to Collection"))->setEnabled(false);
    }
    menu.addSeparator();

    // A link from the store opens only when it is a whole https address.
    const QUrl store = app.trackViewUrl ? QUrl(QString::fromStdString(*app.trackViewUrl), QUrl::StrictMode) : QUrl();
    // Strict parsing makes a malformed address invalid instead of repairing it. A missing address
    // gives a default QUrl, which is invalid too, so the test stops before the empty optional is
    // dereferenced. The entry is then left out, not disabled.
    if (store.isValid() && UrlPolicy::isHttps(*app.trackViewUrl)) {
        QAction* view = menu.addAction(iconForSymbol("arrow.up.forward.app"), menuText("View in App Store"));
        QObject::connect(view, &QAction::triggered, &menu, [store] { QDesktopServices::openUrl(store); });
    }
}

// Leaves the My Apps handlers empty, so that entry stays disabled unless followOwned is called on
// the result.
AppMenuActions watchActions(WatchedKeys& watched, CollectionsLibrary* collections)
{
    AppMenuActions actions;
    actions.collections = collections;
    actions.isWatched = [&watched](const ITunesApp& app, const std::string& country) {
        return watched.contains(app.trackId, country);
    };
    actions.whyWatchedUnknown = [&watched] {
        return watched.reads().failureText(menuText("Couldn't read the watchlist: %1"));
    };
    actions.setWatched = [&watched](const ITunesApp& app, Platform platform, const std::string& country, bool watch) {
        watched.setWatched(app, platform, country, watch);
    };
    return actions;
}

// Sets just the three My Apps handlers and leaves the rest of the actions as they are, so it can
// extend a set from watchActions or one a page filled itself.
void followOwned(AppMenuActions& actions, OwnedKeys& owned)
{
    actions.isOwned = [&owned](const ITunesApp& app, const std::string& country) {
        return owned.contains(app.trackId, country);
    };
    actions.whyOwnedUnknown = [&owned] {
        return owned.reads().failureText(menuText("Couldn't read My Apps: %1"));
    };
    actions.setOwned = [&owned](const ITunesApp& app, Platform platform, const std::string& country, bool own) {
        owned.setOwned(app, platform, country, own);
    };
}

AppMenuActions storeActions(StoreWorker& worker, QObject& owner, CollectionsLibrary* collections)
{
    // Each call makes a new pair of key objects that stay with the owner. Call it once for a page
    // and keep the result, not once for each menu.
    AppMenuActions actions = watchActions(*new WatchedKeys(worker, &owner), collections);
    followOwned(actions, *new OwnedKeys(worker, &owner));
    return actions;
}

void execForRow(QAbstractItemView& list, const QPoint& position, const std::function<void(QMenu&, int row)>& fill)
{
    const QModelIndex index = list.indexAt(position);
    // A click below the last row or in a gap between items gives an invalid index.
    if (!index.isValid()) {
        return;
    }
    QMenu menu(&list);
    fill(menu, index.row());
    if (!menu.isEmpty()) {
        // indexAt takes viewport coordinates, so the same viewport must map the point to the
        // screen; mapping through the list would be off by its frame or headers. exec returns once
        // the menu closes, so the menu can live on the stack.
        menu.exec(list.viewport()->mapToGlobal(position));
    }
}

} // namespace korvane::AppContextMenu
