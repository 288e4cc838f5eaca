#include "components/AppCardDelegate.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/Contrast.h"
#include "components/FocusRing.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/OwnedBadge.h"
#include "components/PriceTagWithPurchases.h"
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

/// The rank pill's parts: the capsule, the number and the movement beside it.
struct RankPill
{
    QRectF pill;
    QRectF number;
    QRectF change;
};

RankPill rankPill(QPointF topLeft, int rank, const std::optional<RankChange>& change)
{
    const QFontMetricsF metrics(rankFont());
    const double numberWidth = metrics.horizontalAdvance(Formatters::plainInteger(rank));
    const QSizeF badge = RankChangeBadge::size(change);
    const double inner = numberWidth + (badge.width() > 0 ? 3 + badge.width() : 0);
    const double height = std::max(metrics.height(), badge.height()) + 4;
    RankPill result;
    result.pill = QRectF(topLeft, QSizeF(inner + 12, height));
    result.number = QRectF(result.pill.left() + 6, result.pill.top(), numberWidth + 1, height);
    result.change = QRectF(
        QPointF(result.number.left() + numberWidth + 3, result.pill.top() + (height - badge.height()) / 2), badge);
    return result;
}

/// Where a card's parts go, before the hover growth.
struct AppCardLayout
{
    QRectF content;
    QRectF artwork;
    std::optional<QRectF> newBadge;
    std::optional<QRectF> editorsChoice;
    std::optional<RankPill> rank;
    std::optional<QRectF> owned;
    QRectF name;
    std::optional<QRectF> genre;
    QPointF starsOrigin;
    QRectF stars;
    QPointF tag;
    QRectF dot;
};

AppCardLayout appCardLayout(const QRectF& card, const AppItem& item, bool showsNew)
{
    const ITunesApp& app = *item.app;
    AppCardLayout layout;
    layout.content = card.adjusted(AppCardDelegate::kPadding, AppCardDelegate::kPadding, -AppCardDelegate::kPadding,
                                   -AppCardDelegate::kPadding);
    const QRectF& content = layout.content;
    layout.artwork = QRectF(content.topLeft(), QSizeF(AppCardDelegate::kArtworkSize, AppCardDelegate::kArtworkSize));
    const QRectF& artwork = layout.artwork;
    if (showsNew) {
        const QSizeF size = NewAppBadge::size();
        layout.newBadge = QRectF(QPointF(artwork.right() + 8 - size.width(), artwork.top() - 6), size);
    }
    if (ItemPainting::hasEditorsChoice(app)) {
        const double side = ItemPainting::editorsChoiceSide();
        QRectF mark(0, 0, side, side);
        mark.moveCenter(QPointF(artwork.right() + 5 - side / 2, artwork.bottom() + 4 - side / 2));
        layout.editorsChoice = mark;
    }
    if (item.rank) {
        layout.rank = rankPill(artwork.topLeft() - QPointF(6, 6), *item.rank, item.change);
    }

    double y = artwork.bottom() + kStackGap;
    double nameLeft = content.left();
    if (item.isOwned) {
        layout.owned = QRectF(nameLeft, y + 2, OwnedBadge::kSide, OwnedBadge::kSide);
        nameLeft += OwnedBadge::kSide + 4;
    }
    const double nameHeight = 2 * QFontMetricsF(nameFont()).lineSpacing();
    layout.name = QRectF(nameLeft, y, content.right() - nameLeft, nameHeight);
    y += nameHeight + kLineGap;
    if (app.primaryGenreName) {
        const double height = QFontMetricsF(genreFont()).height();
        layout.genre = QRectF(content.left(), y, content.width(), height);
        y += height + kLineGap;
    }
    layout.starsOrigin = QPointF(content.left(), y);
    const QSizeF stars = RatingStars::size(app);
    layout.stars = QRectF(QPointF(content.left(), y + (starsHeight() - stars.height()) / 2), stars);

    const QSizeF tag = PriceTagWithPurchases::size(app, kPriceBadge);
    layout.tag = QPointF(content.left(), content.bottom() - tag.height());
    layout.dot = PriceTagWithPurchases::dotRect(layout.tag, app, kPriceBadge);
    return layout;
}

/// The card grows about its centre as the pointer settles on it.
QTransform hoverGrowth(const QRectF& card, double hover)
{
    QTransform growth;
    if (hover > 0) {
        const double scale = 1 + (AppCardDelegate::kHoverScale - 1) * hover;
        growth.translate(card.center().x(), card.center().y());
        growth.scale(scale, scale);
        growth.translate(-card.center().x(), -card.center().y());
    }
    return growth;
}

QRectF cardRect(const QRectF& itemRect)
{
    return itemRect.adjusted(0.5, 0.5, -0.5, -0.5);
}

} // namespace

int AppCardDelegate::itemHeight(int) const
{
    const double name = 2 * QFontMetricsF(nameFont()).lineSpacing();
    const double genre = QFontMetricsF(genreFont()).height();
    ITunesApp sample;
    const double tag = PriceTagWithPurchases::size(sample, kPriceBadge).height();
    const double content =
        kArtworkSize + kStackGap + name + kLineGap + genre + kLineGap + starsHeight() + kStackGap + tag;
    return static_cast<int>(std::ceil(content + 2 * kPadding));
}

void AppCardDelegate::paintRankPill(QPainter& painter, QPointF topLeft, int rank,
                                    const std::optional<RankChange>& change, const QPalette& palette)
{
    const RankPill parts = rankPill(topLeft, rank, change);
    const double height = parts.pill.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor fill = QColor::fromRgbF(0, 0, 0, 0.65f);
    painter.setBrush(fill);
    painter.drawRoundedRect(parts.pill, height / 2, height / 2);
    painter.setFont(rankFont());
    painter.setPen(Qt::white);
    painter.drawText(parts.number, Qt::AlignLeft | Qt::AlignVCenter, Formatters::plainInteger(rank));
    // The pill is translucent over the artwork: its movement reads on it over the lightest icon too.
    RankChangeBadge::paint(painter, QPointF(parts.change.left(), parts.pill.top()), height, change, palette,
                           Theme::composed(fill, Qt::white));
    painter.restore();
}

std::vector<ItemMarkArea> AppCardDelegate::layoutMarks(const QRectF& rect, const QModelIndex&,
                                                       const AppItem& item) const
{
    using Mark = ItemMarkArea::Mark;
    const QRectF card = cardRect(rect);
    const AppCardLayout layout = appCardLayout(card, item, newBadge().shows(*item.app));
    std::vector<ItemMarkArea> areas;
    if (layout.newBadge) {
        areas.push_back({Mark::newApp, *layout.newBadge});
    }
    if (layout.editorsChoice) {
        areas.push_back({Mark::editorsChoice, *layout.editorsChoice});
    }
    if (layout.rank && !layout.rank->change.isEmpty()) {
        areas.push_back({Mark::rankChange, layout.rank->change});
    }
    if (layout.owned) {
        areas.push_back({Mark::owned, *layout.owned});
    }
    areas.push_back({Mark::rating, layout.stars});
    if (!layout.dot.isEmpty()) {
        areas.push_back(
            {Mark::purchaseDot, layout.dot, PriceTagWithPurchases::bounds(layout.tag, *item.app, kPriceBadge)});
    }
    const QTransform growth = hoverGrowth(card, item.hover);
    for (ItemMarkArea& area : areas) {
        area.rect = growth.mapRect(area.rect);
    }
    return areas;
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
    const QRectF card = cardRect(QRectF(option.rect));
    painter->setTransform(hoverGrowth(card, item.hover), true);
    ItemPainting::paintCardFrame(*painter, card, 14, 0.4 + 0.5 * item.hover, 0.12 * item.hover, palette);
    if (KeyboardFocusMark::isShownOn(option)) {
        paintFocusRing(*painter, card, 14, palette);
    }

    const AppCardLayout layout = appCardLayout(card, item, newBadge().shows(app));
    AppArtwork::paint(*painter, layout.artwork, item.artwork ? &*item.artwork : nullptr, palette);
    if (layout.newBadge) {
        NewAppBadge::paint(*painter, layout.newBadge->topLeft(), palette);
    }
    if (layout.editorsChoice) {
        ItemPainting::paintEditorsChoiceCorner(*painter, layout.editorsChoice->center(), palette);
    }
    if (item.rank) {
        paintRankPill(*painter, layout.rank->pill.topLeft(), *item.rank, item.change, palette);
    }
    if (layout.owned) {
        OwnedBadge::paint(*painter, *layout.owned, palette);
    }
    paintTwoLines(*painter, ShownText::lineFrom(app.trackName), layout.name, nameFont(), Theme::primary(palette));
    if (layout.genre) {
        const QFont font = genreFont();
        painter->setFont(font);
        painter->setPen(Theme::secondary(palette));
        painter->drawText(
            *layout.genre, Qt::AlignLeft | Qt::AlignVCenter,
            ItemPainting::elided(ShownText::lineFrom(*app.primaryGenreName), font, layout.genre->width()));
    }
    RatingStars::paint(*painter, layout.starsOrigin, starsHeight(), app, palette);
    PriceTagWithPurchases::paint(*painter, layout.tag, app, kPriceBadge, palette);
    painter->restore();
    emit itemPainted(index.row());
}

} // namespace korvane
