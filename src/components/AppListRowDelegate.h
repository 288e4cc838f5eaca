#pragma once

#include "components/AppItemDelegate.h"

namespace korvane {

class WidestOfRows;

/// Draws an app as one compact row of the list: the rank column in a chart, the icon, the name with
/// its marks over the developer and category, then the stars and the price tag at the trailing edge,
/// in a column as wide as the list's widest tag. The row is tinted while the pointer is over it.
class AppListRowDelegate : public AppItemDelegate
{
    Q_OBJECT

public:
    static constexpr double kArtworkSize = 44;
    static constexpr double kRankWidth = 30;
    static constexpr double kSpacing = 12;
    /// The price tags' column is at least this wide.
    static constexpr double kPriceWidth = 84;

    explicit AppListRowDelegate(QObject* parent = nullptr);

    double artworkSize() const override { return kArtworkSize; }

    int itemHeight(int width) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The least width that shows every row's rating and price tag whole beside a few letters of its name.
    int leastRowWidth(const QAbstractItemModel* model) const;

    /// The developer (seller, else artist) and the category that are present, joined by " · ".
    static QString subtitle(const ITunesApp& app);

protected:
    std::vector<ItemMarkArea> layoutMarks(const QRectF& rect, const QModelIndex& index,
                                          const AppItem& item) const override;

private:
    WidestOfRows* m_tags;
    WidestOfRows* m_leastRows;
};

} // namespace korvane
