/*
 * Builds the widgets for sidebar destinations and pushed values, at present a titled placeholder
 * for each, told apart by object name.
 */
#include "views/DestinationPages.h"

#include "views/PlaceholderPage.h"

namespace korvane {

// Each destination's screen takes the place of its placeholder as it is built.
QWidget* makeDestinationPage(SidebarItem item, AppState& appState, Services& services,
                             const std::function<void(SidebarItem)>& select)
{
    Q_UNUSED(appState)
    Q_UNUSED(services)
    Q_UNUSED(select)
    auto* page = new PlaceholderPage(QString::fromUtf8(title(item).data(), static_cast<qsizetype>(title(item).size())));
    // The name is the raw value with "Page" added, so it does not depend on the displayed title.
    page->setObjectName(QString::fromUtf8(rawValue(item).data(), static_cast<qsizetype>(rawValue(item).size())) +
                        "Page");
    return page;
}

QWidget* makePushedPage(const NavigationValue& value, AppState& appState, Services& services)
{
    Q_UNUSED(appState)
    Q_UNUSED(services)
    auto* page = new PlaceholderPage(navigationTitle(value));
    // An AppRef is a reference to an app, as RootView pushes for a notification; other values get
    // the detail name.
    page->setObjectName(std::holds_alternative<AppRef>(value) ? "appReferencePage" : "appDetailPage");
    return page;
}

} // namespace korvane
