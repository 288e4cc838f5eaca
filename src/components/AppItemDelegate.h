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
    /// The pointer is over the item.
    bool isHovering = false;
    /// How far the item is into its hover look, 0 to 1, in steps of a tenth.
    double hover = 0;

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

    /// Where the hover look of an item (by track id) is; without it an item is at rest or hovered.
    void setHoverProgress(std::function<double(std::int64_t)> progress) { m_hoverProgress = std::move(progress); }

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

    /// The item of a row, with its hover progress.
    AppItem item(const QModelIndex& index, const QStyleOptionViewItem& option) const;

private:
    ItemPainting::NewBadgeSettings m_newBadge;
    std::function<double(std::int64_t)> m_hoverProgress;
    int m_itemWidth = 300;
};

/// Draws a name in up to two lines, the second elided; returns the height two lines take.
double paintTwoLines(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font,
                     const QColor& color);

} // namespace korvane
