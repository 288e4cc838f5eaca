#include "views/shell/PushedPages.h"

#include "views/shell/PlaceholderPage.h"

namespace korvane {

// The app screens take the place of the placeholder as they are built.
Page* makePushedPage(const NavigationValue& value, const PageContext& context)
{
    Q_UNUSED(context)
    auto* page = new PlaceholderPage(navigationTitle(value));
    page->setObjectName(std::holds_alternative<AppRef>(value) ? QStringLiteral("appReferencePage")
                                                              : QStringLiteral("appDetailPage"));
    return page;
}

} // namespace korvane
