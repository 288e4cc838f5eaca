#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/RecordStorefront.h"

#include <functional>
#include <optional>
#include <string>

class QAbstractItemView;
class QMenu;
class QObject;
class QPoint;

namespace korvane {

class AppState;
class CollectionsLibrary;
class OwnedKeys;
class StoreWorker;
class WatchedKeys;

/// What the app context menu does, given by the page that hosts the list. An action without a
/// handler is shown disabled, except the two open actions, which open the app's detail window or
/// tab when the application has a window opener.
struct AppMenuActions
{
    std::function<void(const ITunesApp&)> openInNewWindow;
    std::function<void(const ITunesApp&)> openInNewTab;
    /// Whether the app is on the watchlist in the storefront; none while that is not known yet,
    /// which leaves the entry disabled.
    std::function<std::optional<bool>(const ITunesApp&, const std::string& country)> isWatched;
    /// Adds the app (true) or takes it off (false): what the entry's label named.
    std::function<void(const ITunesApp&, Platform, const std::string& country, bool watch)> setWatched;
    /// Why the watchlist is not known, for the disabled entry's help; empty while it is being read.
    std::function<QString()> whyWatchedUnknown;
    /// As for the watchlist.
    std::function<std::optional<bool>(const ITunesApp&, const std::string& country)> isOwned;
    std::function<void(const ITunesApp&, Platform, const std::string& country, bool own)> setOwned;
    std::function<QString()> whyOwnedUnknown;
    /// Where "Add to Collection" files the app.
    CollectionsLibrary* collections = nullptr;
};

/// The context menu of an app wherever it is listed: open in a new window or tab, then the
/// watchlist, comparison and My Apps entries and the collections, then the app's store page when it
/// has one. Every action uses the storefront and platform the record was answered in, never the
/// window's current ones.
namespace AppContextMenu {

void addItems(QMenu& menu, const ITunesApp& app, AppState& appState, const AppMenuActions& actions,
              const RecordStorefront& storefront);

/// The watchlist entry read from and written through the watched keys, and "Add to Collection"
/// over the collections; both must outlive the menus. Pages pass the application's collections:
/// without them the entry is shown disabled.
AppMenuActions watchActions(WatchedKeys& watched, CollectionsLibrary* collections);

/// Adds the My Apps entry read from and written through the owned keys, which must outlive the menus.
void followOwned(AppMenuActions& actions, OwnedKeys& owned);

/// The watchlist and My Apps entries over the store, through keys that belong to `owner`, and the
/// collections.
AppMenuActions storeActions(StoreWorker& worker, QObject& owner, CollectionsLibrary* collections);

/// Opens the menu that `fill` builds for the row under `position` (in the list's viewport); nothing
/// off the rows or when the menu stays empty.
void execForRow(QAbstractItemView& list, const QPoint& position, const std::function<void(QMenu&, int row)>& fill);

} // namespace AppContextMenu

} // namespace korvane
