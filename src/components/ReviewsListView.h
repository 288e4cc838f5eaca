#pragma once

#include "components/FoldingListView.h"
#include "models/AppReview.h"

#include <vector>

namespace korvane {

class ReviewCardDelegate;
class ReviewListModel;

/// Recent reviews as cards, in the order given. Collapsed it shows the first three with shortened
/// texts; with four or more a link shows every review in full ("Show more") and collapses them again.
class ReviewsListView : public FoldingListView
{
    Q_OBJECT

public:
    /// Reviews shown while collapsed.
    static constexpr std::size_t kCollapsedCount = 3;

    explicit ReviewsListView(std::vector<AppReview> reviews = {}, bool isExpanded = false, QWidget* parent = nullptr);

    /// Replaces the reviews; whether the list is expanded stays as it was.
    void setReviews(std::vector<AppReview> reviews);

    const std::vector<AppReview>& reviews() const { return m_reviews; }

    ReviewListModel* model() const { return m_model; }

    ReviewCardDelegate* delegate() const { return m_delegate; }

protected:
    std::size_t recordCount() const override { return m_reviews.size(); }

    void showRecords(std::size_t count, bool expanded) override;
    QString toggleTitle(bool expanded) const override;

private:
    std::vector<AppReview> m_reviews;
    ReviewListModel* m_model;
    ReviewCardDelegate* m_delegate;
};

} // namespace korvane
