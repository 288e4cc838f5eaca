#pragma once

#include "models/AppReview.h"

#include <QWidget>
#include <vector>

class QPushButton;

namespace korvane {

class FittedListView;
class ReviewCardDelegate;
class ReviewListModel;

/// Recent reviews as cards, in the order given. Collapsed it shows the first three with shortened
/// texts; with four or more a link shows every review in full ("Show more") and collapses them again.
class ReviewsListView : public QWidget
{
    Q_OBJECT

public:
    /// Reviews shown while collapsed.
    static constexpr std::size_t kCollapsedCount = 3;

    explicit ReviewsListView(std::vector<AppReview> reviews = {}, bool isExpanded = false, QWidget* parent = nullptr);

    /// Replaces the reviews; whether the list is expanded stays as it was.
    void setReviews(std::vector<AppReview> reviews);

    const std::vector<AppReview>& reviews() const { return m_reviews; }

    bool isExpanded() const { return m_expanded; }

    void setExpanded(bool expanded);

    FittedListView* list() const { return m_list; }

    ReviewListModel* model() const { return m_model; }

    ReviewCardDelegate* delegate() const { return m_delegate; }

    /// Shown only for four reviews or more.
    QPushButton* toggle() const { return m_toggle; }

private:
    void refresh();

    std::vector<AppReview> m_reviews;
    bool m_expanded;
    ReviewListModel* m_model;
    ReviewCardDelegate* m_delegate;
    FittedListView* m_list;
    QPushButton* m_toggle;
};

} // namespace korvane
