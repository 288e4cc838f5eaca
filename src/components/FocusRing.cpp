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
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.restore();
}

void paintKeyboardRing(QPainter& painter, const QRectF& frame, const QPalette& palette, const QColor& ground)
{
    const QColor ring = Theme::readable(palette.color(QPalette::Highlight), ground, Theme::kControlContrast);
    paintFocusRing(painter, frame, 3, ring);
}

} // namespace korvane
