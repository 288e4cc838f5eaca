#include "components/AppCardDelegate.h"

#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/OwnedBadge.h"
#include "components/RankChangeBadge.h"
#include "components/RatingStars.h"
#include "components/Theme.h"

#include <QPainter>

namespace korvane {

namespace {

constexpr double kStackGap = 10;
constexpr double kLineGap = 3;
constexpr double kPriceBadge = 15;

QFont nameFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::Medium);
}

QFont genreFont()
{
    return Theme::font(Theme::TextStyle::caption2);
}

QFont rankFont()
{
    return Theme::font(Theme::TextStyle::caption2, QFont::Bold);
}

double starsHeight()
{
    return std::max(11.0, QFontMetricsF(genreFont()).height());
}

} // namespace

int AppCardDelegate::itemHeight(int) const
{
    const double name = 2 * QFontMetricsF(nameFont()).lineSpacing();
    const double genre = QFontMetricsF(genreFont()).height();
    ITunesApp sample;
    const double tag = ItemPainting::priceTagSize(sample, kPriceBadge).height();
    const double content =
        kArtworkSize + kStackGap + name + kLineGap + genre + kLineGap + starsHeight() + kStackGap + tag;
    return static_cast<int>(std::ceil(content + 2 * kPadding));
}

void AppCardDelegate::paintRankPill(QPainter& painter, QPointF topLeft, int rank,
                                    const std::optional<RankChange>& change, const QPalette& palette)
{
    const QFont font = rankFont();
    const QFontMetricsF metrics(font);
    const QString number = Formatters::plainInteger(rank);
    const QSizeF badge = RankChangeBadge::size(change);
    const double inner = metrics.horizontalAdvance(number) + (badge.width() > 0 ? 3 + badge.width() : 0);
    const double height = std::max(metrics.height(), badge.height()) + 4;
    const QRectF pill(topLeft, QSizeF(inner + 12, height));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.65f));
    painter.drawRoundedRect(pill, height / 2, height / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF numberRect(pill.left() + 6, pill.top(), metrics.horizontalAdvance(number) + 1, height);
    painter.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter, number);
    RankChangeBadge::paint(painter, QPointF(numberRect.left() + metrics.horizontalAdvance(number) + 3, pill.top()),
                           height, change, palette, 0.25);
    painter.restore();
}

void AppCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppItem item = this->item(index, option);
    if (!item.app) {
        return;
    }
    const ITunesApp& app = *item.app;
    const QPalette& palette = option.palette;
    painter->save();
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (item.hover > 0) {
        const double scale = 1 + (kHoverScale - 1) * item.hover;
        painter->translate(card.center());
        painter->scale(scale, scale);
        painter->translate(-card.center());
    }
    ItemPainting::paintCardFrame(*painter, card, 14, 0.4 + 0.5 * item.hover, 0.12 * item.hover, palette);

    const QRectF content = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRectF artwork(content.topLeft(), QSizeF(kArtworkSize, kArtworkSize));
    AppArtwork::paint(*painter, artwork, item.artwork ? &*item.artwork : nullptr, palette);
    if (newBadge().shows(app)) {
        const QSizeF size = ItemPainting::newBadgeSize();
        ItemPainting::paintNewBadge(*painter, QPointF(artwork.right() + 8 - size.width(), artwork.top() - 6), palette);
    }
    if (ItemPainting::hasEditorsChoice(app)) {
        const double half = ItemPainting::editorsChoiceSide() / 2;
        ItemPainting::paintEditorsChoiceCorner(
            *painter, QPointF(artwork.right() + 5 - half, artwork.bottom() + 4 - half), palette);
    }
    if (item.rank) {
        paintRankPill(*painter, artwork.topLeft() - QPointF(6, 6), *item.rank, item.change, palette);
    }

    double y = artwork.bottom() + kStackGap;
    double nameLeft = content.left();
    if (item.isOwned) {
        OwnedBadge::paint(*painter, QRectF(nameLeft, y + 2, OwnedBadge::kSide, OwnedBadge::kSide), palette);
        nameLeft += OwnedBadge::kSide + 4;
    }
    y += paintTwoLines(*painter, QString::fromStdString(app.trackName),
                       QRectF(nameLeft, y, content.right() - nameLeft, 0), nameFont(), Theme::primary(palette));
    y += kLineGap;
    if (app.primaryGenreName) {
        const QFont font = genreFont();
        const double height = QFontMetricsF(font).height();
        painter->setFont(font);
        painter->setPen(Theme::secondary(palette));
        painter->drawText(QRectF(content.left(), y, content.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                          ItemPainting::elided(QString::fromStdString(*app.primaryGenreName), font, content.width()));
        y += height + kLineGap;
    }
    RatingStars::paint(*painter, QPointF(content.left(), y), starsHeight(), app.averageUserRating, app.userRatingCount,
                       palette);

    const QSizeF tag = ItemPainting::priceTagSize(app, kPriceBadge);
    ItemPainting::paintPriceTag(*painter, QPointF(content.left(), content.bottom() - tag.height()), app, kPriceBadge,
                                palette);
    painter->restore();
    emit itemPainted(index.row());
}

} // namespace korvane
