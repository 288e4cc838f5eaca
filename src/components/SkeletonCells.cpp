/*
 * Lays out the loading placeholders as fixed offsets from the edges of a cell. Each paint method
 * works out its left edge and inner width from the padding, then draws its shapes through one
 * helper, which builds a SkeletonBlock for each. The same phase goes to every shape in a cell.
 * Cards, showcases and reviews first get a raised background; a list row has none.
 */
#include "components/SkeletonCells.h"

#include "components/SkeletonBlock.h"
#include "components/ViewTints.h"

#include <QPainter>
#include <QPainterPath>
#include <optional>

namespace korvane {

namespace {

/// Draws a block of a fixed size (or of the given full width) with its top-left corner at a point.
void block(QPainter& painter, double x, double y, std::optional<double> width, double fullWidth, double height,
           double radius, double phase, const QPalette& palette)
{
    // The frame has exactly the block's size, so the centring in SkeletonBlock::paint leaves it at
    // x, y. Without a width, the block takes `fullWidth` from the frame, and its band sweeps by
    // the flexible distance.
    const SkeletonBlock shape{width, height, radius};
    shape.paint(painter, QRectF(x, y, width.value_or(fullWidth), height), phase, palette);
}

void cardBackground(QPainter& painter, const QRectF& cell, double radius, const QPalette& palette)
{
    QPainterPath outline;
    outline.addRoundedRect(cell, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, ViewTints::raisedBackground(palette));
    painter.restore();
}

} // namespace

void SkeletonCard::paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette)
{
    cardBackground(painter, cell, 14, palette);
    const double x = cell.left() + 14;
    const double full = cell.width() - 28;
    double y = cell.top() + 14;
    block(painter, x, y, 96, full, 96, 21, phase, palette);
    y += 96 + 10;
    block(painter, x, y, std::nullopt, full, 11, 4, phase, palette);
    block(painter, x, y + 16, 90, full, 9, 4, phase, palette);
    block(painter, x, y + 30, 70, full, 9, 4, phase, palette);
    // Placed from the bottom edge, not from the lines above. In a cell 216 high it starts at 184,
    // and the last line ends at 159.
    block(painter, x, cell.bottom() - 14 - 18, 52, full, 18, 9, phase, palette);
}

void SkeletonRow::paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette)
{
    const double x = cell.left() + 10;
    const double middle = cell.center().y();
    block(painter, x, middle - 22, 44, 44, 44, 10, phase, palette);
    const double text = x + 44 + 12;
    // The two lines, 11 and 9 high with a gap of 5, are 25 together, so they start 12.5 above the
    // middle and the second starts 3.5 below it.
    block(painter, text, middle - 12.5, 190, 190, 11, 4, phase, palette);
    block(painter, text, middle + 3.5, 120, 120, 9, 4, phase, palette);
    const double price = cell.right() - 10 - 54;
    block(painter, price, middle - 9, 54, 54, 18, 9, phase, palette);
    block(painter, price - 12 - 60, middle - 4.5, 60, 60, 9, 4, phase, palette);
}

double SkeletonShowcase::height(double width)
{
    // Padding, icon, gap, screenshot area and padding, in the order paint() stacks them; the two
    // must change together. A width of 348 leaves 320 inside, so the area is 200 high and the cell
    // 306.
    return 14 + 64 + 14 + (width - 28) / 1.6 + 14;
}

void SkeletonShowcase::paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette)
{
    cardBackground(painter, cell, 16, palette);
    const double x = cell.left() + 14;
    const double full = cell.width() - 28;
    const double top = cell.top() + 14;
    block(painter, x, top, 64, 64, 64, 14, phase, palette);
    const double text = x + 64 + 12;
    block(painter, text, top, 170, 170, 13, 4, phase, palette);
    block(painter, text, top + 19, 120, 120, 10, 4, phase, palette);
    block(painter, text, top + 35, 90, 90, 9, 4, phase, palette);
    block(painter, cell.right() - 14 - 54, top, 54, 54, 18, 9, phase, palette);
    block(painter, x, top + 64 + 14, std::nullopt, full, full / 1.6, 10, phase, palette);
}

void SkeletonReviewCard::paint(QPainter& painter, const QRectF& cell, double phase, const QPalette& palette)
{
    // The steps below add up to kHeight: 12 + 11 + 7 + 9 + 7 + 9 + 7 + 9 + 12 = 83. A changed line
    // or gap needs that constant changed too.
    cardBackground(painter, cell, 10, palette);
    const double x = cell.left() + 12;
    const double full = cell.width() - 24;
    double y = cell.top() + 12;
    block(painter, x, y, 160, full, 11, 4, phase, palette);
    y += 11 + 7;
    block(painter, x, y, std::nullopt, full, 9, 4, phase, palette);
    y += 9 + 7;
    block(painter, x, y, std::nullopt, full, 9, 4, phase, palette);
    y += 9 + 7;
    block(painter, x, y, 220, full, 9, 4, phase, palette);
}

} // namespace korvane
