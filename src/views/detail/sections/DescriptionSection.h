#pragma once

#include <QWidget>

namespace korvane {

class AppDetailState;
class ExpandableText;
class PromotionalTextBlock;
class SectionFailureNote;

/// The app's store description under "Description", after the product page's promotional text when
/// it has one. Draws nothing while the app has no description, unless the lookup that would bring it
/// failed; a product page that could not be read is said in place of the promotional text.
class DescriptionSection : public QWidget
{
    Q_OBJECT

public:
    explicit DescriptionSection(AppDetailState& state, QWidget* parent = nullptr);

    PromotionalTextBlock* promotionalBlock() const { return m_promotion; }

    ExpandableText* description() const { return m_description; }

    SectionFailureNote* lookupFailure() const { return m_lookupFailure; }

    SectionFailureNote* promotionFailure() const { return m_promotionFailure; }

private:
    void refresh();

    AppDetailState& m_state;
    PromotionalTextBlock* m_promotion;
    ExpandableText* m_description;
    SectionFailureNote* m_lookupFailure;
    SectionFailureNote* m_promotionFailure;
};

} // namespace korvane
