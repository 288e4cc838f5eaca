/*
 * Paints a result row by hand and turns a click or Space on it into a toggle request. One function
 * works out the button's rectangle from the row and its added state, and painting, clicks and
 * tooltips share it, so the drawn button and the one that reacts stay in step. The delegate
 * changes no data itself; whoever receives toggleRequested does. The index must belong to an
 * AddAppsModel, since the model is cast without a check.
 */
#include "views/collections/AddAppsRowDelegate.h"

#include "components/AppArtwork.h"
#include "components/Contrast.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "models/ITunesApp.h"
#include "views/collections/AddAppsModel.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace korvane {

namespace {

constexpr double kIconSide = 36;
constexpr double kButtonIcon = 14;

QString buttonText(bool added)
{
    return added ? AddAppsRowDelegate::tr("Added") : AddAppsRowDelegate::tr("Add");
}

QFont buttonFont()
{
    return Theme::font(Theme::TextStyle::caption, QFont::Medium);
}

QRectF inner(const QRect& rowRect)
{
    // The row rectangle includes the gap below the card, so the bottom gives up kSpacing as well.
    // A row 52 high leaves an area from 6 to 42, which is 36 and just fits the icon.
    return QRectF(rowRect).adjusted(8, 6, -8, -6 - AddAppsRowDelegate::kSpacing);
}

bool isMacApp(const ITunesApp& app)
{
    // Any other kind counts as an iPhone or iPad app, for the glyph as well as for the tooltip.
    return app.kind == "mac-software";
}

} // namespace

QSize AddAppsRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The list gives each row its whole width; asking for none keeps it from scrolling sideways.
    return {0, kRowHeight + kSpacing};
}

QRectF AddAppsRowDelegate::buttonRect(const QRect& rowRect, bool added)
{
    const QRectF area = inner(rowRect);
    // The icon starts 4 in and the text 22 in (14 + 8), so a text 30 wide gives a button 56 wide
    // with 4 left over on the right. "Add" and "Added" differ in width, so callers must pass the
    // state the row shows; the right edge stays put and the left one moves.
    const double width = kButtonIcon + 4 + QFontMetricsF(buttonFont()).horizontalAdvance(buttonText(added)) + 8;
    return {area.right() - width, area.center().y() - 11, width, 22};
}

void AddAppsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const AddAppsModel*>(index.model());
    const ITunesApp& app = model->record(index.row());
    const QPalette& palette = option.palette;
    const bool added = index.data(AddAppsModel::IsAddedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The gap between cards is the unpainted strip at the bottom of the row, as the list itself
    // has a spacing of 0.
    const QRectF rect = QRectF(option.rect).adjusted(0, 0, 0, -kSpacing);
    QPainterPath card;
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->fillPath(card, Theme::secondaryBackground(palette));
    if (KeyboardFocusMark::isShownOn(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawPath(card);
    }
    const QRectF area = inner(option.rect);
    const QImage image = index.data(AddAppsModel::ArtworkRole).value<QImage>();
    const QRectF icon(area.left(), area.center().y() - kIconSide / 2, kIconSide, kIconSide);
    AppArtwork::paint(*painter, icon, image.isNull() ? nullptr : &image, palette);

    // The button on the trailing edge, the price before it.
    const QRectF button = buttonRect(option.rect, added);
    // The accent as text: just deep (or light) enough to read on the rows' grounds.
    const QColor tint =
        added ? Theme::green(palette) : Theme::readableTint(palette.color(QPalette::Highlight), palette);
    Symbols::paint(*painter, QString::fromLatin1(added ? "checkmark.circle.fill" : "plus.circle"),
                   QRectF(button.left() + 4, button.center().y() - kButtonIcon / 2, kButtonIcon, kButtonIcon), tint);
    painter->setFont(buttonFont());
    painter->setPen(tint);
    painter->drawText(button.adjusted(kButtonIcon + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, buttonText(added));

    const QFont priceFont = Theme::font(Theme::TextStyle::caption);
    const QString price = index.data(AddAppsModel::PriceRole).toString();
    // The row is laid out from the right: the price takes its natural width beside the button, and
    // the name and subtitle share what is left.
    const double priceWidth = QFontMetricsF(priceFont).horizontalAdvance(price);
    const QRectF priceRect(button.left() - 10 - priceWidth, area.top(), priceWidth, area.height());
    painter->setFont(priceFont);
    painter->setPen(Theme::secondary(palette));
    painter->drawText(priceRect, Qt::AlignRight | Qt::AlignVCenter, price);

    const double left = icon.right() + 10;
    // A long price and button in a narrow row could make this negative, so it stops at zero.
    const double width = std::max(0.0, priceRect.left() - 10 - left);
    const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    const double glyphSide = 11;
    // Room for the glyph and its gap is taken off before eliding. With a width of 200 the name
    // gets 184, and the glyph then ends at 184 + 5 + 11 = 200 at the latest.
    const QString name = ItemPainting::elided(QString::fromStdString(app.trackName), nameFont, width - glyphSide - 5);
    // The name's box ends on the row's centre line and the subtitle's starts 1 below it, so the
    // two lines sit around the middle.
    const QRectF nameRect(left, area.center().y() - nameMetrics.height(), width, nameMetrics.height());
    painter->setFont(nameFont);
    painter->setPen(Theme::primary(palette));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured on the elided text, so the glyph follows the name as drawn.
    const double glyphLeft = left + nameMetrics.horizontalAdvance(name) + 5;
    Symbols::paint(*painter, QString::fromLatin1(isMacApp(app) ? "macbook" : "iphone"),
                   QRectF(glyphLeft, nameRect.center().y() - glyphSide / 2, glyphSide, glyphSide),
                   Theme::tertiary(palette));

    const QFont captionFont = Theme::font(Theme::TextStyle::caption);
    painter->setFont(captionFont);
    painter->setPen(Theme::secondary(palette));
    painter->drawText(QRectF(left, area.center().y() + 1, width, QFontMetricsF(captionFont).height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      ItemPainting::elided(index.data(AddAppsModel::SubtitleRole).toString(), captionFont, width));
    painter->restore();
}

// Returning true marks the event as used. That happens for a left-button release inside the
// button's rectangle and for Space; everything else goes on to the base class.
bool AddAppsRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool added = index.data(AddAppsModel::IsAddedRole).toBool();
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect, added).contains(mouse->position())) {
            emit toggleRequested(index);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) {
            emit toggleRequested(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool AddAppsRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const bool added = index.data(AddAppsModel::IsAddedRole).toBool();
    if (buttonRect(option.rect, added).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), added ? tr("Remove") : tr("Add"), view);
        return true;
    }
    const QRectF area = inner(option.rect);
    // The tip covers the text from the icon's right side to 60 before the button, so it stays away
    // from the end of the price.
    if (event->pos().x() > area.left() + kIconSide && event->pos().x() < buttonRect(option.rect, added).left() - 60) {
        const ITunesApp& app = static_cast<const AddAppsModel*>(index.model())->record(index.row());
        QToolTip::showText(event->globalPos(), isMacApp(app) ? tr("Mac app") : tr("iPhone / iPad app"), view);
        return true;
    }
    // Takes down a tip still showing from the button or the text when the pointer now rests
    // elsewhere on the row.
    QToolTip::hideText();
    return false;
}

} // namespace korvane
