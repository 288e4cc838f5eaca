#pragma once

#include "models/AppRef.h"
#include "models/ITunesApp.h"

#include <QKeySequence>
#include <functional>

namespace korvane {

class AppState;

/// Opening an app in a detail window of its own or in a tab of one. The application gives the one
/// opener when it starts; menus anywhere reach it here, as they reach a window-opening action.
/// Without an opener (a view on its own in a test) the commands are unavailable. Main thread.
namespace AppWindows {

enum class Placement
{
    newWindow,
    newTab,
};

using Opener = std::function<void(const AppRef& ref, Placement placement)>;

/// Replaces the opener; an empty one takes it away.
void setOpener(Opener opener);

bool canOpen();

/// Opens the reference through the opener; nothing without one.
void open(const AppRef& ref, Placement placement);

/// The reference the Open in New Window and Open in New Tab commands open for the app shown: in the
/// storefront and for the platform its page shows it in; where the page follows the window, a Mac app
/// as a Mac app and any other on the platform chosen in the main window.
AppRef commandRef(const ITunesApp& app, const AppState& appState);

/// Ctrl+Alt+O and Ctrl+Alt+T, from the table of the shortcuts desktops may take (DesktopShortcuts).
QKeySequence newWindowShortcut();
QKeySequence newTabShortcut();

} // namespace AppWindows

} // namespace korvane
