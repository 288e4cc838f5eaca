/*
 * Draws one rounded placeholder and the light band over it. The phase becomes a shift in pixels,
 * scaled by the block's own fixed width or else by a constant, and that shift moves both the
 * gradient and the area it fills.
 */
#include "components/SkeletonBlock.h"

#include "components/ViewTints.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace korvane {

QSizeF SkeletonBlock::sizeIn(const QSizeF& frame) const
{
    return {width.value_or(frame.width()), height.value_or(frame.height())};
}

double SkeletonBlock::bandOffset(double phase) const
{
    return phase * width.value_or(kFlexibleSweep);
}

void SkeletonBlock::paint(QPainter& painter, const QRectF& frame, double phase, const QPalette& palette) const
{
    QRectF shape(QPointF(), sizeIn(frame.size()));
    shape.moveCenter(frame.center());
    QPainterPath outline;
    outline.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(outline);
    painter.fillPath(outline, ViewTints::quaternaryFill(palette));
    const double offset = bandOffset(phase);
    QLinearGradient band(shape.left() + offset, 0, shape.right() + offset, 0);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 71));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    // Only the overlap is filled, as the gradient's end colours are transparent anyway. For a
    // block 100 wide at phase 0.5, the band covers the right half.
    painter.fillRect(shape.translated(offset, 0).intersected(shape), band);
    painter.restore();
}

} // namespace korvane
