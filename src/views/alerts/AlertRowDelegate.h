#pragma once

#include "models/PriceAlertEvent.h"

#include <QStyledItemDelegate>

namespace korvane {

/// Paints the alerts page's rows: day headings, and an alert with its icon, kind symbol, title,
/// detail, time and unread dot.
class AlertRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 60;
    static constexpr int kHeaderHeight = 24;
    static constexpr int kSpacing = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The colour of a kind's symbol and unread border.
    static QColor kindColour(PriceAlertEvent::Kind kind, const QPalette& palette);
};

} // namespace korvane
