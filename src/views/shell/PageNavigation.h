#pragma once

#include "models/RecordStorefront.h"
#include "views/shell/NavigationValue.h"

class QWidget;

namespace korvane {

class AppState;

/// Opens an app from a page: pushed on the navigation stack the page is shown in, or, for a page
/// outside any stack, handed to the shell as the pending app.
void openFromPage(QWidget& page, AppState& appState, const NavigationValue& value);

/// The page of an app of a list: a record answered in the window's storefront and platform follows
/// the window's as any; one answered elsewhere opens in its own, where its record holds.
NavigationValue listedApp(const ITunesApp& app, const RecordStorefront& storefront, const AppState& appState);

/// Opens an app of a list on its page (`listedApp`), as `openFromPage` does.
void openListedApp(QWidget& page, AppState& appState, const ITunesApp& app, const RecordStorefront& storefront);

/// Hands an app of a list to the shell as the pending app, in the storefront `listedApp` names.
void setPendingListedApp(AppState& appState, const ITunesApp& app, const RecordStorefront& storefront);

} // namespace korvane
