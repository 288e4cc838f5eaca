#pragma once

#include "components/FittedListView.h"

namespace korvane {

struct AppReview;

/// Draws one review as a card: stars, title and date; the body; the reviewer; and the developer's
/// response beside a blue bar. While the list is collapsed the body is cut at four lines and the
/// response at three. Cards stand 12 points apart.
class ReviewCardDelegate : public FittedItemDelegate
{
    Q_OBJECT

public:
    using FittedItemDelegate::FittedItemDelegate;

    /// The filled stars of a rating, 0 to 5: ratings outside are clamped.
    static int filledStars(int rating);
    /// "★★★☆☆": the rating in stars as text.
    static QString starsText(int rating);
    /// "3 stars", "1 star", "No rating": the rating as a screen reader says it.
    static QString ratingWords(int rating);
    /// The reviewer's name, and "· edited" after it when the review was edited.
    static QString byline(const AppReview& review);

    void setExpanded(bool expanded) { m_expanded = expanded; }

    int rowHeight(const QModelIndex& index, int width) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const AppReview* review(const QModelIndex& index) const;

    bool m_expanded = false;
};

} // namespace korvane
