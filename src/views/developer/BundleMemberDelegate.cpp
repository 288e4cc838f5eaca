#include "views/developer/BundleMemberDelegate.h"

#include "app/ShownText.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "views/developer/BundleMemberModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace korvane {

namespace {

constexpr double kIcon = BundleMemberModel::kIconSize;
constexpr double kMark = 11;
constexpr double kChevron = 9;

QFont memberNameFont(bool isCurrent)
{
    return Theme::font(Theme::TextStyle::caption, isCurrent ? QFont::DemiBold : QFont::Normal);
}

QFont memberSmallFont()
{
    return Theme::font(Theme::TextStyle::caption2);
}

const BundleMemberRow* rowAt(const QModelIndex& index)
{
    return index.data(BundleMemberModel::RowRole).value<const BundleMemberRow*>();
}

// The icon from its image, clipped to a rounded square of radius 4; the placeholder is that square
// in the faintest fill.
void paintIcon(QPainter& painter, const QRectF& rect, const QVariant& image, const QPalette& palette)
{
    if (!image.isValid()) {
        ItemPainting::fillRounded(painter, rect, 4, Theme::quaternary(palette));
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(rect, 4, 4);
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(rect, image.value<QImage>());
    painter.restore();
}

} // namespace

int BundleMemberDelegate::rowHeight()
{
    const double text = QFontMetricsF(memberNameFont(true)).height();
    return static_cast<int>(std::ceil(std::max(kIcon, text) + 2 * kInsetY));
}

QRectF BundleMemberDelegate::ownedMarkRect(const QRectF& rowRect, const BundleMemberRow& row)
{
    if (!row.isOwned) {
        return {};
    }
    const double left = rowRect.left() + kInsetX + kIcon + kSpacing;
    return {left, rowRect.center().y() - kMark / 2, kMark, kMark};
}

QString BundleMemberDelegate::priceText(const BundleMemberRow& row)
{
    return row.app ? QString::fromStdString(row.app->priceText()) : QStringLiteral("\u2014");
}

QSize BundleMemberDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width() > 0 ? option.rect.width() : 300, rowHeight()};
}

void BundleMemberDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const BundleMemberRow* row = rowAt(index);
    if (!row) {
        return;
    }
    const QPalette& palette = option.palette;
    const QRectF rect(option.rect);
    const bool hovered = row->isLink() && option.state.testFlag(QStyle::State_MouseOver);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        ItemPainting::fillRounded(*painter, rect, 6, Theme::quaternary(palette));
    }
    if (KeyboardFocusMark::isShownOn(option) && row->isLink()) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1.5));
        painter->drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    }

    const QRectF content = rect.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
    double x = content.left();
    paintIcon(*painter, QRectF(x, content.center().y() - kIcon / 2, kIcon, kIcon),
              index.data(BundleMemberModel::ArtworkRole), palette);
    x += kIcon + kSpacing;
    if (row->isOwned) {
        Symbols::paint(*painter, QStringLiteral("checkmark.circle.fill"), ownedMarkRect(rect, *row),
                       Theme::green(palette));
    }
    // Every row keeps the mark's room, so that the names of a bundle's apps line up.
    x += kMark + kSpacing;

    // The trailing part first, so that the name takes what is left.
    double right = content.right();
    if (row->isLink()) {
        const QRectF chevron(right - kChevron, content.center().y() - kChevron / 2, kChevron, kChevron);
        if (hovered) {
            Symbols::paint(*painter, QStringLiteral("chevron.right"), chevron, Theme::tertiary(palette));
        }
        right = chevron.left() - kSpacing;
    }
    const QFont captionFont = Theme::font(Theme::TextStyle::caption);
    const QString price = priceText(*row);
    const double priceWidth = QFontMetricsF(captionFont).horizontalAdvance(price);
    painter->setFont(captionFont);
    painter->setPen(Theme::secondary(palette));
    painter->drawText(QRectF(right - priceWidth, content.top(), priceWidth + 1, content.height()),
                      Qt::AlignRight | Qt::AlignVCenter, price);
    right -= priceWidth + 8;

    double thisAppWidth = 0;
    const QString thisApp = row->isCurrent ? tr("this app") : QString();
    if (row->isCurrent) {
        thisAppWidth = QFontMetricsF(memberSmallFont()).horizontalAdvance(thisApp) + kSpacing;
    }
    const QFont name = memberNameFont(row->isCurrent);
    const QFontMetricsF nameMetrics(name);
    const QString nameText =
        ItemPainting::elided(ShownText::lineFrom(row->member.name), name, std::max(0.0, right - x - thisAppWidth));
    painter->setFont(name);
    painter->setPen(Theme::primary(palette));
    const double nameWidth = nameMetrics.horizontalAdvance(nameText);
    painter->drawText(QRectF(x, content.top(), nameWidth + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameText);
    if (row->isCurrent) {
        painter->setFont(memberSmallFont());
        painter->setPen(Theme::secondary(palette));
        painter->drawText(QRectF(x + nameWidth + kSpacing, content.top(), thisAppWidth, content.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, thisApp);
    }
    painter->restore();
}

bool BundleMemberDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    const BundleMemberRow* row = rowAt(index);
    if (event->type() != QEvent::ToolTip || !row) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QString tip = BundleMemberModel::toolTip(*row);
    if (ownedMarkRect(QRectF(option.rect), *row).adjusted(-2, -2, 2, 2).contains(event->pos())) {
        tip = tr("Already in My Apps");
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPos(), tip, view);
    }
    return true;
}

} // namespace korvane
