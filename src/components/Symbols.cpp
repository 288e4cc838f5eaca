#include "components/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QStringBuilder>

namespace korvane::Symbols {

QIcon icon(const QString& name)
{
    const QString file = QStringLiteral(":/icons/") % name % QStringLiteral(".svg");
    if (!QFile::exists(file)) {
        return QIcon();
    }
    return QIcon(file);
}

QIcon icon(const QString& name, const QColor& color)
{
    const QIcon source = icon(name);
    if (source.isNull()) {
        return source;
    }
    QIcon tinted;
    for (int side : {16, 24, 32, 48}) {
        QPixmap pixmap = source.pixmap(QSize(side, side));
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
        tint.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}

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
    QPixmap tinted;
    if (!QPixmapCache::find(key, &tinted)) {
        const QIcon source = icon(name);
        if (source.isNull()) {
            return;
        }
        tinted = source.pixmap(pixels);
        tinted.setDevicePixelRatio(1.0);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color);
        tint.end();
        QPixmapCache::insert(key, tinted);
    }
    tinted.setDevicePixelRatio(scale);
    painter.drawPixmap(rect.topLeft(), tinted);
}

} // namespace korvane::Symbols
