#pragma once

#include <QStyledItemDelegate>

namespace korvane {

/// Draws one in-app purchase row: name, subscription tag and description on the left; price, earlier
/// price, billing period and yearly equivalent on the right; a divider below all but the last purchase.
class InAppPurchaseDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace korvane
