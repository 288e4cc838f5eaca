#include "components/Symbols.h"

#include "components/IconTable.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QStringBuilder>
#include <QSvgRenderer>

namespace korvane::Symbols {

namespace {

QPixmap render(const QString& name, const QSize& pixels, const QColor& color)
{
    QFile file(IconTable::resourcePath(name.toStdString()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray svg = file.readAll();
    svg.replace("currentColor", color.name(QColor::HexArgb).toLatin1());
    svg.replace("#fff", "#00000000");
    QSvgRenderer renderer(svg);
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return pixmap;
}

} // namespace

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (rect.size() * scale).toSize();
    if (pixels.isEmpty()) {
        return;
    }
    const QString key = QStringLiteral("korvane-symbol:") % name % QLatin1Char(':') % QString::number(pixels.width()) %
                        QLatin1Char('x') % QString::number(pixels.height()) % QLatin1Char(':') %
                        QString::number(color.rgba(), 16);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = render(name, pixels, color);
        if (picture.isNull()) {
            return;
        }
        QPixmapCache::insert(key, picture);
    }
    picture.setDevicePixelRatio(scale);
    painter.drawPixmap(rect.topLeft(), picture);
}

} // namespace korvane::Symbols
