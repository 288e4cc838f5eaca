/*
 * Draws the outlines that mark keyboard focus. The other functions settle colour, frame and radius
 * and end in the overload that takes a QColor, which does the drawing and restores the painter's
 * state.
 */
#include "components/FocusRing.h"

#include "components/Contrast.h"

#include <QPainter>

namespace korvane {

void paintFocusRing(QPainter& painter, const QRectF& frame, double radius, const QPalette& palette)
{
    paintFocusRing(painter, frame, radius, palette.color(QPalette::Highlight));
}

void paintFocusRing(QPainter& painter, const QRectF& frame, double radius, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide straddles its path, so a path inset by 1 paints from the frame's edge to 2
    // inside it; a radius of 8 becomes 7 on that path.
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.restore();
}

void paintKeyboardRing(QPainter& painter, const QRectF& frame, const QPalette& palette, const QColor& ground)
{
    const QColor ring = Theme::readable(palette.color(QPalette::Highlight), ground, Theme::kControlContrast);
    paintFocusRing(painter, frame, 3, ring);
}

void paintKeyboardRingOverPicture(QPainter& painter, const QRectF& frame, double radius, const QPalette& palette)
{
    // White stands 3:1 from every colour up to a luminance of 0.3, a shade 9:1 from white from every
    // colour above it.
    constexpr double kDeepShade = 9.0;
    paintFocusRing(painter, frame, radius, Theme::readable(palette.color(QPalette::Highlight), Qt::white, kDeepShade));
    // Starts 2 further in, where the shaded ring ends, so the two touch without overlapping.
    paintFocusRing(painter, frame.adjusted(2, 2, -2, -2), radius - 2, QColor(Qt::white));
}

} // namespace korvane
