#include "views/deals/DealRowDelegate.h"

#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/RatingStars.h"
#include "components/Theme.h"
#include "models/Deal.h"
#include "views/deals/DealsModel.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace korvane {

namespace {

constexpr double kPriceWidth = 64;
constexpr double kDealArtworkSide = DealsModel::kArtworkSide;

const DealRow& dealRowOf(const QModelIndex& index)
{
    return static_cast<const DealsModel*>(index.model())->record(index.row());
}

// Draws a capsule of text with its trailing edge at `trailing`; returns its leading edge.
double paintBadge(QPainter& painter, const QString& text, double trailing, double centerY, const QPalette& palette)
{
    const QFont font = Theme::font(Theme::TextStyle::caption2, QFont::Bold);
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    const QRectF capsule(trailing - size.width() - 12, centerY - size.height() / 2 - 3, size.width() + 12,
                         size.height() + 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Theme::green(palette), 0.18));
    painter.drawRoundedRect(capsule, 6, 6);
    painter.setFont(font);
    painter.setPen(Theme::green(palette));
    painter.drawText(capsule, Qt::AlignCenter, text);
    return capsule.left();
}

// Draws text right-aligned against `trailing`, centred on `centerY`; returns its leading edge.
double paintTrailingText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                         double trailing, double centerY, double width = -1)
{
    const QFontMetricsF metrics(font);
    const double used = width >= 0 ? width : metrics.horizontalAdvance(text);
    const QRectF box(trailing - used, centerY - metrics.height() / 2, used, metrics.height());
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    return box.left();
}

} // namespace

QString DealRowDelegate::currentPriceText(const Deal& deal)
{
    if (deal.currentPrice == 0) {
        return QCoreApplication::translate("DealsPage", "FREE");
    }
    return QString::fromStdString(deal.app.priceText());
}

QString DealRowDelegate::discountText(const Deal& deal)
{
    return QStringLiteral("\u2212") + QString::number(deal.discountPercent()) + QLatin1Char('%');
}

QString DealRowDelegate::bylineText(const Deal& deal)
{
    QStringList parts;
    if (deal.app.sellerName) {
        parts << QString::fromStdString(*deal.app.sellerName);
    }
    if (deal.app.primaryGenreName) {
        parts << QString::fromStdString(*deal.app.primaryGenreName);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QSize DealRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const bool header = index.data(DealsModel::IsHeaderRole).toBool();
    // The list gives each row its viewport's width; asking for the list's own width, scroll bar
    // included, would run the rows under the scroll bar and make the list scroll sideways.
    return {0, (header ? kHeaderHeight + 4 : kRowHeight) + kSpacing};
}

void DealRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(option.rect).adjusted(0, 0, 0, -kSpacing);
    if (index.data(DealsModel::IsHeaderRole).toBool()) {
        paintHeader(*painter, rect, index, option.palette);
    } else {
        paintDeal(*painter, rect, index, option);
    }
    painter->restore();
}

void DealRowDelegate::paintHeader(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                  const QPalette& palette) const
{
    const DealRow& row = dealRowOf(index);
    const QColor color = row.section == DealRow::Section::goneFree ? Theme::green(palette) : Theme::blue(palette);
    // The header's extra inset at its top.
    ItemPainting::paintSectionHeader(painter, rect.adjusted(2, 4, 0, 0), row.title, row.count, color, palette);
}

void DealRowDelegate::paintDeal(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                const QStyleOptionViewItem& option) const
{
    const QPalette& palette = option.palette;
    const Deal& deal = dealRowOf(index).deal;
    const ITunesApp& app = deal.app;

    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (option.state & QStyle::State_MouseOver) {
        painter.fillPath(shape, Theme::secondaryBackground(palette));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter.drawPath(shape);
    }

    const QRectF inner = rect.adjusted(10, 10, -10, -10);
    const double centerY = inner.center().y();
    const QImage image = index.data(DealsModel::ArtworkRole).value<QImage>();
    const QRectF icon(inner.left(), centerY - kDealArtworkSide / 2, kDealArtworkSide, kDealArtworkSide);
    AppArtwork::paint(painter, icon, image.isNull() ? nullptr : &image, palette);

    // From the trailing edge: badge, current price, previous price, rating, 12 points apart.
    double trailing = paintBadge(painter, discountText(deal), inner.right(), centerY, palette) - 12;
    trailing =
        paintTrailingText(painter, currentPriceText(deal), Theme::font(Theme::TextStyle::callout, QFont::DemiBold),
                          Theme::green(palette), trailing, centerY, kPriceWidth) -
        12;
    QFont previousFont = Theme::font(Theme::TextStyle::caption);
    previousFont.setStrikeOut(true);
    trailing = paintTrailingText(painter, QString::fromStdString(deal.previousPriceText()), previousFont,
                                 Theme::tertiary(palette), trailing, centerY) -
               12;
    const QSizeF stars = RatingStars::size(app.averageUserRating, app.userRatingCount);
    trailing -= stars.width();
    RatingStars::paint(painter, QPointF(trailing, centerY - stars.height() / 2), stars.height(), app.averageUserRating,
                       app.userRatingCount, palette);
    trailing -= 12;

    // Name over the byline and the date, between the icon and the rating.
    const double left = icon.right() + 12;
    const double width = std::max(0.0, trailing - left);
    const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(Theme::primary(palette));
    painter.drawText(QRectF(left, centerY - nameMetrics.height() - 1, width, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     ItemPainting::elided(QString::fromStdString(app.trackName), nameFont, width));

    const QString when = QStringLiteral("\u00B7 ") + Formatters::namedRelativeTime(deal.changedAt);
    const QFont whenFont = Theme::font(Theme::TextStyle::caption2);
    const double whenWidth = std::min(width, QFontMetricsF(whenFont).horizontalAdvance(when));
    const QFont bylineFont = Theme::font(Theme::TextStyle::caption);
    const QFontMetricsF bylineMetrics(bylineFont);
    const QRectF line(left, centerY + 1, width, bylineMetrics.height());
    const QString byline = bylineText(deal);
    double x = left;
    if (!byline.isEmpty()) {
        const QString shown = ItemPainting::elided(byline, bylineFont, std::max(0.0, width - whenWidth - 4));
        painter.setFont(bylineFont);
        painter.setPen(Theme::secondary(palette));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += bylineMetrics.horizontalAdvance(shown) + 4;
    }
    painter.setFont(whenFont);
    painter.setPen(Theme::tertiary(palette));
    painter.drawText(QRectF(x, line.top(), std::max(0.0, left + width - x), line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, when);
}

} // namespace korvane
