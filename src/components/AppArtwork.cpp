#include "components/AppArtwork.h"

#include "app/ImageLoader.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "models/ITunesApp.h"
#include "models/Url.h"
#include "services/ArtworkAddress.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStringBuilder>
#include <cmath>

namespace korvane {

namespace {

constexpr double kCornerRatio = 0.22;
constexpr double kSymbolRatio = 0.35;

QPainterPath roundedSquare(const QRectF& rect)
{
    QPainterPath path;
    const double radius = kCornerRatio * rect.width();
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

AppArtwork::AppArtwork(std::optional<std::string> url, double size, ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_size(size)
    , m_loader(loader)
{
    setFixedSize(sizeHint());
}

QSize AppArtwork::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_size));
    return {side, side};
}

std::optional<std::string> AppArtwork::artworkUrl(const ITunesApp& app)
{
    const auto& chosen =
        app.artworkUrl512 ? app.artworkUrl512 : (app.artworkUrl100 ? app.artworkUrl100 : app.artworkUrl60);
    if (!chosen || !isValidUrl(*chosen)) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<std::string> AppArtwork::sizedUrl(const std::optional<std::string>& url, double size, double scale)
{
    if (!url) {
        return std::nullopt;
    }
    const auto pixels = static_cast<int>(std::round(size * std::max(1.0, scale)));
    return resizedSquareArtwork(*url, pixels);
}

std::optional<std::string> AppArtwork::sizedUrl() const
{
    return sizedUrl(m_url, m_size, devicePixelRatioF());
}

void AppArtwork::setUrl(std::optional<std::string> url)
{
    if (url == m_url) {
        return;
    }
    m_url = std::move(url);
    m_image.reset();
    m_task.cancel();
    if (isVisible()) {
        load();
    }
    update();
}

void AppArtwork::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void AppArtwork::load()
{
    const auto address = sizedUrl();
    if (!address) {
        m_image.reset();
        return;
    }
    if (auto cached = m_loader.cachedImage(*address)) {
        m_image = std::move(cached);
        update();
        return;
    }
    m_task.run(
        QString::fromStdString(*address),
        [&loader = m_loader, address = *address](const CancelToken& cancel) { return loader.image(address, cancel); },
        [this](std::optional<QImage> image) {
            m_image = std::move(image);
            update();
        });
}

void AppArtwork::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(m_size, m_size)), m_image ? &*m_image : nullptr, palette());
}

void AppArtwork::paint(QPainter& painter, const QRectF& placed, const QImage* image, const QPalette& palette)
{
    // The rounded icon is composed once per image, side and display scale and then copied: lists draw
    // many icons on every paint, and clipping to a rounded shape is costly.
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool hasImage = image && !image->isNull();
    const QString key =
        QStringLiteral("korvane-artwork:") %
        (hasImage ? QString::number(image->cacheKey())
                  : QStringLiteral("placeholder-") % QString::number(Theme::quaternary(palette).rgba(), 16) %
                        QLatin1Char('-') % QString::number(Theme::tertiary(palette).rgba(), 16)) %
        QLatin1Char(':') % QString::number(placed.width()) % QLatin1Char(':') % QString::number(scale) %
        QLatin1Char(':') % QString::number(Theme::separator(palette).rgba(), 16);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap((placed.size() * scale).toSize());
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter draw(&picture);
        compose(draw, QRectF(QPointF(0, 0), placed.size()), hasImage ? image : nullptr, palette);
        draw.end();
        QPixmapCache::insert(key, picture);
    }
    // On whole pixels the picture is copied rather than resampled.
    painter.drawPixmap(QPointF(std::round(placed.x()), std::round(placed.y())), picture);
}

void AppArtwork::compose(QPainter& painter, const QRectF& rect, const QImage* image, const QPalette& palette)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = roundedSquare(rect);
    if (image) {
        painter.setClipPath(shape, Qt::IntersectClip);
        // Fill: the image covers the square, the excess is cut off.
        QSizeF drawn = QSizeF(image->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(0, 0), drawn);
        target.moveCenter(rect.center());
        painter.drawImage(target, *image);
        painter.setClipping(false);
    } else {
        painter.fillPath(shape, Theme::quaternary(palette));
        const double side = kSymbolRatio * rect.width();
        QRectF symbol(QPointF(0, 0), QSizeF(side, side));
        symbol.moveCenter(rect.center());
        Symbols::paint(painter, QStringLiteral("app.dashed"), symbol, Theme::tertiary(palette));
    }
    // The inner border: half a point inside the edge.
    painter.setPen(QPen(Theme::withOpacity(Theme::separator(palette), 0.5), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedSquare(rect.adjusted(0.25, 0.25, -0.25, -0.25)));
}

} // namespace korvane
