#pragma once

#include <QStyledItemDelegate>

namespace korvane {

/// Paints the history page's rows: day headings, and a viewed app with its icon, name, developer and
/// storefront, the time it was viewed and its price tag.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 60;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kSpacing = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace korvane
