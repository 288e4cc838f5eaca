#pragma once

#include "views/shell/NavigationValue.h"

class QWidget;

namespace korvane {

class AppState;

/// Opens an app from a page: pushed on the navigation stack the page is shown in, or, for a page
/// outside any stack, handed to the shell as the pending app.
void openFromPage(QWidget& page, AppState& appState, const NavigationValue& value);

} // namespace korvane
