#pragma once

#include <QWidget>

namespace korvane {

class AppDetailState;
class ExpandableText;
class PromotionalTextBlock;

/// The app's store description under "Description", after the product page's promotional text when
/// it has one. Draws nothing while the app has no description.
class DescriptionSection : public QWidget
{
    Q_OBJECT

public:
    explicit DescriptionSection(AppDetailState& state, QWidget* parent = nullptr);

    PromotionalTextBlock* promotionalBlock() const { return m_promotion; }

    ExpandableText* description() const { return m_description; }

private:
    void refresh();

    AppDetailState& m_state;
    PromotionalTextBlock* m_promotion;
    ExpandableText* m_description;
};

} // namespace korvane
