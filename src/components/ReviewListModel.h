#pragma once

#include "components/RecordListModel.h"
#include "models/AppReview.h"

namespace korvane {

/// The shown reviews of a reviews list, in the order given. The display text of a row is the review
/// as text: title, body, the developer's response and the reviewer.
class ReviewListModel : public RecordListModel<AppReview>
{
public:
    using RecordListModel::RecordListModel;

protected:
    bool sameContent(const AppReview& fresh, const AppReview& shown) const override { return fresh == shown; }

    QVariant recordData(const AppReview& review, int row, int role) const override;
};

} // namespace korvane
