#pragma once

#include "components/AppItemDelegate.h"

namespace korvane {

/// Draws an app as one compact row of the list: the rank column in a chart, the icon, the name with
/// its marks over the developer and category, then the stars and the price tag at the trailing edge.
/// The row is tinted while the pointer is over it.
class AppListRowDelegate : public AppItemDelegate
{
    Q_OBJECT

public:
    static constexpr double kArtworkSize = 44;
    static constexpr double kRankWidth = 30;
    static constexpr double kSpacing = 12;
    static constexpr double kPriceWidth = 84;

    using AppItemDelegate::AppItemDelegate;

    double artworkSize() const override { return kArtworkSize; }

    int itemHeight(int width) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The developer (seller, else artist) and the category that are present, joined by " · ".
    static QString subtitle(const ITunesApp& app);

protected:
    std::vector<ItemMarkArea> layoutMarks(const QRectF& rect, const AppItem& item) const override;
};

} // namespace korvane
