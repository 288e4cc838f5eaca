#pragma once

#include "models/AppRef.h"
#include "models/DeveloperRef.h"
#include "models/ITunesApp.h"

#include <QString>
#include <variant>

namespace korvane {

/// A page pushed above the root of the main window's detail column: an app record (its detail
/// page), a reference to an app (loaded, then shown) or a developer (the developer's apps).
using NavigationValue = std::variant<ITunesApp, AppRef, DeveloperRef>;

/// The name a pushed page is known by: the app's or the developer's name.
QString navigationTitle(const NavigationValue& value);

} // namespace korvane
