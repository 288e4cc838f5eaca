/*
 * Supplies the functions that build the detail page's header and sections, and the card that
 * sections can be drawn on. A builder captures nothing and gets the state, the context and the
 * parent when it is called, so it can be fetched long before its widget is needed. The card holds
 * one content widget at a time and replaces it whole, retiring the old one through the event loop.
 */
#include "views/detail/DetailSections.h"

#include "app/PageContext.h"
#include "components/ItemPainting.h"
#include "components/Theme.h"
#include "views/detail/BundlesSection.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DeveloperAppsSection.h"
#include "views/detail/FeaturedStoriesSection.h"
#include "views/detail/PriceHistorySection.h"
#include "views/detail/RankHistorySection.h"
#include "views/detail/ScreenshotsSection.h"
#include "views/detail/StorefrontComparisonSection.h"
#include "views/shell/PageNavigation.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

// Each section's view is added here as it is built; until then the page leaves the section out.
DetailSectionBuilder detailSectionBuilder(DetailSection section)
{
    switch (section) {
    case DetailSection::priceHistory:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) -> QWidget* {
            return new PriceHistorySection(state, parent);
        };
    case DetailSection::rankHistory:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) -> QWidget* {
            return new RankHistorySection(state, parent);
        };
    case DetailSection::storefrontComparison:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) -> QWidget* {
            return new StorefrontComparisonSection(state, parent);
        };
    case DetailSection::screenshots:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new ScreenshotsSection(state, parent);
        };
    case DetailSection::featuredIn:
        return [](AppDetailState& state, const PageContext&, QWidget* parent) {
            return new FeaturedStoriesSection(state, parent);
        };
    case DetailSection::bundles:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new BundlesSection(state, context, parent);
        };
    case DetailSection::moreByDeveloper:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new DeveloperAppsSection(state, context, parent);
        };
    // Any other section gets an empty builder, so the caller must test the result before calling
    // it.
    default:
        return {};
    }
}

DetailSectionBuilder detailHeaderBuilder()
{
    return [](AppDetailState& state, const PageContext& context, QWidget* parent) -> QWidget* {
        auto* header = new DetailHeader(state, context, parent);
        // The developer's name opens the developer's page on the page's own stack.
        QObject::connect(header, &DetailHeader::developerRequested, header,
                         [header, &appState = context.appState](std::int64_t artistId, const QString& name) {
                             // The application state is captured by reference and must outlive the
                             // header; the connection itself ends with the header.
                             openFromPage(*header, appState, DeveloperRef{artistId, name.toStdString()});
                         });
        return header;
    };
}

// Detaching takes the widget out of its parent's layout at once, while deletion waits for the
// event loop. A signal handler of a widget inside the content can therefore cause the replacement
// without being destroyed while it runs. Null is accepted.
void retire(QWidget* content)
{
    if (content) {
        content->hide();
        content->setParent(nullptr);
        content->deleteLater();
    }
}

SectionCard::SectionCard(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
}

// Returns an empty column for the caller to fill, valid until the next replaceContent or
// clearContent. Widgets belong in this column, not in the card's own layout, or they would stay
// behind at the next replacement.
QVBoxLayout* SectionCard::replaceContent()
{
    clearContent();
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    // The card's own layout already insets by 16, so margins here would add to that.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

void SectionCard::clearContent()
{
    retire(m_content);
    // Reset so that a second clear does not retire a widget already due for deletion.
    m_content = nullptr;
}

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The palette is read at each paint, so a changed palette shows at the next repaint.
    ItemPainting::fillRounded(painter, QRectF(rect()), 12, Theme::secondaryBackground(palette()));
}

} // namespace korvane
