#include "views/detail/DetailSections.h"

#include "components/Theme.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/InAppPurchasesSection.h"
#include "views/detail/InformationSection.h"
#include "views/detail/RatingsSection.h"
#include "views/detail/ReviewsSection.h"
#include "views/detail/VersionHistorySection.h"
#include "views/detail/WhatsNewSection.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace korvane {

// Each section's view is added here as it is built; until then the page leaves the section out.
DetailSectionBuilder detailSectionBuilder(DetailSection section)
{
    switch (section) {
    case DetailSection::whatsNew:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new WhatsNewSection(state, parent);
        };
    case DetailSection::versionHistory:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new VersionHistorySection(state, parent);
        };
    case DetailSection::ratings:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new RatingsSection(state, parent);
        };
    case DetailSection::reviews:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new ReviewsSection(state, parent);
        };
    case DetailSection::inAppPurchases:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new InAppPurchasesSection(state, parent);
        };
    case DetailSection::description:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new DescriptionSection(state, parent);
        };
    case DetailSection::information:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new InformationSection(state, parent);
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
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(panel, Theme::secondaryBackground(palette()));
}

} // namespace korvane
