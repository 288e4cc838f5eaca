/*
 * Paints a suggested app as a rounded tile with icon, name, price and tick, and sizes the cells so
 * that whole columns share the view's width. What it paints comes from the model's roles.
 * sizeHint() derives the cell from the view by way of layoutWidth() and cellWidth(); a cell is the
 * tile plus its gap, which paint() takes off again. Input goes to CheckToggle with the whole cell
 * as its rectangle, not the tick's alone.
 */
#include "views/onboarding/SuggestionTileDelegate.h"

#include "components/AppArtwork.h"
#include "components/CheckToggle.h"
#include "components/Contrast.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "views/onboarding/SuggestionListModel.h"
#include "views/settings/FormText.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace korvane {

void SuggestionTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const bool picked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QPalette& palette = option.palette;
    const double half = kTileGap / 2.0;
    // Half the gap comes off each side, so the tiles of two adjoining cells stand a full kTileGap
    // apart.
    const QRectF tile = QRectF(option.rect).adjusted(half, half, -half, -half);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = palette.color(QPalette::Highlight);
    fill.setAlphaF(0.12f);
    painter->setPen(Qt::NoPen);
    // The card face: a tile stands out of the sheet in light and dark alike (the alternate base of a
    // dark desktop is often its window colour).
    painter->setBrush(picked ? fill : Theme::secondaryBackground(palette));
    painter->drawRoundedRect(tile, 8, 8);
    if (KeyboardFocusMark::isShownOn(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1.5));
        painter->setBrush(Qt::NoBrush);
        // The pen is 1.5 wide and centred on its path, so an inset of 0.75 keeps the ring's outer
        // edge on the tile's edge.
        painter->drawRoundedRect(tile.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }

    const QRect inner = tile.toRect().adjusted(8, 8, -8, -8);
    const QRect icon(inner.left(), inner.center().y() - 17, 34, 34);
    const QImage artwork = index.data(SuggestionListModel::artworkRole).value<QImage>();
    AppArtwork::paint(*painter, QRectF(icon), artwork.isNull() ? nullptr : &artwork, palette);

    // The tick in the accent, deepened (or lightened) just enough to stand out of the tile's wash of it.
    const QRect mark(inner.right() - 15, inner.center().y() - 8, 16, 16);
    Symbols::paint(*painter, picked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), mark,
                   picked ? Theme::readableTint(palette.color(QPalette::Highlight), palette)
                          : Theme::tertiary(palette));

    // Leaves two pixels free before the tick: with icon.right() at 41 and mark.left() at 150, the
    // text starts at 49, is 99 wide and ends at 147.
    const QRect text(icon.right() + 8, inner.top(), mark.left() - icon.right() - 10, inner.height());
    QFont name = option.font;
    name.setPointSizeF(option.font.pointSizeF() * 0.9);
    name.setWeight(QFont::Medium);
    QFont price = option.font;
    price.setPointSizeF(option.font.pointSizeF() * 0.82);
    const QFontMetrics nameMetrics(name);
    const QFontMetrics priceMetrics(price);
    // Name, one pixel and price are centred as one block: heights of 16 and 14 put the top (16 +
    // 14 + 1) / 2 = 15 above the centre.
    const int top = text.center().y() - (nameMetrics.height() + priceMetrics.height() + 1) / 2;
    painter->setFont(name);
    painter->setPen(palette.color(QPalette::WindowText));
    painter->drawText(
        QRect(text.left(), top, text.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(ItemPainting::shownStart(index.data(Qt::DisplayRole).toString(), text.width()),
                               Qt::ElideRight, text.width()));
    painter->setFont(price);
    painter->setPen(FormText::color(palette, FormText::Tone::secondary));
    painter->drawText(QRect(text.left(), top + nameMetrics.height() + 1, text.width(), priceMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(SuggestionListModel::priceRole).toString());
    painter->restore();
}

int SuggestionTileDelegate::cellWidth(int width)
{
    // The view starts a new row for a cell that would reach its last pixel, so the cells share one
    // pixel less than the width.
    const int usable = std::max(0, width - 1);
    // If the minimum cell were 170 wide, a width of 521 would leave 520 usable and give three
    // columns of 520 / 3 = 173. A width of 0 gives one column at the minimum, so a cell is never
    // narrower than that.
    const int columns = std::max(1, usable / (kMinimumTileWidth + kTileGap));
    return std::max(usable / columns, kMinimumTileWidth + kTileGap);
}

int SuggestionTileDelegate::layoutWidth(const QAbstractScrollArea& view)
{
    const QScrollBar* bar = view.verticalScrollBar();
    // Room for the bar is held back even while it is hidden; otherwise its appearance would narrow
    // the view and could change the number of columns. A bar that overlaps the content takes no
    // room.
    const bool roomKept = view.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                          view.style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar) == 0;
    const int room = roomKept ? view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar) : 0;
    return view.maximumViewportSize().width() - room;
}

QSize SuggestionTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index)
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Without an item view the width counts as 0, which yields the smallest cell.
    const int width = view != nullptr ? layoutWidth(*view) : 0;
    return {cellWidth(width), kTileHeight + kTileGap};
}

bool SuggestionTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    return CheckToggle::handle(event, model, index, option.rect);
}

} // namespace korvane
