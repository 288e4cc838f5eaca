/*
 * Draws the rows of the owned apps list, reading each row from the MyAppsModel behind its index.
 * The row's kind picks both the height in sizeHint and the drawing in paint, and both work from
 * the same height constants, so a new kind needs a case in each. A row's rectangle includes
 * kSpacing points at its bottom that paint takes off first, which makes the gap to the next row. A
 * card is laid out from its trailing edge inwards: the menu button, then the version column, and
 * the name and seller share what remains beside the icon. The drawing helpers leave their pen,
 * brush and font set, so each step sets what it needs.
 */
#include "views/myapps/MyAppsRowDelegate.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/Contrast.h"
#include "components/IconTable.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "views/myapps/MyAppsModel.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

// The cast is unchecked: the index must be valid and come from a MyAppsModel directly, since an
// index of a proxy model would be read as the wrong type.
const MyAppsRow& myAppsRowOf(const QModelIndex& index)
{
    return static_cast<const MyAppsModel*>(index.model())->record(index.row());
}

// Goes through the model's data rather than the cast above. A missing role reads as 0 and so
// becomes the kind with that value.
MyAppsRow::Kind kindOf(const QModelIndex& index)
{
    return static_cast<MyAppsRow::Kind>(index.data(MyAppsModel::KindRole).toInt());
}

// Looks the text up in the context of MyAppsPage, so the rows share the page's translations; the
// delegate's own tr() would search under its own class name.
QString myAppsText(const char* source)
{
    return QCoreApplication::translate("MyAppsPage", source);
}

void paintSymbol(QPainter& painter, const QRectF& rect, const char* symbol, const QColor& colour)
{
    Symbols::paint(painter, QString::fromLatin1(symbol), rect, colour);
}

// Strokes the caller's own outline, so the mark follows the rounded corners. The pen and brush
// stay changed afterwards, and callers set a pen again before they draw text.
void paintFocus(QPainter& painter, const QPainterPath& shape, const QStyleOptionViewItem& option)
{
    if (KeyboardFocusMark::isShownOn(option)) {
        painter.setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

// The "UPDATE" capsule: heavy white text on an orange gradient; returns its width.
double paintUpdateBadge(QPainter& painter, QPointF leftCenter, const QPalette& palette)
{
    const QFont font = Theme::fixedFont(9, QFont::Black);
    const QString label = myAppsText("UPDATE");
    // The padding is 5 points at each side and 1.5 above and below, so the capsule grows with the
    // translated label.
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, label) + QSizeF(10, 3);
    const QRectF capsule(leftCenter.x(), leftCenter.y() - size.height() / 2, size.width(), size.height());
    const QColor face = Theme::faceUnder(Theme::orange(palette), Qt::white);
    QLinearGradient fill(capsule.topLeft(), capsule.topRight());
    fill.setColorAt(0, face);
    // darker(115) divides the brightness by 1.15, a slight fall from left to right.
    fill.setColorAt(1, face.darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, label);
    return capsule.width();
}

} // namespace

// Rows come out 48 points high for the banner, 38 for a heading and 72 for a card, the spacing
// included.
QSize MyAppsRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The list stretches each row to its viewport; a row as wide as the list itself, scroll bar
    // included, would run under the scroll bar and make the list scroll sideways.
    switch (kindOf(index)) {
    case MyAppsRow::Kind::banner:
        return {0, kBannerHeight + kSpacing};
    case MyAppsRow::Kind::header:
        return {0, kHeaderHeight + kSpacing};
    case MyAppsRow::Kind::app:
        // Leaves the switch for the shared return below, so a kind outside the enumeration also
        // gets the card's height.
        break;
    }
    return {0, kCardHeight + kSpacing};
}

// Centres on the card's height, not the row's, so the spacing below does not pull the button down:
// (64 - 22) / 2 puts it 21 points under the row's top. QRect::right() is the last column inside
// the rectangle, so a row 400 wide starting at 0 gives a left edge of 399 - 10 - 22 = 367.
QRect MyAppsRowDelegate::menuButtonRect(const QRect& rowRect)
{
    const int top = rowRect.top() + (kCardHeight - kMenuSide) / 2;
    return {rowRect.right() - 10 - kMenuSide, top, kMenuSide, kMenuSide};
}

void MyAppsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view hands the same painter to row after row; without the save and restore, one row's
    // font, pen and hints would leak into the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(option.rect).adjusted(0, 0, 0, -kSpacing);
    switch (kindOf(index)) {
    case MyAppsRow::Kind::banner:
        paintBanner(*painter, rect, index, option);
        break;
    // The gap above is taken from the heading's own 30 points, which leaves 22 for its text.
    case MyAppsRow::Kind::header:
        // 8 points above the heading.
        ItemPainting::paintSectionHeader(*painter, rect.adjusted(2, 8, 0, 0), myAppsRowOf(index).title,
                                         myAppsRowOf(index).count, Theme::primary(option.palette), option.palette);
        break;
    case MyAppsRow::Kind::app:
        paintCard(*painter, rect, index, option);
        break;
    }
    painter->restore();
}

void MyAppsRowDelegate::paintBanner(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                    const QStyleOptionViewItem& option) const
{
    const QPalette& palette = option.palette;
    const QColor orange = Theme::orange(palette);
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Theme::withOpacity(orange, 0.12));
    paintFocus(painter, shape, option);
    const QRectF inner = rect.adjusted(10, 0, -10, 0);
    const QFont font = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    // The symbol is as high as a line of the text, so the two stay matched when the font size
    // changes.
    const double side = QFontMetricsF(font).height();
    const QRectF icon(inner.left(), inner.center().y() - side / 2, side, side);
    paintSymbol(painter, icon, "arrow.up.circle.fill", orange);
    painter.setFont(font);
    painter.setPen(orange);
    painter.drawText(inner.adjusted(side + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, myAppsRowOf(index).title);
}

void MyAppsRowDelegate::paintCard(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                  const QStyleOptionViewItem& option) const
{
    const QPalette& palette = option.palette;
    const OwnedApp& app = myAppsRowOf(index).app;
    const bool update = app.hasUpdate();
    const bool installed = app.installedPath.has_value();

    QPainterPath card;
    // The half-point inset lets a one-point pen centred on the outline fill whole pixels instead
    // of blurring across two.
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, Theme::secondaryBackground(palette));
    if (update) {
        painter.setPen(QPen(Theme::withOpacity(Theme::orange(palette), 0.35), 1));
        painter.drawPath(card);
    }
    // Drawn after the fill and the orange border, so the focus mark lies over both.
    paintFocus(painter, card, option);

    const QRectF inner = rect.adjusted(10, 10, -10, -10);
    const QImage image = index.data(MyAppsModel::ArtworkRole).value<QImage>();
    // The card's 64 points less 10 above and below leave 44, which the icon fills exactly.
    const QRectF icon(inner.left(), inner.center().y() - 22, 44, 44);
    // A null image means there is no artwork to show, and the painter is told so with a null
    // pointer.
    AppArtwork::paint(painter, icon, image.isNull() ? nullptr : &image, palette);

    const QRect menu = menuButtonRect(option.rect);
    paintSymbol(painter, QRectF(menu.adjusted(2, 2, -2, -2)), "ellipsis.circle", Theme::secondary(palette));

    // The version column, from the trailing edge: size and version over the source.
    const double trailing = menu.left() - 12;
    const QFont caption = Theme::font(Theme::TextStyle::caption);
    const QFontMetricsF captionMetrics(caption);
    const QString version = ShownText::from(app.versionText());
    const QString size = QString::fromStdString(app.sizeText().value_or(std::string()));
    const double versionWidth = captionMetrics.horizontalAdvance(version);
    // The 6 points are the gap between size and version, so they count only when a size is shown.
    const double sizeWidth = size.isEmpty() ? 0 : captionMetrics.horizontalAdvance(size) + 6;
    const QFont caption2 = Theme::font(Theme::TextStyle::caption2);
    const QString source = app.isManual() ? myAppsText("Manual") : myAppsText("Scanned");
    // The column is as wide as its wider line but takes at most half of the inner width, so a long
    // version cannot crowd out the name.
    const double columnWidth = std::min(
        inner.width() / 2, std::max(versionWidth + sizeWidth, QFontMetricsF(caption2).horizontalAdvance(source)));
    // The two lines meet at the card's middle, half a point to either side.
    const QRectF top(trailing - columnWidth, inner.center().y() - captionMetrics.height() - 0.5, columnWidth,
                     captionMetrics.height());
    painter.setFont(caption);
    painter.setPen(update ? Theme::orange(palette) : Theme::secondary(palette));
    painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter, ItemPainting::elided(version, caption, top.width()));
    // The version has priority: when it fills the whole column, the size is left out. Otherwise
    // the size ends 6 points before the version.
    if (!size.isEmpty() && top.width() > versionWidth) {
        painter.setPen(Theme::secondary(palette));
        painter.drawText(top.adjusted(0, 0, -versionWidth - 6, 0), Qt::AlignRight | Qt::AlignVCenter, size);
    }
    painter.setFont(caption2);
    painter.setPen(Theme::tertiary(palette));
    const QRectF bottom(trailing - columnWidth, inner.center().y() + 0.5, columnWidth,
                        QFontMetricsF(caption2).height());
    painter.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, source);

    // The name column between the icon and the version column.
    const double left = icon.right() + 12;
    // Clamped at zero, as a narrow list can leave no space between the icon and the version
    // column.
    const double width = std::max(0.0, top.left() - 12 - left);
    const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF nameLine(left, inner.center().y() - nameMetrics.height() - 1, width, nameMetrics.height());
    // The badge's room comes off before the name is shortened: with 200 points, the name gets 144.
    const double badgeRoom = update ? 56 : 0;
    const QString name = ItemPainting::elided(QString::fromStdString(app.name), nameFont, width - badgeRoom);
    painter.setFont(nameFont);
    painter.setPen(Theme::primary(palette));
    painter.drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (update) {
        // Placed by the width of the shortened name, so the badge follows the text directly
        // instead of standing at the column's end.
        paintUpdateBadge(painter, QPointF(left + nameMetrics.horizontalAdvance(name) + 6, nameLine.center().y()),
                         palette);
    }

    const QRectF statusLine(left, inner.center().y() + 1, width, captionMetrics.height());
    const QRectF drive(left, statusLine.center().y() - 4.5, 9, 9);
    paintSymbol(painter, drive, installed ? "internaldrive" : "icloud.and.arrow.down", Theme::tertiary(palette));
    const QString state = installed ? myAppsText("Installed") : myAppsText("Not installed");
    // The installation state keeps its full width; the seller gives way.
    const double stateWidth = captionMetrics.horizontalAdvance(state);
    double x = drive.right() + 4;
    painter.setFont(Theme::font(Theme::TextStyle::caption));
    painter.setPen(Theme::secondary(palette));
    if (app.sellerName) {
        // With a line of 200 points and a state 50 wide, the seller gets 200 - 13 - 50 - 4 = 133,
        // the 13 being the drive symbol and its gap.
        const double room = std::max(0.0, statusLine.right() - x - stateWidth - 4);
        const QString seller =
            ItemPainting::elided(QString::fromStdString(*app.sellerName) + QStringLiteral(" \u00B7"), caption, room);
        painter.drawText(QRectF(x, statusLine.top(), room, statusLine.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         seller);
        // Moves on by the width drawn, not by the room, so the state stands right behind a short
        // seller.
        x += captionMetrics.horizontalAdvance(seller) + 4;
    }
    // The extra point keeps a fractional text width from being cut at the edge.
    painter.drawText(QRectF(x, statusLine.top(), stateWidth + 1, statusLine.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     state);
}

} // namespace korvane
