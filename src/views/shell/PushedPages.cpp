#include "views/shell/PushedPages.h"

#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/developer/DeveloperPage.h"
#include "views/reviews/AllReviewsPage.h"

namespace korvane {

// An app record shows its page at once, in the main window's storefront or in the one it comes with,
// for the platform the record is sold for; a reference is loaded first, in its own; a developer lists
// the developer's apps.
Page* makePushedPage(const NavigationValue& value, const PageContext& context)
{
    if (const auto* reviews = std::get_if<ReviewsRef>(&value)) {
        return new AllReviewsPage(*reviews, context);
    }
    if (const auto* ref = std::get_if<AppRef>(&value)) {
        return new AppDetailLoaderPage(*ref, context);
    }
    if (const auto* shown = std::get_if<StorefrontApp>(&value)) {
        return new AppDetailPage(shown->app, shown->country, shown->platform, context);
    }
    if (const auto* developer = std::get_if<DeveloperRef>(&value)) {
        return new DeveloperPage(*developer, context);
    }
    return new AppDetailPage(std::get<ITunesApp>(value), std::nullopt, std::nullopt, context);
}

} // namespace korvane
