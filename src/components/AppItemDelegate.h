#pragma once

#include "components/ItemPainting.h"
#include "models/ITunesApp.h"
#include "models/RankChange.h"

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace korvane {

/// What an item of the result list draws, read from the model's roles.
struct AppItem
{
    const ITunesApp* app = nullptr;
    std::optional<int> rank;
    std::optional<RankChange> change;
    bool isOwned = false;
    std::optional<QImage> artwork;
    bool isHovering = false;

    static AppItem from(const QModelIndex& index, const QStyleOptionViewItem& option);
};

/// The common part of the three item delegates of the result list: the settings of the "NEW"
/// capsule, the width the view gives each item, and a call when an item is drawn (it came into view).
class AppItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setNewBadgeSettings(ItemPainting::NewBadgeSettings settings) { m_newBadge = settings; }

    /// The width of one item: the column width the view worked out.
    void setItemWidth(int width) { m_itemWidth = width; }

    int itemWidth() const { return m_itemWidth; }

    /// The icon side in points.
    virtual double artworkSize() const = 0;

    /// The item height for a width.
    virtual int itemHeight(int width) const = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void itemPainted(int row) const;

protected:
    const ItemPainting::NewBadgeSettings& newBadge() const { return m_newBadge; }

private:
    ItemPainting::NewBadgeSettings m_newBadge;
    int m_itemWidth = 300;
};

/// Draws a name in up to two lines, the second elided; returns the height two lines take.
double paintTwoLines(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font,
                     const QColor& color);

} // namespace korvane
