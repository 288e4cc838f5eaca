#include "views/detail/DetailSections.h"

#include "components/Theme.h"
#include "views/detail/FeaturedStoriesSection.h"
#include "views/detail/ScreenshotsSection.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace korvane {

// Each section's view is added here as it is built; until then the page leaves the section out.
DetailSectionBuilder detailSectionBuilder(DetailSection section)
{
    switch (section) {
    case DetailSection::screenshots:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new ScreenshotsSection(state, parent);
        };
    case DetailSection::featuredIn:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new FeaturedStoriesSection(state, parent);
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
