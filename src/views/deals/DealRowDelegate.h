#pragma once

#include <QStyledItemDelegate>

namespace korvane {

class WidestOfRows;
struct Deal;

/// Paints the deals list's rows: a section header with its count, or one deal with its icon, name,
/// seller and genre, when it changed, the rating, the old and new prices and the discount badge.
class DealRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DealRowDelegate(QObject* parent = nullptr);

    static constexpr int kRowHeight = 64;
    static constexpr int kHeaderHeight = 26;
    static constexpr int kSpacing = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The least width that shows every row's prices, badge and rating whole beside a few letters of its name.
    int leastRowWidth(const QAbstractItemModel* model) const;

    /// "FREE" at a price of 0, else the app's own price text.
    static QString currentPriceText(const Deal& deal);
    /// "−40%": the minus sign U+2212 and the whole percent of the drop.
    static QString discountText(const Deal& deal);
    /// The seller and the genre, those present, joined by " · ".
    static QString bylineText(const Deal& deal);

private:
    void paintHeader(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QPalette& palette) const;
    void paintDeal(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                   const QStyleOptionViewItem& option) const;

    /// The current prices, right-aligned in one column as wide as the widest of them.
    WidestOfRows* m_currentPrices;
    WidestOfRows* m_leastRows;
};

} // namespace korvane
