#pragma once

#include "app/SidebarItem.h"
#include "views/NavigationValue.h"

#include <QWidget>
#include <functional>

namespace korvane {

class AppState;
class Services;

/// The root screen of a sidebar destination, built anew with its initial state each time the
/// destination is chosen. `select` is the write side of the sidebar selection, for pages that
/// switch the destination themselves.
QWidget* makeDestinationPage(SidebarItem item, AppState& appState, Services& services,
                             const std::function<void(SidebarItem)>& select);

/// The page shown for a value pushed onto the detail column.
QWidget* makePushedPage(const NavigationValue& value, AppState& appState, Services& services);

} // namespace korvane
