/*
 * Feeds a foldable list with review cards. The full set of reviews stays here, while the model
 * gets just the leading part that showRecords is asked for, so folding and unfolding need no new
 * data from the caller.
 */
#include "components/ReviewsListView.h"

#include "components/FittedListView.h"
#include "components/ReviewCardDelegate.h"
#include "components/ReviewListModel.h"

#include <QPushButton>

namespace korvane {

ReviewsListView::ReviewsListView(std::vector<AppReview> reviews, bool isExpanded, QWidget* parent)
    : FoldingListView(kCollapsedCount, isExpanded, 12, parent)
    , m_reviews(std::move(reviews))
    , m_model(new ReviewListModel(this))
    , m_delegate(new ReviewCardDelegate(this))
{
    list()->setObjectName(QStringLiteral("reviewsList"));
    list()->setAccessibleName(tr("Recent reviews"));
    toggle()->setObjectName(QStringLiteral("reviewsToggle"));
    setUpList(m_model, m_delegate);
    refresh();
}

void ReviewsListView::setReviews(std::vector<AppReview> reviews)
{
    m_reviews = std::move(reviews);
    refresh();
}

void ReviewsListView::showRecords(std::size_t count, bool expanded)
{
    // Set before the records change, so that heights measured in response already follow the new
    // state. `count` must not exceed the number of stored reviews.
    m_delegate->setExpanded(expanded);
    m_model->setRecords({m_reviews.begin(), m_reviews.begin() + static_cast<std::ptrdiff_t>(count)});
}

QString ReviewsListView::toggleTitle(bool expanded) const
{
    return expanded ? tr("Show less") : tr("Show more");
}

} // namespace korvane
