#pragma once

#include "models/AppRef.h"
#include "models/ITunesApp.h"
#include "models/ReviewsRef.h"

#include <QString>
#include <variant>

namespace korvane {

/// A page pushed above the root of the main window's detail column: an app record (its detail
/// page), a reference to an app (loaded, then shown) or to its reviews (the page of all reviews).
using NavigationValue = std::variant<ITunesApp, AppRef, ReviewsRef>;

/// The name a pushed page is known by: the app's name, or "Reviews".
QString navigationTitle(const NavigationValue& value);

} // namespace korvane
