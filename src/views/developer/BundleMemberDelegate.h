#pragma once

#include <QStyledItemDelegate>

namespace korvane {

struct BundleMemberRow;

/// Draws one app of a bundle as a compact row: its icon, the My Apps check (its room kept in every
/// row), its name as the bundle names it ("this app" beside the page's own app), its price, and a
/// chevron while a row that opens its app is under the pointer, over a faint highlight.
class BundleMemberDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr double kSpacing = 7;
    static constexpr double kInsetX = 6;
    static constexpr double kInsetY = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight();

    /// Where the My Apps check sits in a row's rectangle (an empty rectangle when the row has none).
    static QRectF ownedMarkRect(const QRectF& rowRect, const BundleMemberRow& row);

    /// The price text: the record's, or "—" without one.
    static QString priceText(const BundleMemberRow& row);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace korvane
