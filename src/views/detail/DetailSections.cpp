#include "views/detail/DetailSections.h"

#include "components/ItemPainting.h"
#include "components/Theme.h"
#include "views/detail/BundlesSection.h"
#include "views/detail/DeveloperAppsSection.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

// Each section's view is added here as it is built; until then the page leaves the section out.
DetailSectionBuilder detailSectionBuilder(DetailSection section)
{
    switch (section) {
    case DetailSection::bundles:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new BundlesSection(state, context, parent);
        };
    case DetailSection::moreByDeveloper:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new DeveloperAppsSection(state, context, parent);
        };
    default:
        return {};
    }
}

DetailSectionBuilder detailHeaderBuilder()
{
    return {};
}

SectionCard::SectionCard(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
}

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ItemPainting::fillRounded(painter, QRectF(rect()), 12, Theme::secondaryBackground(palette()));
}

} // namespace korvane
