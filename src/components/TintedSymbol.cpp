#include "components/TintedSymbol.h"

#include "components/IconTable.h"

#include <QPainter>
#include <algorithm>

namespace korvane {

QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio)
{
    QPixmap canvas(QSize(size, size) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    IconTable::icon(symbolName.toStdString()).paint(&painter, QRect(0, 0, size, size));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(0, 0, size, size), colour);
    return canvas;
}

QPixmap circledSymbol(const QString& glyphName, const QColor& circle, const QColor& glyph, int size,
                      qreal devicePixelRatio)
{
    QPixmap canvas(QSize(size, size) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(QRectF(0, 0, size, size));
    const int inner = std::max(1, qRound(size * 0.62));
    const int offset = (size - inner) / 2;
    painter.drawPixmap(QRect(offset, offset, inner, inner), tintedSymbol(glyphName, glyph, inner, devicePixelRatio));
    return canvas;
}

} // namespace korvane
