/*
 * Shows the purchases as a plain block of rows with no selection, focus, frame or scroll bars. The
 * height in sizeHint is the sum of the delegate's row heights; with the fixed vertical policy a
 * layout keeps the view at that height.
 */
#include "components/InAppPurchaseList.h"

#include "components/InAppPurchaseDelegate.h"
#include "components/InAppPurchaseListModel.h"

namespace korvane {

InAppPurchaseList::InAppPurchaseList(std::vector<InAppPurchase> purchases, std::map<std::string, double> previousPrices,
                                     QWidget* parent)
    : QListView(parent)
    , m_model(new InAppPurchaseListModel(std::move(purchases), std::move(previousPrices), this))
{
    setModel(m_model);
    // A view takes no ownership of its delegate or model, so both are given this view as parent.
    setItemDelegate(new InAppPurchaseDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("In-app purchases"));
}

QSize InAppPurchaseList::sizeHint() const
{
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        height += sizeHintForRow(row);
    }
    return {300, height + 2 * frameWidth()};
}

} // namespace korvane
