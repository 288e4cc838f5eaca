#pragma once

#include <QStyledItemDelegate>

namespace korvane {

class WidestOfRows;

/// Paints the watchlist page's rows: section headers, and the card of a watched app with its icon,
/// name, storefront, status, prices, drop badge and menu button.
class WatchCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit WatchCardDelegate(QObject* parent = nullptr);

    static constexpr int kCardHeight = 64;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kSpacing = 8;
    static constexpr int kMenuSide = 22;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The least width that shows every card's prices and badge whole beside a few letters of its name.
    int leastRowWidth(const QAbstractItemModel* model) const;

    /// Where the card's menu button sits in its row's rectangle.
    static QRect menuButtonRect(const QRect& rowRect);

private:
    void paintHeader(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QPalette& palette) const;
    void paintCard(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                   const QStyleOptionViewItem& option) const;

    /// The current and earlier prices, right-aligned in one column as wide as the widest of them.
    WidestOfRows* m_prices;
    WidestOfRows* m_leastRows;
};

} // namespace korvane
