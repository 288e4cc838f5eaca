#pragma once

#include "components/ItemMarkArea.h"
#include "components/NewAppBadge.h"
#include "models/ITunesApp.h"
#include "models/RankChange.h"

#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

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
/// capsule, the width the view gives each item, a call when an item is drawn (it came into view), and
/// the small marks an item paints, each with its own help text under the pointer.
class AppItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setNewBadgeSettings(NewAppBadge::Settings settings) { m_newBadge = settings; }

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

    /// Where the item drawn in `option.rect` paints its marks.
    std::vector<ItemMarkArea> markAreas(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    /// The mark under a point of the view, if any; the last drawn wins where marks overlap.
    std::optional<ItemMarkArea> markAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                       QPointF position) const;
    /// The help text of a mark of the app: the same words its badge shows elsewhere.
    QString markToolTip(ItemMarkArea::Mark mark, const AppItem& item) const;

    /// Shows the help text of the mark under the pointer, and none between marks.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void itemPainted(int row) const;

protected:
    const NewAppBadge::Settings& newBadge() const { return m_newBadge; }

    /// The item of a row, with its hover progress.
    AppItem item(const QModelIndex& index, const QStyleOptionViewItem& option) const;

    /// Where the item of the row `index` paints its marks inside `rect`, in painting order.
    virtual std::vector<ItemMarkArea> layoutMarks(const QRectF& rect, const QModelIndex& index,
                                                  const AppItem& item) const = 0;

private:
    NewAppBadge::Settings m_newBadge;
    std::function<double(std::int64_t)> m_hoverProgress;
    int m_itemWidth = 300;
};

/// Draws a name in up to two lines, the second elided; returns the height two lines take.
double paintTwoLines(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font,
                     const QColor& color);

} // namespace korvane
