#include "components/AppListRowDelegate.h"

#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/OwnedBadge.h"
#include "components/RankChangeBadge.h"
#include "components/RatingStars.h"
#include "components/Theme.h"

#include <QPainter>
#include <QStringBuilder>

namespace korvane {

namespace {

constexpr double kPadX = 10;
constexpr double kPadY = 6;
constexpr double kListPriceBadge = 13;

QFont listNameFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::Medium);
}

QFont subtitleFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QFont listRankFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::DemiBold);
}

} // namespace

QString AppListRowDelegate::subtitle(const ITunesApp& app)
{
    QStringList parts;
    if (const auto& developer = app.sellerName ? app.sellerName : app.artistName) {
        parts.append(QString::fromStdString(*developer));
    }
    if (app.primaryGenreName) {
        parts.append(QString::fromStdString(*app.primaryGenreName));
    }
    return parts.join(QStringLiteral(" · "));
}

int AppListRowDelegate::itemHeight(int) const
{
    const double text = QFontMetricsF(listNameFont()).height() + 2 + QFontMetricsF(subtitleFont()).height();
    return static_cast<int>(std::ceil(std::max(kArtworkSize, text) + 2 * kPadY));
}

void AppListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppItem item = AppItem::from(index, option);
    if (!item.app) {
        return;
    }
    const ITunesApp& app = *item.app;
    const QPalette& palette = option.palette;
    const QRectF row = QRectF(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (item.isHovering) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withOpacity(Theme::quaternary(palette), 0.6));
        painter->drawRoundedRect(row, 8, 8);
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const QRectF content = row.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    double x = content.left();
    if (item.rank) {
        const QFont font = listRankFont();
        const QFontMetricsF metrics(font);
        const QSizeF badge = RankChangeBadge::size(item.change);
        const double stack = metrics.height() + (badge.height() > 0 ? 1 + badge.height() : 0);
        const double top = content.center().y() - stack / 2;
        painter->setFont(font);
        painter->setPen(Theme::secondary(palette));
        painter->drawText(QRectF(x, top, kRankWidth, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                          Formatters::plainInteger(*item.rank));
        if (badge.width() > 0) {
            // Centred under the number, as the stack centres its parts.
            const double numberWidth = metrics.horizontalAdvance(Formatters::plainInteger(*item.rank));
            const double numberCentre = x + kRankWidth - numberWidth / 2;
            RankChangeBadge::paint(*painter, QPointF(numberCentre - badge.width() / 2, top + metrics.height() + 1),
                                   badge.height(), item.change, palette);
        }
        x += kRankWidth + kSpacing;
    }
    const QRectF artwork(x, content.center().y() - kArtworkSize / 2, kArtworkSize, kArtworkSize);
    AppArtwork::paint(*painter, artwork, item.artwork ? &*item.artwork : nullptr, palette);
    x = artwork.right() + kSpacing;

    // Trailing parts first: the text block takes what is left.
    const QSizeF tag = ItemPainting::priceTagSize(app, kListPriceBadge);
    const double priceLeft = content.right() - kPriceWidth;
    ItemPainting::paintPriceTag(*painter,
                                QPointF(content.right() - tag.width(), content.center().y() - tag.height() / 2), app,
                                kListPriceBadge, palette);
    const QSizeF stars = RatingStars::size(app.averageUserRating, app.userRatingCount);
    const double starsLeft = priceLeft - kSpacing - stars.width();
    RatingStars::paint(*painter, QPointF(starsLeft, content.top()), content.height(), app.averageUserRating,
                       app.userRatingCount, palette);

    const double textRight = starsLeft - kSpacing;
    const QFont name = listNameFont();
    const QFontMetricsF nameMetrics(name);
    const QFont caption = subtitleFont();
    const QFontMetricsF captionMetrics(caption);
    const double blockHeight = nameMetrics.height() + 2 + captionMetrics.height();
    const double top = content.center().y() - blockHeight / 2;

    const bool editors = ItemPainting::hasEditorsChoice(app);
    const bool isNew = newBadge().shows(app);
    double marks = 0;
    marks += editors ? 6 + ItemPainting::editorsChoiceSide() : 0;
    marks += isNew ? 6 + ItemPainting::newBadgeSize().width() : 0;
    marks += item.isOwned ? 6 + OwnedBadge::kSide : 0;
    const QString title = nameMetrics.elidedText(QString::fromStdString(app.trackName), Qt::ElideRight,
                                                 std::max(0.0, textRight - x - marks));
    painter->setFont(name);
    painter->setPen(Theme::primary(palette));
    const double titleWidth = nameMetrics.horizontalAdvance(title);
    painter->drawText(QRectF(x, top, titleWidth + 1, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    double markX = x + titleWidth;
    const double lineCentre = top + nameMetrics.height() / 2;
    if (editors) {
        const double side = ItemPainting::editorsChoiceSide();
        ItemPainting::paintEditorsChoiceCorner(*painter, QPointF(markX + 6 + side / 2, lineCentre), palette);
        markX += 6 + side;
    }
    if (isNew) {
        const QSizeF size = ItemPainting::newBadgeSize();
        ItemPainting::paintNewBadge(*painter, QPointF(markX + 6, lineCentre - size.height() / 2), palette);
        markX += 6 + size.width();
    }
    if (item.isOwned) {
        OwnedBadge::paint(*painter,
                          QRectF(markX + 6, lineCentre - OwnedBadge::kSide / 2, OwnedBadge::kSide, OwnedBadge::kSide),
                          palette);
    }
    painter->setFont(caption);
    painter->setPen(Theme::secondary(palette));
    painter->drawText(QRectF(x, top + nameMetrics.height() + 2, std::max(0.0, textRight - x), captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(subtitle(app), Qt::ElideRight, std::max(0.0, textRight - x)));
    painter->restore();
    emit itemPainted(index.row());
}

} // namespace korvane
