/*
 * Switches a view's focus policy between its own and none as rows come and go.
 */
#include "components/ListTabStop.h"

#include "components/RowChanges.h"

#include <QAbstractItemView>

namespace korvane {

void takeTabOnlyWithRows(QAbstractItemView& view)
{
    // Read before the first switch, which may replace it with NoFocus.
    const Qt::FocusPolicy withRows = view.focusPolicy();
    QAbstractItemModel* model = view.model();
    if (model == nullptr) {
        return;
    }
    const auto follow = [&view, model, withRows] {
        view.setFocusPolicy(model->rowCount(view.rootIndex()) > 0 ? withRows : Qt::NoFocus);
    };
    onRowChanges(*model, &view, follow);
    follow();
}

} // namespace korvane
