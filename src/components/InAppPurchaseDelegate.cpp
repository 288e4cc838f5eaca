/*
 * Lays out and paints a purchase row as two columns. The right column is a list of lines built by
 * rightLines, which both sizeHint and paint use, so the height asked for matches what is drawn.
 * paint measures that column first, gives the remaining width to the name, tag and details, and
 * elides the texts that do not fit there. Fonts are scaled from the option's font; the factors in
 * sizeHint and paint have to stay equal, or rows clip or gape.
 */
#include "components/InAppPurchaseDelegate.h"

#include "components/InAppPurchaseListModel.h"
#include "components/ItemPainting.h"
#include "components/ViewTints.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

constexpr int kRowPadding = 8;
constexpr int kColumnGap = 10;
constexpr int kTagGap = 6;

using PurchaseRole = InAppPurchaseListModel::Role;

// The base font must have its size in points: pointSizeF gives -1 for a font sized in pixels.
QFont scaled(const QFont& base, double factor, QFont::Weight weight)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

/// One line of a column: its text, font and colour.
struct Line
{
    QString text;
    QFont font;
    QColor colour;
};

// The lines come in the order they are drawn, top to bottom. A role without text adds no line, so
// a one-time purchase with just a price yields a single line and the row closes up.
std::vector<Line> rightLines(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QPalette& colours = option.palette;
    const QFont small = scaled(option.font, 0.78, QFont::Normal);
    std::vector<Line> lines;
    const auto add = [&lines, &index](int role, QFont font, QColor colour) {
        const QString text = index.data(role).toString();
        if (!text.isEmpty()) {
            lines.push_back({text, std::move(font), std::move(colour)});
        }
    };
    add(PurchaseRole::priceRole, scaled(option.font, 0.95, QFont::DemiBold), colours.color(QPalette::Text));
    add(PurchaseRole::previousPriceRole, small, ViewTints::secondaryText(colours));
    add(PurchaseRole::periodRole, small, ViewTints::secondaryText(colours));
    add(PurchaseRole::yearlyPriceRole, scaled(option.font, 0.78, QFont::Medium),
        ViewTints::color(ViewTints::Tint::purple, colours));
    return lines;
}

// Spacing counts between lines only: three lines of 12 with a spacing of 2 give 36 + 4 = 40. The
// size is cast before 1 is taken off, so an empty list gives -1, raised to 0, and not a huge
// unsigned number.
int linesHeight(const std::vector<Line>& lines, int spacing)
{
    int height = 0;
    for (const Line& line : lines) {
        height += QFontMetrics(line.font).height();
    }
    return height + std::max(0, static_cast<int>(lines.size()) - 1) * spacing;
}

} // namespace

QSize InAppPurchaseDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics name(scaled(option.font, 0.95, QFont::Medium));
    const QFontMetrics caption(scaled(option.font, 0.85, QFont::Normal));
    int left = name.height();
    if (!index.data(PurchaseRole::detailsRole).toString().isEmpty()) {
        // The 1 is the gap paint leaves between the name and the details.
        left += 1 + caption.height();
    }
    const int right = linesHeight(rightLines(option, index), 0);
    // The taller column sets the height: 31 on the left and 45 on the right give 45 + 16 = 61. The
    // width falls back to 300 when the option carries no rectangle yet.
    return {option.rect.width() > 0 ? option.rect.width() : 300, std::max(left, right) + 2 * kRowPadding};
}

void InAppPurchaseDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = option.palette;
    const QRect area = option.rect.adjusted(0, kRowPadding, 0, -kRowPadding);

    // Right column first: it keeps its natural width and the left column takes the rest.
    const auto lines = rightLines(option, index);
    int rightWidth = 0;
    for (const Line& line : lines) {
        rightWidth = std::max(rightWidth, QFontMetrics(line.font).horizontalAdvance(line.text));
    }
    int y = area.top();
    for (const Line& line : lines) {
        const QFontMetrics metrics(line.font);
        painter->setFont(line.font);
        painter->setPen(line.colour);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: with a right
        // edge of 299 and a width of 60 the box covers 239 to 299.
        painter->drawText(QRect(area.right() - rightWidth, y, rightWidth + 1, metrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, line.text);
        y += metrics.height();
    }

    // For an area 300 wide and a right column of 60 this leaves 230. The floor of 0 covers a row
    // narrower than its prices.
    const int leftWidth = std::max(0, area.width() - rightWidth - kColumnGap);
    const QFont nameFont = scaled(option.font, 0.95, QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const bool subscription = index.data(PurchaseRole::isSubscriptionRole).toBool();
    const QFont tagFont = scaled(option.font, 0.72, QFont::DemiBold);
    const QFontMetrics tagMetrics(tagFont);
    const QString tag = tr("Subscription");
    // The 12 is 6 on each side of the centred tag text.
    const int tagWidth = subscription ? tagMetrics.horizontalAdvance(tag) + 12 : 0;
    // The tag's room is set aside before the name is elided, so a long name shortens and the tag
    // stays whole: 230 with a tag of 72 leaves 230 - 78 = 152.
    const int nameSpace = std::max(0, leftWidth - (subscription ? tagWidth + kTagGap : 0));
    const QString name = nameMetrics.elidedText(
        ItemPainting::shownStart(index.data(PurchaseRole::nameRole).toString(), nameSpace), Qt::ElideRight, nameSpace);
    painter->setFont(nameFont);
    painter->setPen(colours.color(QPalette::Text));
    painter->drawText(QRect(area.left(), area.top(), nameSpace, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      name);
    if (subscription) {
        const int tagHeight = tagMetrics.height() + 3;
        // The capsule follows the name as elided, not the box reserved for it, so it sits right
        // beside a short name.
        const QRectF capsule(area.left() + nameMetrics.horizontalAdvance(name) + kTagGap,
                             area.top() + (nameMetrics.height() - tagHeight) / 2.0, tagWidth, tagHeight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ViewTints::wash(ViewTints::Tint::purple, colours, 0.15));
        painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter->setFont(tagFont);
        painter->setPen(ViewTints::color(ViewTints::Tint::purple, colours));
        painter->drawText(capsule, Qt::AlignCenter, tag);
    }
    const QString details = index.data(PurchaseRole::detailsRole).toString();
    if (!details.isEmpty()) {
        const QFont captionFont = scaled(option.font, 0.85, QFont::Normal);
        const QFontMetrics caption(captionFont);
        painter->setFont(captionFont);
        painter->setPen(ViewTints::secondaryText(colours));
        painter->drawText(QRect(area.left(), area.top() + nameMetrics.height() + 1, leftWidth, caption.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, caption.elidedText(details, Qt::ElideRight, leftWidth));
    }

    if (index.data(PurchaseRole::hasDividerRole).toBool()) {
        QColor line = colours.color(QPalette::WindowText);
        line.setAlphaF(0.15f);
        painter->setPen(QPen(line, 1));
        // The divider uses the full row rectangle, outside the padding. Half a pixel down is the
        // middle of the row's last pixel line, so the 1-wide pen stays inside the row.
        painter->drawLine(QPointF(option.rect.left(), option.rect.bottom() + 0.5),
                          QPointF(option.rect.right(), option.rect.bottom() + 0.5));
    }
    painter->restore();
}

} // namespace korvane
