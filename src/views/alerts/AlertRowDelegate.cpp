/*
 * Draws the rows of the alerts page and tells the list how much room they need. paint lays a
 * record out from both edges inwards: the icon on the left, the time and unread dot on the right,
 * then the title over the detail in what remains. leastRowWidth adds up the same insets and fonts
 * to find the width at which details and times fit, so a change to the layout in paint has to be
 * made in that sum too. Times are worded relative to a replaceable clock.
 */
#include "views/alerts/AlertRowDelegate.h"

#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "components/WidestOfRows.h"
#include "views/alerts/AlertListModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

// Shared by the width measurement and paint, as is alertDetailFont, so the measured room fits the
// drawn text.
QFont alertTimeFont()
{
    return Theme::font(Theme::TextStyle::caption2);
}

QFont alertDetailFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

// The kind's symbol and its gap before the title.
constexpr double kKindSymbolRoom = 18;

} // namespace

AlertRowDelegate::AlertRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_leastRows(new WidestOfRows(
          0,
          [this](const QModelIndex& index) {
              // The cast needs indexes that come straight from an AlertListModel; a proxy model
              // between it and the view would break this and paint.
              const AlertRow& row = static_cast<const AlertListModel*>(index.model())->record(index.row());
              if (row.isHeader) {
                  // A heading asks for no width, so it never decides the widest row.
                  return 0.0;
              }
              // With a detail 100 wide that exceeds the title's least room and a time 50 wide, the
              // row needs 10 + 40 + 12 + 100 + 12 + 50 + 10 = 234.
              const double detail =
                  QFontMetricsF(alertDetailFont()).horizontalAdvance(QString::fromStdString(row.record.detailText()));
              const double time = QFontMetricsF(alertTimeFont()).horizontalAdvance(dateText(row.record));
              // Inset, icon, the title over the detail, then the time.
              return 10 + 40 + 12 + std::max(detail, kKindSymbolRoom + ItemPainting::kLeastNameRoom) + 12 + time + 10;
          },
          this))
{}

int AlertRowDelegate::leastRowWidth(const QAbstractItemModel* model) const
{
    return static_cast<int>(m_leastRows->width(model));
}

QColor AlertRowDelegate::kindColour(PriceAlertEvent::Kind kind, const QPalette& palette)
{
    using Kind = PriceAlertEvent::Kind;
    switch (kind) {
    case Kind::targetReached:
        return Theme::blue(palette);
    case Kind::newVersion:
        return Theme::orange(palette);
    case Kind::purchaseRise:
        return Theme::red(palette);
    // These three share green with the fallback below.
    case Kind::priceDrop:
    case Kind::wentFree:
    case Kind::purchaseDrop:
        break;
    }
    return Theme::green(palette);
}

QString AlertRowDelegate::dateText(const AlertRecord& record) const
{
    // The text depends on the moment it is asked for, so the same record can read differently, and
    // need another width, later on.
    return Formatters::namedRelativeTime(record.date, m_now());
}

QSize AlertRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const bool header = index.data(AlertListModel::IsHeaderRole).toBool();
    // The list stretches each row to its viewport; a row as wide as the list itself, scroll bar
    // included, would run under the scroll bar and make the list scroll sideways.
    return {0, (header ? kHeaderHeight : kRowHeight) + kSpacing};
}

void AlertRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AlertRow& row = static_cast<const AlertListModel*>(index.model())->record(index.row());
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(option.rect).adjusted(0, 0, 0, -kSpacing);
    if (row.isHeader) {
        painter->setFont(Theme::font(Theme::TextStyle::caption, QFont::DemiBold));
        painter->setPen(Theme::secondary(palette));
        painter->drawText(rect.adjusted(2, 4, 0, -4), Qt::AlignLeft | Qt::AlignVCenter, row.title);
        // This early return needs its own restore to match the save above.
        painter->restore();
        return;
    }
    const AlertRecord& record = row.record;
    const auto kind = record.kind();
    const QColor colour = kindColour(kind, palette);

    QPainterPath card;
    // Half a pixel inwards, a one pixel outline centred on the path falls on whole pixels and
    // stays inside the row.
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(card, Theme::secondaryBackground(palette));
    if (!record.isRead) {
        painter->setPen(QPen(Theme::withOpacity(colour, 0.3), 1));
        painter->drawPath(card);
    }
    // Drawn after the unread border and wider, so the focus mark covers it on a row that has both.
    if (KeyboardFocusMark::isShownOn(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawPath(card);
    }

    // A card 60 high leaves 40 inside the insets, which the icon fills exactly.
    const QRectF inner = rect.adjusted(10, 10, -10, -10);
    const QImage image = index.data(AlertListModel::ArtworkRole).value<QImage>();
    const QRectF icon(inner.left(), inner.center().y() - 20, 40, 40);
    AppArtwork::paint(*painter, icon, image.isNull() ? nullptr : &image, palette);

    // The time and the unread dot on the trailing edge.
    const QFont timeFont = alertTimeFont();
    const QString time = dateText(record);
    const double timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    // The time sits at the bottom of the upper half and the dot starts 4 below the centre, so the
    // two never overlap.
    const QRectF timeRect(inner.right() - timeWidth, inner.top(), timeWidth, inner.height() / 2);
    painter->setFont(timeFont);
    painter->setPen(Theme::tertiary(palette));
    painter->drawText(timeRect, Qt::AlignRight | Qt::AlignBottom, time);
    if (!record.isRead) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::Highlight));
        painter->drawEllipse(QRectF(inner.right() - 6, inner.center().y() + 4, 6, 6));
    }

    const double left = icon.right() + 12;
    // In a row too narrow for the icon and the time the difference turns negative, so it is held
    // at zero.
    const double width = std::max(0.0, timeRect.left() - 12 - left);
    const QFont titleFont = Theme::font(Theme::TextStyle::callout, record.isRead ? QFont::Normal : QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);
    // The title ends 1 above the centre and the detail starts 1 below it, which leaves a gap of 2
    // whatever the fonts' heights.
    const QRectF titleLine(left, inner.center().y() - titleMetrics.height() - 1, width, titleMetrics.height());
    const QRectF symbol(left, titleLine.center().y() - 6, 12, 12);
    Symbols::paint(*painter, QString::fromLatin1(AlertList::symbol(kind)), symbol, colour);
    // Only the title makes room for the kind's symbol; the detail below starts at the left edge of
    // the symbol.
    const QRectF titleRect = titleLine.adjusted(kKindSymbolRoom, 0, 0, 0);
    painter->setFont(titleFont);
    painter->setPen(Theme::primary(palette));
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      ItemPainting::elided(row.recordTitle(), titleFont, titleRect.width()));
    const QFont detailFont = alertDetailFont();
    const QRectF detailLine(left, inner.center().y() + 1, width, QFontMetricsF(detailFont).height());
    painter->setFont(detailFont);
    painter->setPen(Theme::secondary(palette));
    // The detail gets the full width between icon and time, so eliding sets in only when the row
    // is narrower than this row's own least width.
    painter->drawText(detailLine, Qt::AlignLeft | Qt::AlignVCenter,
                      ItemPainting::elided(QString::fromStdString(record.detailText()), detailFont, width));
    painter->restore();
}

} // namespace korvane
