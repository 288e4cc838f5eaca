#include "views/developer/DeveloperAppTileDelegate.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "components/ToolTipText.h"
#include "models/StorePrice.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace korvane {

namespace {

QFont tileNameFont()
{
    return Theme::font(Theme::TextStyle::caption, QFont::Medium);
}

QFont ratingFont()
{
    return Theme::font(Theme::TextStyle::caption2);
}

QFont tilePriceFont()
{
    return Theme::font(Theme::TextStyle::caption2, QFont::Medium);
}

} // namespace

int DeveloperAppTileDelegate::tileWidth()
{
    return static_cast<int>(kContentWidth + 2 * kInset);
}

int DeveloperAppTileDelegate::itemHeight(int) const
{
    const double name = 2 * QFontMetricsF(tileNameFont()).lineSpacing();
    const double price = QFontMetricsF(tilePriceFont()).height();
    const double content = kArtworkSize + kSpacing + name + kSpacing + kRatingRowHeight + kSpacing + price;
    return static_cast<int>(std::ceil(content + 2 * kInset));
}

std::optional<QString> DeveloperAppTileDelegate::ratingText(const ITunesApp& app)
{
    if (!app.averageUserRating || app.userRatingCount.value_or(0) <= 0) {
        return std::nullopt;
    }
    return Formatters::oneFractionDigit(*app.averageUserRating);
}

bool DeveloperAppTileDelegate::showsPriceInGreen(const ITunesApp& app)
{
    return StorePrice::isFree(app.price, app.formattedPrice);
}

void DeveloperAppTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const AppItem item = this->item(index, option);
    if (!item.app) {
        return;
    }
    const ITunesApp& app = *item.app;
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (item.hover > 0) {
        const double scale = 1 + (kHoverScale - 1) * item.hover;
        painter->translate(tile.center());
        painter->scale(scale, scale);
        painter->translate(-tile.center());
    }
    ItemPainting::paintCardFrame(*painter, tile, 12, 0.4 + 0.5 * item.hover, 0, palette);

    const QRectF content = tile.adjusted(kInset, kInset, -kInset, -kInset);
    const QRectF artwork(content.topLeft(), QSizeF(kArtworkSize, kArtworkSize));
    AppArtwork::paint(*painter, artwork, item.artwork ? &*item.artwork : nullptr, palette);
    if (ItemPainting::hasEditorsChoice(app)) {
        // The badge overhangs the icon's corner by 5 right and 4 down.
        const double half = ItemPainting::editorsChoiceSide() / 2;
        ItemPainting::paintEditorsChoiceCorner(
            *painter, QPointF(artwork.right() + 5 - half, artwork.bottom() + 4 - half), palette);
    }

    double y = artwork.bottom() + kSpacing;
    y += paintTwoLines(*painter, ShownText::lineFrom(app.trackName), QRectF(content.left(), y, content.width(), 0),
                       tileNameFont(), Theme::primary(palette));
    y += kSpacing;
    if (const auto rating = ratingText(app)) {
        const QRectF star(content.left(), y + (kRatingRowHeight - 7) / 2, 7, 7);
        Symbols::paint(*painter, QStringLiteral("star.fill"), star, Theme::starOrange(palette));
        painter->setFont(ratingFont());
        painter->setPen(Theme::secondary(palette));
        painter->drawText(QRectF(star.right() + 2, y, content.right() - star.right() - 2, kRatingRowHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, *rating);
    }
    y += kRatingRowHeight + kSpacing;

    const QFont price = tilePriceFont();
    painter->setFont(price);
    painter->setPen(showsPriceInGreen(app) ? Theme::green(palette) : Theme::secondary(palette));
    painter->drawText(QRectF(content.left(), y, content.width() + kInset, QFontMetricsF(price).height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(app.priceText()));
    if (KeyboardFocusMark::isShownOn(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(tile.adjusted(1, 1, -1, -1), 11, 11);
    }
    painter->restore();
    emit itemPainted(index.row());
}

bool DeveloperAppTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        QToolTip::showText(event->globalPos(), toolTipText(index.data(Qt::DisplayRole).toString()), view);
        return true;
    }
    return AppItemDelegate::helpEvent(event, view, option, index);
}

} // namespace korvane
