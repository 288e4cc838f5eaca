#pragma once

#include "models/AppRef.h"
#include "models/DeveloperRef.h"
#include "models/ITunesApp.h"
#include "models/ReviewsRef.h"

#include <QString>
#include <variant>

namespace korvane {

/// A page pushed above the root of the main window's detail column: an app record (its detail
/// page), a reference to an app (loaded, then shown), a developer (the developer's apps) or an app's
/// reviews (the page of all reviews).
using NavigationValue = std::variant<ITunesApp, AppRef, DeveloperRef, ReviewsRef>;

/// The name a pushed page is known by: the app's or the developer's name, or "Reviews".
QString navigationTitle(const NavigationValue& value);

} // namespace korvane
