#include "views/history/HistoryRowDelegate.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/FocusRing.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/PriceTagWithPurchases.h"
#include "components/Theme.h"
#include "components/WidestOfRows.h"
#include "views/history/HistoryModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace korvane {

namespace {

// The price tags' column is at least this wide; the tags carry a purchase dot of this size.
constexpr double kViewedTagColumn = 84;
constexpr double kViewedTagBadge = 13;

const ViewedRow& viewedRowOf(const QModelIndex& index)
{
    return static_cast<const HistoryModel*>(index.model())->record(index.row());
}

QFont viewedTimeFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

double viewedTimeWidth(const HistoryEntry& entry)
{
    return QFontMetricsF(viewedTimeFont()).horizontalAdvance(Formatters::shortTime(entry.viewedAt));
}

} // namespace

HistoryRowDelegate::HistoryRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_tags(new WidestOfRows(
          kViewedTagColumn,
          [](const QModelIndex& index) {
              const ViewedRow& row = viewedRowOf(index);
              return row.isHeader ? 0.0 : PriceTagWithPurchases::size(row.entry.app, kViewedTagBadge).width();
          },
          this))
    , m_leastRows(new WidestOfRows(
          0,
          [this](const QModelIndex& index) {
              const ViewedRow& row = viewedRowOf(index);
              // Inset, icon, name, the time and the tags' column.
              return row.isHeader ? 0.0
                                  : 10 + 40 + 12 + ItemPainting::kLeastNameRoom + 12 + viewedTimeWidth(row.entry) + 12 +
                                        m_tags->width(index.model()) + 10;
          },
          this))
{}

int HistoryRowDelegate::leastRowWidth(const QAbstractItemModel* model) const
{
    return static_cast<int>(m_leastRows->width(model));
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const bool header = index.data(HistoryModel::IsHeaderRole).toBool();
    // The list stretches each row to its viewport; a row as wide as the list itself, scroll bar
    // included, would run under the scroll bar and make the list scroll sideways.
    return {0, (header ? kHeaderHeight : kRowHeight) + kSpacing};
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ViewedRow& row = viewedRowOf(index);
    // The day headings are no items: they read as the list's text all the same.
    const QPalette palette = ItemPainting::rowPalette(option);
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
    // Inside the card: what the ring covers is repainted with the row when the keyboard moves on.
    if (KeyboardFocusMark::isShownOn(option)) {
        paintFocusRing(*painter, rect, 10, palette);
    }
    const QRectF inner = rect.adjusted(10, 10, -10, -10);
    const QImage image = index.data(HistoryModel::ArtworkRole).value<QImage>();
    const QRectF icon(inner.left(), inner.center().y() - 20, 40, 40);
    AppArtwork::paint(*painter, icon, image.isNull() ? nullptr : &image, palette);

    // The price tag at the trailing edge of its column, and the time before the column.
    const QSizeF tag = PriceTagWithPurchases::size(entry.app, kViewedTagBadge);
    PriceTagWithPurchases::paint(*painter, QPointF(inner.right() - tag.width(), inner.center().y() - tag.height() / 2),
                                 entry.app, kViewedTagBadge, palette);
    const double timeWidth = viewedTimeWidth(entry);
    const QRectF timeRect(inner.right() - m_tags->width(index.model()) - 12 - timeWidth, inner.top(), timeWidth,
                          inner.height());
    painter->setFont(viewedTimeFont());
    painter->setPen(Theme::tertiary(palette));
    painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, Formatters::shortTime(entry.viewedAt));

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
        parts << ShownText::lineFrom(*entry.app.sellerName);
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
