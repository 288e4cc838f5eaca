#pragma once

#include <QPalette>
#include <QRectF>
#include <optional>

class QPainter;

namespace korvane {

/// One grey placeholder shape with a light band sweeping across it.
struct SkeletonBlock
{
    /// The band of a block without a fixed width moves this far per unit of phase.
    static constexpr double kFlexibleSweep = 260;

    std::optional<double> width;
    std::optional<double> height;
    double cornerRadius = 4;

    /// The block's size in a frame: fixed dimensions as given, the others the frame's.
    QSizeF sizeIn(const QSizeF& frame) const;

    /// How far the band is moved right at this phase.
    double bandOffset(double phase) const;

    /// Draws the block at the top-left of `frame` (centred in it when smaller).
    void paint(QPainter& painter, const QRectF& frame, double phase, const QPalette& palette) const;
};

} // namespace korvane
