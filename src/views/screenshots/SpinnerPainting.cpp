/*
 * Draws a single frame from the step alone and keeps nothing between calls, so the caller turns
 * the spinner by raising the step.
 */
#include "views/screenshots/SpinnerPainting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvane::SpinnerPainting {

namespace {

constexpr int kSpokes = 12;

} // namespace

void paint(QPainter& painter, const QRectF& rect, const QColor& color, int step)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    if (radius <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    QPen pen(color, std::max(1.5, radius / 5), Qt::SolidLine, Qt::RoundCap);
    // The remainder of a negative step is negative: -1 gives -1, then 11 after adding 12.
    const int leading = ((step % kSpokes) + kSpokes) % kSpokes;
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        const int behind = (leading - spoke + kSpokes) % kSpokes;
        QColor faded = color;
        // The last spoke, 11 behind, keeps 1 - 0.8 × 11 / 12, about 0.27 of the colour's alpha.
        faded.setAlphaF(color.alphaF() * (1.0 - 0.8 * behind / kSpokes));
        pen.setColor(faded);
        painter.setPen(pen);
        // The quarter turn back puts spoke 0 at the top.
        const double angle = 2 * M_PI * spoke / kSpokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(direction * radius * 0.45, direction * radius * 0.9);
    }
    painter.restore();
}

} // namespace korvane::SpinnerPainting
