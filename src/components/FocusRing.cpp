#include "components/FocusRing.h"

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
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.restore();
}

} // namespace korvane
