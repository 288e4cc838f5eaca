#include "app/AppWindows.h"

#include "app/AppState.h"
#include "app/DesktopShortcuts.h"
#include "models/RecordRules.h"

namespace korvane::AppWindows {

namespace {

Opener& installed()
{
    static Opener opener;
    return opener;
}

} // namespace

void setOpener(Opener opener)
{
    installed() = std::move(opener);
}

bool canOpen()
{
    return static_cast<bool>(installed());
}

void open(const AppRef& ref, Placement placement)
{
    if (const Opener& opener = installed()) {
        opener(ref, placement);
    }
}

AppRef commandRef(const ITunesApp& app, const AppState& appState)
{
    // A page of its own storefront or platform opens the app as it shows it, not as the window would.
    const Platform platform = appState.currentAppPlatform().value_or(RecordRules::platformOf(app, appState.platform()));
    return AppRef{app.trackId, appState.currentAppCountry().value_or(appState.country()), platform, app.trackName};
}

QKeySequence newWindowShortcut()
{
    return DesktopShortcuts::openInNewWindow();
}

QKeySequence newTabShortcut()
{
    return DesktopShortcuts::openInNewTab();
}

} // namespace korvane::AppWindows
