#pragma once

#include "components/Contrast.h"

#include <QImage>
#include <QRect>
#include <algorithm>

namespace korvane::test {

/// How far the pixel of `image` inside `area` that stands out most from `ground` stands out (1: none).
inline double strongestContrast(const QImage& image, const QRect& area, const QColor& ground)
{
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            strongest = std::max(strongest, Theme::contrast(image.pixelColor(x, y), ground));
        }
    }
    return strongest;
}

} // namespace korvane::test
