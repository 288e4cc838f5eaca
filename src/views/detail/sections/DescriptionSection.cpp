/*
 * Shows the store description with its promotional text, or a note on why the description is
 * absent. Every change of the page's state runs the same refresh, which first settles whether
 * there is a description and derives the visibility of all parts from that. With neither a
 * description nor a failure to tell, the section hides itself whole.
 */
#include "views/detail/sections/DescriptionSection.h"

#include "app/ShownText.h"
#include "components/ExpandableText.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/PromotionalTextBlock.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kDescriptionLines = 10;

} // namespace

DescriptionSection::DescriptionSection(AppDetailState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_promotion(new PromotionalTextBlock(this))
    , m_description(new ExpandableText(QString(), kDescriptionLines, this))
    , m_lookupFailure(new SectionFailureNote(state, DetailTask::lookup, tr("Couldn't load the description."), this))
    , m_promotionFailure(
          new SectionFailureNote(state, DetailTask::promotionalText, tr("Couldn't load the promotional text."), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(DetailText::headline(tr("Description"), this));
    column->addWidget(m_promotion);
    m_description->setObjectName(QStringLiteral("descriptionText"));
    column->addWidget(m_description);
    column->addWidget(m_lookupFailure);
    column->addWidget(m_promotionFailure);
    connect(&state, &AppDetailState::changed, this, &DescriptionSection::refresh);
    // The signal tells only of later changes, so the state as it is now is drawn by hand.
    refresh();
}

void DescriptionSection::refresh()
{
    const auto& description = m_state.app().description;
    const bool shown = description && !description->empty();
    // Another storefront's record has its lookup failure told in the header.
    const bool failed = !shown && m_state.isRecordOfPage() && m_lookupFailure->follow();
    setVisible(shown || failed);
    m_description->setVisible(shown);
    // The promotional text stands only beside a description: without one, both it and its failure
    // note go, even when the section stays visible for the lookup's failure.
    if (!shown) {
        m_promotion->setVisible(false);
        m_promotionFailure->clearFailure();
        return;
    }
    m_lookupFailure->clearFailure();
    m_promotionFailure->follow();
    const auto& promotion = m_state.promotionalText();
    m_promotion->setVisible(promotion.has_value());
    if (promotion) {
        m_promotion->setText(ShownText::from(*promotion));
    }
    const QString text = ShownText::from(*description);
    // The signal also comes for changes elsewhere on the page; an unchanged description is not set
    // again.
    if (text != m_description->text()) {
        m_description->setText(text);
    }
}

} // namespace korvane
