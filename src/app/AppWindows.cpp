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
    return AppRef{app.trackId, appState.country(), RecordRules::platformOf(app, appState.platform()), app.trackName};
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
