/*
 * Maps sections of the detail page to functions that build their widgets, and provides the card
 * that sections can be drawn in. A builder is picked first and run later with the state, context
 * and parent, so choosing a section creates no widget. The reviews and header builders also
 * connect a signal of the new view to page navigation. SectionCard holds at most one content
 * widget: replaceContent retires the old one and returns an empty column, clearContent leaves
 * none, and both go through retire, which puts off the deletion.
 */
#include "views/detail/sections/DetailSections.h"

#include "app/PageContext.h"
#include "components/FocusRing.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/KeyboardPlace.h"
#include "components/Theme.h"
#include "views/detail/sections/BundlesSection.h"
#include "views/detail/sections/DescriptionSection.h"
#include "views/detail/sections/DetailHeader.h"
#include "views/detail/sections/DeveloperAppsSection.h"
#include "views/detail/sections/FeaturedStoriesSection.h"
#include "views/detail/sections/InAppPurchasesSection.h"
#include "views/detail/sections/InformationSection.h"
#include "views/detail/sections/PriceHistorySection.h"
#include "views/detail/sections/RankHistorySection.h"
#include "views/detail/sections/RatingsSection.h"
#include "views/detail/sections/ReviewsSection.h"
#include "views/detail/sections/ScreenshotsSection.h"
#include "views/detail/sections/StorefrontComparisonSection.h"
#include "views/detail/sections/VersionHistorySection.h"
#include "views/detail/sections/WhatsNewSection.h"
#include "views/shell/PageNavigation.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

/// The builder of a section whose view needs only the page's state.
template <class Section>
DetailSectionBuilder sectionOf()
{
    // The lambda captures nothing, so the builder can be kept and run more than once, with a new
    // view each time. The context goes unused here but stays in the signature, so that one
    // function type fits every builder.
    return [](AppDetailState& state, const PageContext&, QWidget* parent) -> QWidget* {
        return new Section(state, parent);
    };
}

} // namespace

// Each section's view is added here as it is built; until then the page leaves the section out.
DetailSectionBuilder detailSectionBuilder(DetailSection section)
{
    switch (section) {
    case DetailSection::screenshots:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new ScreenshotsSection(state, context.images, parent);
        };
    case DetailSection::featuredIn:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new FeaturedStoriesSection(state, context.images, parent);
        };
    case DetailSection::priceHistory:
        return sectionOf<PriceHistorySection>();
    case DetailSection::rankHistory:
        return sectionOf<RankHistorySection>();
    case DetailSection::storefrontComparison:
        return sectionOf<StorefrontComparisonSection>();
    case DetailSection::bundles:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new BundlesSection(state, context, parent);
        };
    case DetailSection::whatsNew:
        return sectionOf<WhatsNewSection>();
    case DetailSection::versionHistory:
        return sectionOf<VersionHistorySection>();
    case DetailSection::ratings:
        return sectionOf<RatingsSection>();
    case DetailSection::reviews:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) -> QWidget* {
            auto* reviews = new ReviewsSection(state, parent);
            // "See All" pushes the page of all reviews onto the page's own stack.
            reviews->setSeeAllEnabled(true);
            // The view is also the receiver, so the connection ends with it and the lambda cannot
            // run with a dead `reviews`. The app state is captured by reference and has to outlive
            // the view.
            QObject::connect(reviews, &ReviewsSection::seeAllRequested, reviews,
                             [reviews, &appState = context.appState](const ReviewsSection::AllReviewsTarget& target) {
                                 openFromPage(
                                     *reviews, appState,
                                     ReviewsRef{target.trackId, target.appName, target.country, target.platform});
                             });
            return reviews;
        };
    case DetailSection::inAppPurchases:
        return sectionOf<InAppPurchasesSection>();
    case DetailSection::description:
        return sectionOf<DescriptionSection>();
    case DetailSection::information:
        return sectionOf<InformationSection>();
    case DetailSection::moreByDeveloper:
        return [](AppDetailState& state, const PageContext& context, QWidget* parent) {
            return new DeveloperAppsSection(state, context, parent);
        };
    // An empty function tests false and throws std::bad_function_call when called, so a caller has
    // to test it first.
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
                             openFromPage(*header, appState, DeveloperRef{artistId, name.toStdString()});
                         });
        return header;
    };
}

void retire(QWidget* content)
{
    // Null is let through, so a card can be cleared before it has drawn anything.
    if (content) {
        // A widget without a parent counts as a window of its own, so it is hidden first. Losing
        // the parent also takes it out of the layout, which lets new content go in at once while
        // the old one waits to be deleted.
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

void SectionCard::holdKeyboardOfContent(const QString& name)
{
    // replaceContent reads this flag; without it the card does not step in when its focused
    // content goes.
    m_holdsKeyboard = true;
    // Only handed the keyboard here, never a stop of Tab's.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(name);
}

QVBoxLayout* SectionCard::replaceContent()
{
    // Before the old content goes, or Qt hands the keyboard on along the window's chain.
    if (m_holdsKeyboard && m_content != nullptr && KeyboardPlace::isIn(*m_content)) {
        setFocus(Qt::OtherFocusReason);
    }
    clearContent();
    // Only this inner widget is exchanged, while the outer column with its margins of 16 stays.
    // The returned column belongs to the inner widget, so it must not be used after the next
    // replaceContent or clearContent.
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

void SectionCard::clearContent()
{
    retire(m_content);
    // The old widget lives only until the event loop deletes it; null keeps a second clear from
    // retiring it again.
    m_content = nullptr;
}

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ItemPainting::fillRounded(painter, QRectF(rect()), 12, Theme::secondaryBackground(palette()));
    // The ring comes after the fill, which would otherwise cover it, and uses the same radius of
    // 12.
    if (KeyboardFocusMark::isShownOn(*this)) {
        paintFocusRing(painter, QRectF(rect()), 12, palette());
    }
}

} // namespace korvane
