#include "components/TintedSymbol.h"

#include "components/IconTable.h"

#include <QPainter>

namespace korvane {

QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio,
                     Symbols::Weight weight)
{
    QPixmap canvas(QSize(size, size) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // A name the table does not know shows the placeholder, as the icon table's icons do.
    const bool known = IconTable::contains(symbolName.toStdString());
    Symbols::paint(painter, known ? symbolName : QStringLiteral("app.dashed"), QRectF(0, 0, size, size), colour,
                   weight);
    return canvas;
}

} // namespace korvane
