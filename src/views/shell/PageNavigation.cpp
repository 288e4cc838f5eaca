#include "views/shell/PageNavigation.h"

#include "app/AppState.h"
#include "views/shell/NavigationStack.h"

#include <QWidget>

namespace korvane {

void openFromPage(QWidget& page, AppState& appState, const NavigationValue& value)
{
    for (QWidget* parent = page.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(parent)) {
            stack->push(value);
            return;
        }
    }
    if (const auto* app = std::get_if<ITunesApp>(&value)) {
        appState.setPendingApp(*app);
    } else if (const auto* shown = std::get_if<StorefrontApp>(&value)) {
        appState.setPendingApp(shown->app, shown->country);
    }
}

} // namespace korvane
