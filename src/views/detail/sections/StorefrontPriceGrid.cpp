/*
 * Turns a comparison into cells and paints them all in one widget, filling row after row. The
 * number of columns follows from the width, and the height from the number of columns, so layout
 * and painting both go through columnsFor() and rowHeight() and cannot disagree. As the cells are
 * no widgets of their own, setComparison() also puts them into words for a screen reader.
 */
#include "views/detail/sections/StorefrontPriceGrid.h"

#include "components/Contrast.h"
#include "components/FocusRing.h"
#include "components/KeyboardFocusMark.h"
#include "components/Theme.h"
#include "components/ViewTints.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace korvane {

namespace {

constexpr int kCellPaddingX = 6;
constexpr int kCellPaddingY = 3;
constexpr int kItemSpacing = 6;
constexpr int kMinimumGap = 4;

// Shared by measuring and painting: with different fonts a name would be cut at the wrong place.
QFont priceFont(bool bold)
{
    QFont font = Theme::font(Theme::TextStyle::caption, bold ? QFont::Bold : QFont::Normal);
    return font;
}

} // namespace

StorefrontPriceGrid::StorefrontPriceGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storefrontPriceGrid"));
    setAccessibleName(tr("Price by storefront"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A stop of Tab, where the keyboard comes back to the section once the comparison has answered.
    setFocusPolicy(Qt::TabFocus);
}

std::vector<StorefrontPriceGrid::Cell> StorefrontPriceGrid::cellsOf(const StorefrontComparison& comparison,
                                                                    const std::string& pageCountry)
{
    std::vector<Cell> cells;
    for (const StorefrontPrice& row : comparison.prices) {
        // A failed storefront has no price to word, so its failure is looked at before priceText()
        // is called.
        const bool failed = row.failure.has_value();
        cells.push_back({QString::fromStdString(row.storefront.flag), QString::fromStdString(row.storefront.name),
                         failed ? tr("Failed") : QString::fromStdString(row.priceText()), comparison.isCheapest(row),
                         row.isAvailable, row.storefront.code == pageCountry, failed});
    }
    return cells;
}

void StorefrontPriceGrid::setComparison(const StorefrontComparison& comparison, const std::string& pageCountry)
{
    m_cells = cellsOf(comparison, pageCountry);
    QStringList lines;
    for (const Cell& cell : m_cells) {
        // Both values go in with one call, so a percent sign and digit within a name are not taken
        // for a placeholder.
        lines << (cell.isCheapest ? tr("%1: %2 (cheapest)") : tr("%1: %2")).arg(cell.name, cell.price);
    }
    setAccessibleDescription(lines.join(QStringLiteral("; ")));
    // Another number of cells can change the height the layout has to give; the repaint is needed
    // even when the size stays the same.
    updateGeometry();
    update();
}

int StorefrontPriceGrid::cellWidthAt(int width)
{
    const int columns = columnsFor(width);
    // The gaps lie only between columns. At a width of 474 there are 3 columns, and (474 - 16) / 3
    // gives cells of 152; the remainder stays free at the right.
    return (width - (columns - 1) * kColumnSpacing) / columns;
}

QString StorefrontPriceGrid::fittedName(const Cell& cell, int cellWidth)
{
    const QFontMetrics name(Theme::font(Theme::TextStyle::caption));
    // What the flag, the price and the spaces leave for the name. The price is measured in the
    // font it is drawn in, as the bold of the cheapest is wider.
    const int room = cellWidth - 2 * kCellPaddingX - name.horizontalAdvance(cell.flag) - kItemSpacing -
                     QFontMetrics(priceFont(cell.isCheapest)).horizontalAdvance(cell.price) - kMinimumGap;
    return name.elidedText(cell.name, Qt::ElideRight, std::max(0, room));
}

QString StorefrontPriceGrid::drawnName(std::size_t cell) const
{
    return fittedName(m_cells.at(cell), cellWidthAt(width()));
}

int StorefrontPriceGrid::columnsFor(int width)
{
    // One spacing is added to the width because n columns have n - 1 gaps. At 466 this gives 474 /
    // 158 = 3 columns, at 465 only 2. A width too small for one column still gives 1, which also
    // keeps the callers from dividing by zero.
    return std::max(1, (width + kColumnSpacing) / (kMinimumColumnWidth + kColumnSpacing));
}

int StorefrontPriceGrid::rowHeight() const
{
    // Measured in bold for every row, so a row is equally tall with or without the cheapest price.
    return QFontMetrics(priceFont(true)).height() + 2 * kCellPaddingY;
}

int StorefrontPriceGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Rounds up, so a last row that is partly filled counts: 12 cells in 3 columns take 4 rows, 13
    // take 5.
    const int rows = (static_cast<int>(m_cells.size()) + columns - 1) / columns;
    // Without cells the spacing term would make the height negative.
    return rows == 0 ? 0 : rows * rowHeight() + (rows - 1) * kRowSpacing;
}

QSize StorefrontPriceGrid::sizeHint() const
{
    const int width = 3 * kMinimumColumnWidth + 2 * kColumnSpacing;
    return {width, heightForWidth(width)};
}

QSize StorefrontPriceGrid::minimumSizeHint() const
{
    return {kMinimumColumnWidth, heightForWidth(kMinimumColumnWidth)};
}

void StorefrontPriceGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const int columns = columnsFor(width());
    const int cellWidth = cellWidthAt(width());
    const int height = rowHeight();
    const QFont nameFont = Theme::font(Theme::TextStyle::caption);
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[i];
        // Cell 7 of a grid with 3 columns, counted from 0, goes to column 1 of row 2.
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const QRect box(column * (cellWidth + kColumnSpacing), row * (height + kRowSpacing), cellWidth, height);
        // The faint texts are made to read on what lies under them: the card, or the page's tint on it.
        const QColor panelFill = Theme::withOpacity(ViewTints::quaternaryFill(colours), 0.5);
        // The fill is translucent, so the colour that text is matched against is the fill laid
        // over the card.
        const QColor ground = cell.isPageStorefront ? Theme::composed(panelFill, Theme::secondaryBackground(colours))
                                                    : Theme::secondaryBackground(colours);
        if (cell.isPageStorefront) {
            QPainterPath panel;
            panel.addRoundedRect(QRectF(box), 5, 5);
            painter.fillPath(panel, panelFill);
        }
        const QRect inner = box.adjusted(kCellPaddingX, kCellPaddingY, -kCellPaddingX, -kCellPaddingY);

        painter.setFont(nameFont);
        painter.setPen(colours.color(QPalette::WindowText));
        // The painter's own metrics are used, so the name's font must already be set.
        const int flagWidth = painter.fontMetrics().horizontalAdvance(cell.flag);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, cell.flag);

        const QFont price = priceFont(cell.isCheapest);
        // The secondary level: small text at the faintest one loses its thin strokes below 4.5:1.
        const QColor priceColour = !cell.isAvailable ? Theme::readable(ViewTints::secondaryText(colours), ground)
                                   : cell.isCheapest ? ViewTints::color(ViewTints::Tint::green, colours)
                                                     : colours.color(QPalette::WindowText);
        painter.setFont(price);
        painter.setPen(priceColour);
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, cell.price);

        const int nameLeft = inner.left() + flagWidth + kItemSpacing;
        const int nameWidth = std::max(0, inner.right() - nameLeft);
        // The price has left its own font in the painter.
        painter.setFont(nameFont);
        painter.setPen(cell.isPageStorefront ? colours.color(QPalette::WindowText)
                                             : Theme::readable(ViewTints::secondaryText(colours), ground));
        painter.drawText(QRect(nameLeft, inner.top(), nameWidth, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         fittedName(cell, cellWidth));
    }
    // Comes after the cells, so that no tinted cell covers the ring.
    if (KeyboardFocusMark::isShownOn(*this)) {
        paintKeyboardRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), colours,
                          Theme::secondaryBackground(colours));
    }
}

void StorefrontPriceGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void StorefrontPriceGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace korvane
