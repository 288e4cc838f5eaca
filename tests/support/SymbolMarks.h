#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <algorithm>
#include <cstdlib>

namespace korvane::test {

/// The pixels in the middle half of `area` (a symbol's square) that stand well apart from `tint`: where
/// a filled symbol drawn in `tint` keeps its inner mark (a tick, an arrow, a "!"), its ground shows
/// through there; a symbol filled over whole shows none.
inline int markPixels(const QImage& image, const QRect& area, const QColor& tint)
{
    const QRect middle = area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4)
                             .intersected(image.rect());
    int marks = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int apart = std::max({std::abs(pixel.red() - tint.red()), std::abs(pixel.green() - tint.green()),
                                        std::abs(pixel.blue() - tint.blue())});
            marks += apart >= 96 ? 1 : 0;
        }
    }
    return marks;
}

/// The part of a symbol's square `area` that `units` names on the grid of 24 units the symbols are drawn
/// on: where a filled symbol's inner mark lies, clear of its fill's edge.
inline QRect symbolPart(const QRectF& area, const QRectF& units)
{
    const double unit = area.width() / 24;
    return QRectF(area.left() + units.left() * unit, area.top() + units.top() * unit, units.width() * unit,
                  units.height() * unit)
        .toAlignedRect();
}

/// The pixels of `area` drawn in (about) `colour`: how much of a symbol is in the colour it should have.
inline int pixelsOfColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int near = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int apart = std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                              std::abs(pixel.blue() - colour.blue());
            near += apart < 60 ? 1 : 0;
        }
    }
    return near;
}

} // namespace korvane::test
