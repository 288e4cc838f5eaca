#pragma once

#include "models/AppRef.h"
#include "models/ITunesApp.h"

#include <QString>
#include <variant>

namespace korvane {

/// A page pushed above the root of the main window's detail column: an app record (its detail
/// page) or a reference to an app (loaded, then shown).
using NavigationValue = std::variant<ITunesApp, AppRef>;

/// The name a pushed page is known by: the app's name.
QString navigationTitle(const NavigationValue& value);

} // namespace korvane
