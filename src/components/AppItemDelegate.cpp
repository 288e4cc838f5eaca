/*
 * Turns a row's model roles into an AppItem, gives items their size and finds the help text for
 * the mark under the pointer. For a tool tip, helpEvent reads the item, markAt searches the areas
 * that the subclass lays out in layoutMarks, and markToolTip picks the words. The subclass must
 * therefore lay out marks where it paints them, or help appears in the wrong place. An AppItem
 * borrows the app from the model, so it is built anew for each call and not kept.
 */
#include "components/AppItemDelegate.h"

#include "components/AppListModel.h"
#include "components/ItemPainting.h"
#include "components/OwnedBadge.h"
#include "components/PurchaseIndicatorDot.h"
#include "components/RankChangeBadge.h"
#include "components/RatingStars.h"
#include "components/ToolTipText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>

namespace korvane {

// A role without a value leaves its optional empty, so "no rank" stays distinct from a number. The
// app may be null, which callers must check. The hover progress is not set here;
// AppItemDelegate::item does that.
AppItem AppItem::from(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    AppItem item;
    item.app = index.data(AppListModel::AppRole).value<const ITunesApp*>();
    if (const QVariant rank = index.data(AppListModel::RankRole); rank.isValid()) {
        item.rank = rank.toInt();
    }
    if (const QVariant change = index.data(AppListModel::ChangeRole); change.isValid()) {
        item.change = change.value<RankChange>();
    }
    item.isOwned = index.data(AppListModel::OwnedRole).toBool();
    if (const QVariant artwork = index.data(AppListModel::ArtworkRole); artwork.isValid()) {
        item.artwork = artwork.value<QImage>();
    }
    item.isHovering = option.state.testFlag(QStyle::State_MouseOver);
    return item;
}

// A progress of 0.337 becomes 3.37, rounds to 3 and gives 0.3, so 0 to 1 yields eleven values.
// Without a progress source or an app, hover is simply 0 or 1.
AppItem AppItemDelegate::item(const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    AppItem result = AppItem::from(index, option);
    if (m_hoverProgress && result.app) {
        // Tenths are enough for the eye and keep the cached faces few.
        result.hover = std::round(m_hoverProgress(result.app->trackId) * 10) / 10;
    } else {
        result.hover = result.isHovering ? 1 : 0;
    }
    return result;
}

// Ignores the row, so all items share one size. setItemWidth only stores the width; the view has
// to lay out its items again after changing it.
QSize AppItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {m_itemWidth, itemHeight(m_itemWidth)};
}

std::vector<ItemMarkArea> AppItemDelegate::markAreas(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppItem item = this->item(index, option);
    // layoutMarks is called from here only with an app present.
    if (!item.app) {
        return {};
    }
    return layoutMarks(QRectF(option.rect), index, item);
}

std::optional<ItemMarkArea> AppItemDelegate::markAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                    QPointF position) const
{
    const std::vector<ItemMarkArea> areas = markAreas(option, index);
    // Areas come in painting order, so walking backwards meets the topmost mark first.
    for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
        if (area->rect.contains(position)) {
            return *area;
        }
    }
    return std::nullopt;
}

// Needs an item with an app, which it dereferences unchecked. An empty result means the mark has
// no help to show: a rating drawn as stars explains itself, while the dash gets a text.
QString AppItemDelegate::markToolTip(ItemMarkArea::Mark mark, const AppItem& item) const
{
    const ITunesApp& app = *item.app;
    switch (mark) {
    case ItemMarkArea::Mark::rating:
        return RatingStars::showsStars(app.averageUserRating, app.userRatingCount) ? QString()
                                                                                   : RatingStars::dashToolTip(app);
    case ItemMarkArea::Mark::rankChange:
        return RankChangeBadge::toolTip(item.change);
    case ItemMarkArea::Mark::owned:
        return OwnedBadge::toolTip();
    case ItemMarkArea::Mark::newApp:
        return NewAppBadge::helpText(app, Date::now());
    case ItemMarkArea::Mark::editorsChoice:
        return ItemPainting::editorsChoiceToolTip(app);
    case ItemMarkArea::Mark::purchaseDot:
        return PurchaseIndicatorDot::toolTip(monetizationModel(app));
    }
    return {};
}

bool AppItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    // Other kinds of help, such as What's This, keep the standard handling.
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const AppItem item = this->item(index, option);
    const auto mark = item.app ? markAt(option, index, event->pos()) : std::nullopt;
    const QString text = mark ? markToolTip(mark->mark, item) : QString();
    if (text.isEmpty()) {
        // Moving from a mark to a bare spot must take down the tip of the mark just left.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Passing the mark's area lets Qt hide the tip once the pointer leaves it; toAlignedRect
    // rounds outward, so the whole mark stays covered.
    QToolTip::showText(event->globalPos(), toolTipText(text), view->viewport(), mark->rect.toAlignedRect());
    return true;
}

// Returns the height of two lines even when the name fills one, so what is placed below lines up
// across items. With a line spacing of 16, the lines start at 0 and 16 and the result is 32.
double paintTwoLines(QPainter& painter, const QString& whole, const QRectF& rect, const QFont& font,
                     const QColor& color)
{
    const QFontMetricsF metrics(font);
    const QString text = ItemPainting::shownStart(whole, rect.width(), 2);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    QString firstText = text;
    QString rest;
    if (first.isValid()) {
        // The break is known only after the width is set, so the text range must be read after
        // this call.
        first.setLineWidth(rect.width());
        firstText = text.mid(first.textStart(), first.textLength());
        // Everything after the first break goes on the second line, where it is elided if too
        // long. Trimming later drops the space left at the break.
        rest = text.mid(first.textStart() + first.textLength());
    }
    layout.endLayout();
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const double line = metrics.lineSpacing();
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     ItemPainting::elided(firstText.trimmed(), font, rect.width()));
    if (!rest.isEmpty()) {
        painter.drawText(QRectF(rect.left(), rect.top() + line, rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                         ItemPainting::elided(rest.trimmed(), font, rect.width()));
    }
    painter.restore();
    return 2 * line;
}

} // namespace korvane
