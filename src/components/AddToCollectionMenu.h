#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <functional>
#include <string>

class QMenu;
class QToolButton;
class QWidget;

namespace korvane {

class AppState;
class CollectionsLibrary;

/// The menu that files one app into the user's collections: one item per collection, oldest first,
/// with a check mark where the collection already holds the app in the storefront (choosing it takes
/// the app out), then "New Collection…", which asks for a collection that will hold the app.
/// Membership is read when the menu is built. Main thread.
namespace AddToCollectionMenu {

/// Fills `menu` with the items.
void fill(QMenu& menu, const ITunesApp& app, Platform platform, const std::string& country,
          CollectionsLibrary& collections, AppState& appState);

/// Adds "Add to Collection" with the folder symbol to `menu`, as a submenu holding the items.
QMenu* addSubmenu(QMenu& menu, const ITunesApp& app, Platform platform, const std::string& country,
                  CollectionsLibrary& collections, AppState& appState);

/// The toolbar's "Add to Collection" button with the folder symbol and its hover help; `fill` fills
/// its menu afresh each time it opens, so that the check marks follow the collections.
QToolButton* makeToolButton(std::function<void(QMenu&)> fill, QWidget* parent = nullptr);

} // namespace AddToCollectionMenu

} // namespace korvane
