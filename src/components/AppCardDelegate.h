#pragma once

#include "components/AppItemDelegate.h"

namespace korvane {

/// Draws an app as a card of the grid: the icon with its marks and, in a chart, the rank pill; the
/// owned mark and the name on two lines; the category; the stars; the price tag at the bottom. While
/// the pointer is over it the border darkens, a shadow shows and it grows slightly.
class AppCardDelegate : public AppItemDelegate
{
    Q_OBJECT

public:
    static constexpr double kArtworkSize = 96;
    static constexpr double kPadding = 14;
    static constexpr double kHoverScale = 1.015;

    using AppItemDelegate::AppItemDelegate;

    double artworkSize() const override { return kArtworkSize; }

    int itemHeight(int width) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The rank pill's text and whether it shows.
    static void paintRankPill(QPainter& painter, QPointF topLeft, int rank, const std::optional<RankChange>& change,
                              const QPalette& palette);

protected:
    std::vector<ItemMarkArea> layoutMarks(const QRectF& rect, const QModelIndex& index,
                                          const AppItem& item) const override;
};

} // namespace korvane
