#include "components/ReviewListModel.h"

#include "app/ShownText.h"
#include "components/ReviewCardDelegate.h"

#include <QCoreApplication>

namespace korvane {

QVariant ReviewListModel::recordData(const AppReview& review, int, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    QStringList parts;
    if (!review.title.empty()) {
        parts << ShownText::lineFrom(review.title);
    }
    // Read aloud in words: a screen reader says "white star" five times for an empty row of stars.
    parts << (role == Qt::AccessibleTextRole ? ReviewCardDelegate::ratingWords(review.rating)
                                             : ReviewCardDelegate::starsText(review.rating))
          << ShownText::from(review.body);
    if (review.developerResponse && !review.developerResponse->empty()) {
        parts << QCoreApplication::translate("ReviewsListView", "Developer Response: %1")
                     .arg(ShownText::from(*review.developerResponse));
    }
    parts << ReviewCardDelegate::byline(review);
    return parts.join(u'\n');
}

} // namespace korvane
