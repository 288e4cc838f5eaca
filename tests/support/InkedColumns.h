#pragma once

#include <QImage>
#include <QWidget>
#include <algorithm>

namespace korvane::test {

/// Where a widget's drawing is inked across: the first and last columns, in device pixels, whose
/// pixels differ from its top-left pixel (its ground), and the picture's device pixel ratio.
struct InkedColumns
{
    int first = 0;
    int last = -1;
    double ratio = 1;
};

inline InkedColumns inkedColumns(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    const QRgb ground = image.pixel(0, 0);
    InkedColumns ink{image.width(), -1, image.devicePixelRatio()};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground) {
                ink.first = std::min(ink.first, x);
                ink.last = std::max(ink.last, x);
            }
        }
    }
    return ink;
}

} // namespace korvane::test
