#pragma once

#include "models/AppRef.h"
#include "models/DeveloperRef.h"
#include "models/ITunesApp.h"
#include "models/ReviewsRef.h"

#include <QString>
#include <optional>
#include <string>
#include <variant>

namespace korvane {

/// An app record shown in a storefront of its own rather than the window's: an entry of the view
/// history opens in the storefront it was viewed in, a listed app in the one it was answered in.
/// Without a platform the page follows the window's.
struct StorefrontApp
{
    ITunesApp app;
    std::string country;
    std::optional<Platform> platform;

    bool operator==(const StorefrontApp&) const = default;
};

/// A page pushed above the root of the main window's detail column: an app record (its detail
/// page), a reference to an app (loaded, then shown), a developer (the developer's apps), an app's
/// reviews (the page of all reviews) or an app record in a storefront.
using NavigationValue = std::variant<ITunesApp, AppRef, DeveloperRef, ReviewsRef, StorefrontApp>;

/// The name a pushed page is known by: the app's or the developer's name, or "Reviews".
QString navigationTitle(const NavigationValue& value);

} // namespace korvane
