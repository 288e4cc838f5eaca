#pragma once

#include "components/AppItemDelegate.h"

namespace korvane {

/// Draws an app as a small tile of the more-by-the-developer strip: the icon with its editors'-choice
/// corner, the name in two lines (room for two is always kept so that tiles line up), the average
/// rating when the app has ratings, and the price, green when the app is free. The tile grows a
/// little and its outline darkens while the pointer is over it; its tooltip is the full name.
class DeveloperAppTileDelegate : public AppItemDelegate
{
    Q_OBJECT

public:
    static constexpr double kArtworkSize = 72;
    static constexpr double kContentWidth = 96;
    static constexpr double kInset = 10;
    static constexpr double kSpacing = 6;
    static constexpr double kRatingRowHeight = 12;
    static constexpr double kHoverScale = 1.03;

    using AppItemDelegate::AppItemDelegate;

    double artworkSize() const override { return kArtworkSize; }

    int itemHeight(int width) const override;

    /// The tile's width: the content and its inset.
    static int tileWidth();

    /// The average rating the tile shows, "4.0"; nothing unless the app has a rating count above 0 and an average.
    static std::optional<QString> ratingText(const ITunesApp& app);

    /// Free apps (no price, or exactly 0) have their price in green.
    static bool showsPriceInGreen(const ITunesApp& app);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    /// None: the tile's one help text is the app's full name.
    std::vector<ItemMarkArea> layoutMarks(const QRectF&, const QModelIndex&, const AppItem&) const override
    {
        return {};
    }
};

} // namespace korvane
