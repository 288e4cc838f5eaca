#include "components/Symbols.h"

#include "components/IconTable.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QStringBuilder>
#include <QSvgRenderer>

namespace korvane::Symbols {

namespace {

void renderInto(QPixmap& pixmap, const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

// The symbol as one colour: its shape, minus the white cut-outs, filled with the colour. The cut-outs
// are drawn in white in the SVG; here they are taken out of the shape so that what lies under the
// symbol shows through them.
QPixmap render(const QString& name, const QSize& pixels, const QColor& color, Weight weight)
{
    QFile file(IconTable::resourcePath(name.toStdString()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray source = file.readAll();
    // The symbols are drawn with lines of two units in 24; a light one takes a little over one, a bold
    // one three.
    if (weight == Weight::light) {
        source.replace("stroke-width=\"2\"", "stroke-width=\"1.25\"");
    } else if (weight == Weight::bold) {
        source.replace("stroke-width=\"2\"", "stroke-width=\"3\"");
    }
    QByteArray shape = source;
    shape.replace("currentColor", "#000000").replace("#fff", "#000000");
    QByteArray cutouts = source;
    cutouts.replace("currentColor", "none").replace("#fff", "#000000");

    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    renderInto(pixmap, shape);
    QPixmap holes(pixels);
    holes.fill(Qt::transparent);
    renderInto(holes, cutouts);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawPixmap(0, 0, holes);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, Weight weight)
{
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (rect.size() * scale).toSize();
    if (pixels.isEmpty()) {
        return;
    }
    const QString key = QStringLiteral("korvane-symbol:") % name % QLatin1Char(':') % QString::number(pixels.width()) %
                        QLatin1Char('x') % QString::number(pixels.height()) % QLatin1Char(':') %
                        QString::number(color.rgba(), 16) %
                        (weight == Weight::light  ? QStringLiteral(":light")
                         : weight == Weight::bold ? QStringLiteral(":bold")
                                                  : QString());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = render(name, pixels, color, weight);
        if (picture.isNull()) {
            return;
        }
        QPixmapCache::insert(key, picture);
    }
    picture.setDevicePixelRatio(scale);
    painter.drawPixmap(rect.topLeft(), picture);
}

} // namespace korvane::Symbols
