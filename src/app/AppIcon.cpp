/*
 * Draws the icon with QPainter at run time. make() calls draw() once for each listed size, so the
 * ring and star are computed for that size, not scaled from one bitmap.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace korvane::AppIcon {

namespace {

QPixmap draw(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x3a, 0x7b, 0xd5);
    // The ring's width follows the size, about 1.14 at 16 pixels and 9.1 at 128; the floor of 1
    // takes hold only below 14.
    const double pen = std::max(1.0, size / 14.0);
    painter.setPen(QPen(ink, pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(pen, pen, size - 2 * pen, size - 2 * pen));

    QPainterPath star;
    const QPointF centre(size / 2.0, size / 2.0);
    const double outer = size * 0.3;
    const double inner = outer * 0.45;
    // Ten corners 36 degrees apart, alternating outer and inner radius; the start at -90 degrees
    // points up because y grows downwards.
    for (int point = 0; point < 10; ++point) {
        const double radius = point % 2 == 0 ? outer : inner;
        const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
        const QPointF corner = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        point == 0 ? star.moveTo(corner) : star.lineTo(corner);
    }
    star.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(star);
    return pixmap;
}

} // namespace

QIcon make()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        icon.addPixmap(draw(size));
    }
    return icon;
}

} // namespace korvane::AppIcon
