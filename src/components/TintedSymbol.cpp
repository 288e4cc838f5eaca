#include "components/TintedSymbol.h"

#include "components/IconTable.h"

#include <QPainter>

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

} // namespace korvane
