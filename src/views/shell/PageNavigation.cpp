/*
 * Decides where an app or other value opened from a page goes: onto the nearest enclosing
 * navigation stack, or into the app state as pending when there is none. For apps of a list it
 * first chooses whether the page follows the window's storefront or keeps its own.
 */
#include "views/shell/PageNavigation.h"

#include "app/AppState.h"
#include "views/shell/NavigationStack.h"

#include <QWidget>

namespace korvane {

namespace {

void setPending(AppState& appState, const NavigationValue& value)
{
    // Only the two kinds that carry an app record are handed over; a reference, a developer or
    // reviews leave the state unchanged.
    if (const auto* app = std::get_if<ITunesApp>(&value)) {
        appState.setPendingApp(*app);
    } else if (const auto* shown = std::get_if<StorefrontApp>(&value)) {
        appState.setPendingApp(shown->app, shown->country, shown->platform);
    }
}

} // namespace

void openFromPage(QWidget& page, AppState& appState, const NavigationValue& value)
{
    for (QWidget* parent = page.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(parent)) {
            stack->push(value);
            return;
        }
    }
    setPending(appState, value);
}

NavigationValue listedApp(const ITunesApp& app, const RecordStorefront& storefront, const AppState& appState)
{
    // Both must match: with the window on "us", a record answered in "de" keeps "de" even if the
    // platform is the same.
    if (storefront.country == appState.country() && storefront.platform == appState.platform()) {
        return app;
    }
    return StorefrontApp{app, storefront.country, storefront.platform};
}

void openListedApp(QWidget& page, AppState& appState, const ITunesApp& app, const RecordStorefront& storefront)
{
    openFromPage(page, appState, listedApp(app, storefront, appState));
}

void setPendingListedApp(AppState& appState, const ITunesApp& app, const RecordStorefront& storefront)
{
    setPending(appState, listedApp(app, storefront, appState));
}

} // namespace korvane
