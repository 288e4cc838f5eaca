/*
 * Measures and paints the rows of a DealsModel, choosing between a section header and a deal by
 * the row's kind. Painting a deal works inward from the trailing edge: badge, prices and stars
 * take the widths dealTrailing measured, and the name and byline get what is left. The least row
 * width is built from the same measurements, so the gaps used in painting and in measuring have to
 * change together. The current price's column is shared by all deal rows through one WidestOfRows,
 * while the other widths are measured per deal.
 */
#include "views/deals/DealRowDelegate.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/RatingStars.h"
#include "components/Theme.h"
#include "components/WidestOfRows.h"
#include "models/Deal.h"
#include "views/deals/DealsModel.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace korvane {

namespace {

// The current prices' column is at least this wide.
constexpr double kPriceWidth = 64;
constexpr double kDealArtworkSide = DealsModel::kArtworkSide;
constexpr double kDealInset = 10;

// The cast is unchecked, so the index must come straight from a DealsModel; an index of a proxy
// model put in between would be read as the wrong type.
const DealRow& dealRowOf(const QModelIndex& index)
{
    return static_cast<const DealsModel*>(index.model())->record(index.row());
}

QFont dealPriceFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::DemiBold);
}

QFont discountFont()
{
    return Theme::font(Theme::TextStyle::caption2, QFont::Bold);
}

QFont previousPriceFont()
{
    QFont font = Theme::font(Theme::TextStyle::caption);
    font.setStrikeOut(true);
    return font;
}

// The widths of a deal row's parts at its trailing edge, each 12 points from the next: the discount
// badge, the current price's column, the previous price and the stars.
struct DealTrailing
{
    double badge;
    double current;
    double previous;
    double stars;

    // Four gaps for four parts: the last one separates the stars from the name, so callers add no
    // gap of their own there.
    double total() const { return badge + current + previous + stars + 4 * 12; }
};

// The values are in the order of the struct's fields. The badge gets 12 points beyond its text, 6
// on either side once the text is centred. The current price's width is passed in because it
// belongs to the whole column, not to this deal.
DealTrailing dealTrailing(const Deal& deal, double currentColumn)
{
    return {QFontMetricsF(discountFont()).horizontalAdvance(DealRowDelegate::discountText(deal)) + 12, currentColumn,
            QFontMetricsF(previousPriceFont()).horizontalAdvance(QString::fromStdString(deal.previousPriceText())),
            RatingStars::size(deal.app).width()};
}

// Draws a capsule of text `width` wide with its trailing edge at `trailing`.
void paintBadge(QPainter& painter, const QString& text, double width, double trailing, double centerY,
                const QPalette& palette)
{
    const double height = QFontMetricsF(discountFont()).height();
    // The text's height grows by 3 points above and below: a 14-point line gives a 20-point
    // capsule.
    const QRectF capsule(trailing - width, centerY - height / 2 - 3, width, height + 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Theme::green(palette), 0.18));
    painter.drawRoundedRect(capsule, 6, 6);
    painter.setFont(discountFont());
    painter.setPen(Theme::green(palette));
    painter.drawText(capsule, Qt::AlignCenter, text);
}

// Draws text right-aligned in the `width` before `trailing`, centred on `centerY`.
void paintTrailingText(QPainter& painter, const QString& text, const QFont& font, const QColor& color, double trailing,
                       double centerY, double width)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(trailing - width, centerY - metrics.height() / 2, width, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, text);
}

} // namespace

// Both measurers are children of the delegate and go with it. The second one's function reads
// m_currentPrices when it runs, since a row's least width depends on the widest current price in
// the model, not just on its own.
DealRowDelegate::DealRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_currentPrices(new WidestOfRows(
          kPriceWidth,
          [](const QModelIndex& index) {
              const DealRow& row = dealRowOf(index);
              // A header has no price, so it measures 0 and cannot widen the column.
              return row.kind == DealRow::Kind::header
                         ? 0.0
                         : QFontMetricsF(dealPriceFont()).horizontalAdvance(currentPriceText(row.deal));
          },
          this))
    , m_leastRows(new WidestOfRows(
          0,
          [this](const QModelIndex& index) {
              const DealRow& row = dealRowOf(index);
              if (row.kind == DealRow::Kind::header) {
                  return 0.0;
              }
              // Mirrors the layout in paintDeal: icon, gap, the least room for a name, then the
              // trailing parts with their gaps. The inset is added below for both sides.
              const double parts = kDealArtworkSide + 12 + ItemPainting::kLeastNameRoom +
                                   dealTrailing(row.deal, m_currentPrices->width(index.model())).total();
              return 2 * kDealInset + parts;
          },
          this))
{}

int DealRowDelegate::leastRowWidth(const QAbstractItemModel* model) const
{
    return static_cast<int>(m_leastRows->width(model));
}

QString DealRowDelegate::currentPriceText(const Deal& deal)
{
    if (deal.currentPrice == 0) {
        // The text is looked up under the "DealsPage" context, not this class's, so its
        // translation has to be filed there.
        return QCoreApplication::translate("DealsPage", "FREE");
    }
    return QString::fromStdString(deal.currentPriceText());
}

QString DealRowDelegate::discountText(const Deal& deal)
{
    return QStringLiteral("\u2212") + QString::number(deal.discountPercent()) + QLatin1Char('%');
}

// With one part present no separator appears. With neither the result is empty, and paintDeal then
// starts the date at the left edge.
QString DealRowDelegate::bylineText(const Deal& deal)
{
    QStringList parts;
    if (deal.app.sellerName) {
        parts << ShownText::lineFrom(*deal.app.sellerName);
    }
    if (deal.app.primaryGenreName) {
        parts << ShownText::lineFrom(*deal.app.primaryGenreName);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QSize DealRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // A deal asks for 64 + 8 = 72 points and a header for 26 + 4 + 8 = 38. The 4 is the inset
    // paintHeader leaves at the top, and the spacing is what paint cuts off at the bottom.
    const bool header = index.data(DealsModel::IsHeaderRole).toBool();
    // The list gives each row its viewport's width; asking for the list's own width, scroll bar
    // included, would run the rows under the scroll bar and make the list scroll sideways.
    return {0, (header ? kHeaderHeight + 4 : kRowHeight) + kSpacing};
}

void DealRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The painting below changes pen, brush and font; restoring them keeps one row's settings out
    // of the next.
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
    // The outline follows the hover fill so that it stays on top, and precedes paintBadge, whose
    // brush drawPath would otherwise use to fill the shape.
    if (KeyboardFocusMark::isShownOn(option)) {
        painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter.drawPath(shape);
    }

    const QRectF inner = rect.adjusted(kDealInset, kDealInset, -kDealInset, -kDealInset);
    const double centerY = inner.center().y();
    const QImage image = index.data(DealsModel::ArtworkRole).value<QImage>();
    const QRectF icon(inner.left(), centerY - kDealArtworkSide / 2, kDealArtworkSide, kDealArtworkSide);
    AppArtwork::paint(painter, icon, image.isNull() ? nullptr : &image, palette);

    // From the trailing edge: badge, current price, previous price, rating, 12 points apart.
    const DealTrailing widths = dealTrailing(deal, m_currentPrices->width(index.model()));
    // Moves left past each part and its gap. With a right edge of 500 and widths of 40, 64, 50 and
    // 60, the badge ends at 500, the current price at 448, the previous price at 372 and the stars
    // at 310, which leaves the name an end at 238.
    double trailing = inner.right();
    paintBadge(painter, discountText(deal), widths.badge, trailing, centerY, palette);
    trailing -= widths.badge + 12;
    paintTrailingText(painter, currentPriceText(deal), dealPriceFont(), Theme::green(palette), trailing, centerY,
                      widths.current);
    trailing -= widths.current + 12;
    paintTrailingText(painter, QString::fromStdString(deal.previousPriceText()), previousPriceFont(),
                      Theme::tertiary(palette), trailing, centerY, widths.previous);
    // The stars are placed by their left edge, unlike the parts before them, so their own width
    // comes off here too.
    trailing -= widths.previous + 12 + widths.stars;
    const double starsHeight = RatingStars::size(app).height();
    RatingStars::paint(painter, QPointF(trailing, centerY - starsHeight / 2), starsHeight, app, palette);
    trailing -= 12;

    // Name over the byline and the date, between the icon and the rating.
    const double left = icon.right() + 12;
    // A row narrower than its fixed parts would give a negative width; the name then gets none.
    const double width = std::max(0.0, trailing - left);
    const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(Theme::primary(palette));
    // The name's box ends 1 point above the centre line and the byline's starts 1 point below it.
    painter.drawText(QRectF(left, centerY - nameMetrics.height() - 1, width, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     ItemPainting::elided(QString::fromStdString(app.trackName), nameFont, width));

    // The dot belongs to the date's text, so its width is reserved along with it.
    const QString when = QStringLiteral("\u00B7 ") + Formatters::namedRelativeTime(deal.changedAt);
    const QFont whenFont = Theme::font(Theme::TextStyle::caption2);
    const double whenWidth = std::min(width, QFontMetricsF(whenFont).horizontalAdvance(when));
    const QFont bylineFont = Theme::font(Theme::TextStyle::caption);
    const QFontMetricsF bylineMetrics(bylineFont);
    const QRectF line(left, centerY + 1, width, bylineMetrics.height());
    const QString byline = bylineText(deal);
    double x = left;
    if (!byline.isEmpty()) {
        // The date's room is set aside first, so the byline is the one to be shortened. With 200
        // points and a date of 60, the byline gets 136, and the date follows 4 points after
        // whatever is shown.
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
