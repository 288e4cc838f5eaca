#include "components/Symbols.h"

#include "components/Contrast.h"
#include "components/IconTable.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QStringBuilder>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace korvane::Symbols {

namespace {

// The symbols are drawn on a square of 24 units.
constexpr double kSymbolUnits = 24;

void renderInto(QPixmap& pixmap, const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

// The thinnest a line is drawn, in device pixels: a thinner line covers no pixel nearly whole, and a
// mark drawn only in partly covered pixels takes the colour of what lies around it. Much thicker, a
// small cross or tick fills up into a blob.
constexpr double kThinnestLine = 1.25;

// At most this many device pixels wide, a symbol is drawn from its small drawing where it has one
// (resources/icons/small): the same shape with a larger, heavier inner mark, so that a cross or a tick
// keeps its shape in the few pixels a badge or a chip gives it.
constexpr int kSmallDrawingPixels = 16;

// The document with every line at least `least` units wide.
QByteArray withLinesAtLeast(const QByteArray& source, double least)
{
    static const QRegularExpression width(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    QString text = QString::fromUtf8(source);
    QString widened;
    qsizetype copied = 0;
    for (auto it = width.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        widened += QStringView(text).mid(copied, match.capturedStart() - copied);
        widened += QStringLiteral("stroke-width=\"%1\"").arg(std::max(match.captured(1).toDouble(), least));
        copied = match.capturedEnd();
    }
    widened += QStringView(text).mid(copied);
    return widened.toUtf8();
}

QByteArray readDrawing(const QString& name, int pixels)
{
    if (pixels <= kSmallDrawingPixels) {
        QFile small(QStringLiteral(":/icons/small/") + name + QStringLiteral(".svg"));
        if (small.open(QIODevice::ReadOnly)) {
            return small.readAll();
        }
    }
    QFile file(IconTable::resourcePath(name.toStdString()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The symbol as one colour, its inner mark in another: the shape filled with `color`, and the parts the
// SVG draws in white (a tick, an arrow, a "!") drawn over it in black or white, whichever stands out
// more from the colour, so that the mark reads on its fill whatever lies beneath the symbol.
QPixmap render(const QString& name, const QSize& pixels, const QColor& color, Weight weight)
{
    const QByteArray source = drawing(name, pixels.width(), weight);
    if (source.isEmpty()) {
        return {};
    }
    QByteArray shape = source;
    shape.replace("currentColor", "#000000").replace("#fff", "#000000");
    QByteArray mark = source;
    mark.replace("currentColor", "none").replace("#fff", "#000000");

    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    renderInto(pixmap, shape);
    QPixmap inner(pixels);
    inner.fill(Qt::transparent);
    renderInto(inner, mark);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    QPainter markPainter(&inner);
    markPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    markPainter.fillRect(inner.rect(), Theme::extremeAgainst(color));
    markPainter.end();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(0, 0, inner);
    return pixmap;
}

// `point` moved to the nearest whole device pixel, so that the picture drawn there keeps its pixels
// rather than being smudged over two.
QPointF onDevicePixels(const QPainter& painter, QPointF point)
{
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        return point;
    }
    const QPointF device = toDevice.map(point);
    return toDevice.inverted().map(QPointF(std::round(device.x()), std::round(device.y())));
}

} // namespace

QByteArray drawing(const QString& name, int pixels, Weight weight)
{
    QByteArray source = readDrawing(name, pixels);
    // The symbols are drawn with lines of two units in 24; a light one takes a little over one, a bold
    // one three.
    if (weight == Weight::light) {
        source.replace("stroke-width=\"2\"", "stroke-width=\"1.25\"");
    } else if (weight == Weight::bold) {
        source.replace("stroke-width=\"2\"", "stroke-width=\"3\"");
    }
    return pixels > 0 ? withLinesAtLeast(source, kThinnestLine * kSymbolUnits / pixels) : source;
}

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
    painter.drawPixmap(onDevicePixels(painter, rect.topLeft()), picture);
}

} // namespace korvane::Symbols
