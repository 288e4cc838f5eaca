#pragma once

#include <QStyledItemDelegate>

namespace korvane {

/// Paints the My Apps rows: the update banner, the section headings with their counts, and the card
/// of an owned app with its icon, name, UPDATE badge, seller and installation, size, version and
/// source, and its menu button.
class MyAppsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kCardHeight = 64;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kBannerHeight = 40;
    static constexpr int kSpacing = 8;
    static constexpr int kMenuSide = 22;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Where the card's actions menu button sits in its row's rectangle.
    static QRect menuButtonRect(const QRect& rowRect);

private:
    void paintBanner(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                     const QStyleOptionViewItem& option) const;
    void paintCard(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                   const QStyleOptionViewItem& option) const;
};

} // namespace korvane
