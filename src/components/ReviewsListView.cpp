#include "components/ReviewsListView.h"

#include "components/FittedListView.h"
#include "components/LinkButton.h"
#include "components/ReviewCardDelegate.h"
#include "components/ReviewListModel.h"

#include <QVBoxLayout>

namespace korvane {

ReviewsListView::ReviewsListView(std::vector<AppReview> reviews, bool isExpanded, QWidget* parent)
    : QWidget(parent)
    , m_reviews(std::move(reviews))
    , m_expanded(isExpanded)
    , m_model(new ReviewListModel(this))
    , m_delegate(new ReviewCardDelegate(this))
    , m_list(new FittedListView(this))
    , m_toggle(new LinkButton(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_list->setObjectName(QStringLiteral("reviewsList"));
    m_list->setAccessibleName(tr("Recent reviews"));
    m_list->setModel(m_model);
    m_list->setFittedDelegate(m_delegate);
    column->addWidget(m_list);
    m_toggle->setObjectName(QStringLiteral("reviewsToggle"));
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    refresh();
}

void ReviewsListView::setReviews(std::vector<AppReview> reviews)
{
    m_reviews = std::move(reviews);
    refresh();
}

void ReviewsListView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    refresh();
}

void ReviewsListView::refresh()
{
    const bool cut = !m_expanded && m_reviews.size() > kCollapsedCount;
    std::vector<AppReview> shown(m_reviews.begin(), cut ? m_reviews.begin() + kCollapsedCount : m_reviews.end());
    m_delegate->setExpanded(m_expanded);
    m_model->setRecords(std::move(shown));
    m_list->refit();
    m_list->viewport()->update();
    m_toggle->setVisible(m_reviews.size() > kCollapsedCount);
    m_toggle->setText(m_expanded ? tr("Show less") : tr("Show more"));
    m_toggle->updateGeometry();
}

} // namespace korvane
