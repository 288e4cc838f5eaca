#include "components/TintedSymbol.h"

#include "components/IconTable.h"

#include <QPainter>
#include <algorithm>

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
