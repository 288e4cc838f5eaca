#include "components/ClearFieldButton.h"

#include "components/Theme.h"

#include <QEvent>
#include <QPainter>

namespace korvane {

ClearFieldButton::ClearFieldButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    refreshIcon();
}

QPixmap ClearFieldButton::symbol(const QPalette& palette, int size, qreal devicePixelRatio)
{
    QPixmap canvas(QSize(size, size) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // The proportions of a 24-unit symbol: a circle of radius 9.5, a cross 6 wide with strokes of 2.
    const double unit = size / 24.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::tertiary(palette));
    painter.drawEllipse(QPointF(12 * unit, 12 * unit), 9.5 * unit, 9.5 * unit);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(QPen(Qt::black, 2 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9 * unit, 9 * unit), QPointF(15 * unit, 15 * unit));
    painter.drawLine(QPointF(15 * unit, 9 * unit), QPointF(9 * unit, 15 * unit));
    return canvas;
}

void ClearFieldButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshIcon();
    }
}

void ClearFieldButton::refreshIcon()
{
    const int side = std::max(iconSize().width(), iconSize().height());
    setIcon(QIcon(symbol(palette(), side, devicePixelRatioF())));
}

} // namespace korvane
