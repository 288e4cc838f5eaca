#include "views/history/HistoryRowDelegate.h"

#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/PriceTagWithPurchases.h"
#include "components/Theme.h"
#include "views/history/HistoryModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace korvane {

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const bool header = index.data(HistoryModel::IsHeaderRole).toBool();
    // The list stretches each row to its viewport; a row as wide as the list itself, scroll bar
    // included, would run under the scroll bar and make the list scroll sideways.
    return {0, (header ? kHeaderHeight : kRowHeight) + kSpacing};
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ViewedRow& row = static_cast<const HistoryModel*>(index.model())->record(index.row());
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(option.rect).adjusted(0, 0, 0, -kSpacing);
    if (row.isHeader) {
        painter->setFont(Theme::font(Theme::TextStyle::subheadline, QFont::DemiBold));
        painter->setPen(Theme::secondary(palette));
        painter->drawText(rect.adjusted(2, 6, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, row.title);
        painter->restore();
        return;
    }
    const HistoryEntry& entry = row.entry;
    QPainterPath card;
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(card, Theme::secondaryBackground(palette));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawPath(card);
    }
    const QRectF inner = rect.adjusted(10, 10, -10, -10);
    const QImage image = index.data(HistoryModel::ArtworkRole).value<QImage>();
    const QRectF icon(inner.left(), inner.center().y() - 20, 40, 40);
    AppArtwork::paint(*painter, icon, image.isNull() ? nullptr : &image, palette);

    // The price tag in an 84-point column on the trailing edge, and the time before it.
    const QSizeF tag = PriceTagWithPurchases::size(entry.app, 13);
    PriceTagWithPurchases::paint(*painter, QPointF(inner.right() - tag.width(), inner.center().y() - tag.height() / 2),
                                 entry.app, 13, palette);
    const QFont timeFont = Theme::font(Theme::TextStyle::caption);
    const QString time = Formatters::shortTime(entry.viewedAt);
    const double timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    const QRectF timeRect(inner.right() - 84 - 12 - timeWidth, inner.top(), timeWidth, inner.height());
    painter->setFont(timeFont);
    painter->setPen(Theme::tertiary(palette));
    painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, time);

    const double left = icon.right() + 12;
    const double width = std::max(0.0, timeRect.left() - 12 - left);
    const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    painter->setFont(nameFont);
    painter->setPen(Theme::primary(palette));
    painter->drawText(QRectF(left, inner.center().y() - nameMetrics.height() - 1, width, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      ItemPainting::elided(QString::fromStdString(entry.app.trackName), nameFont, width));
    QStringList parts;
    if (entry.app.sellerName) {
        parts << QString::fromStdString(*entry.app.sellerName);
    }
    parts << HistoryList::storefrontLabel(entry.country);
    const QFont captionFont = Theme::font(Theme::TextStyle::caption);
    painter->setFont(captionFont);
    painter->setPen(Theme::secondary(palette));
    painter->drawText(QRectF(left, inner.center().y() + 1, width, QFontMetricsF(captionFont).height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      ItemPainting::elided(parts.join(QStringLiteral(" \u00B7 ")), captionFont, width));
    painter->restore();
}

} // namespace korvane
