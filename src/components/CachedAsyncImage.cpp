/*
 * Paints the image of one address scaled into the widget, with a placeholder child standing in
 * while there is none. A change of address marks a load as pending, and it starts at once if the
 * widget is visible, else in showEvent(). Cached images are set directly; others arrive from a
 * detached coroutine, which drops its result if the widget is gone or the address has changed
 * since.
 */
#include "components/CachedAsyncImage.h"

#include "app/ImageLoader.h"

#include <QPainter>
#include <QPointer>

namespace korvane {

CachedAsyncImage::CachedAsyncImage(std::optional<std::string> url, ContentMode contentMode,
                                   const PlaceholderBuilder& placeholder, ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_contentMode(contentMode)
    , m_placeholder(placeholder ? placeholder(this) : new QWidget(this))
    , m_loader(loader)
{
    if (m_url) {
        setImage(m_loader.cachedImage(*m_url));
    } else {
        setImage(std::nullopt);
    }
}

CachedAsyncImage::~CachedAsyncImage()
{
    m_addressShown.cancel();
}

void CachedAsyncImage::setUrl(std::optional<std::string> url)
{
    if (url == m_url) {
        return;
    }
    m_url = std::move(url);
    // A load started at generation 4 finds 5 here and is dropped, even if the address has
    // meanwhile changed back to its own.
    ++m_generation;
    m_addressShown.cancel();
    // The cancelled token would stop the next load too, so each address gets its own.
    m_addressShown = CancelToken();
    m_loadPending = true;
    if (isVisible()) {
        startLoad();
    }
}

void CachedAsyncImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loadPending) {
        startLoad();
    }
}

// Runs when the widget first shows and on each address change while shown.
void CachedAsyncImage::startLoad()
{
    m_loadPending = false;
    if (!m_url) {
        setImage(std::nullopt);
        return;
    }
    // Without a cached image, the previous one stays up until the load ends.
    if (auto cached = m_loader.cachedImage(*m_url)) {
        setImage(std::move(cached));
        return;
    }
    // Runs on by itself; the widget may be gone or showing another address when it ends.
    load(m_loader, *m_url, QPointer<CachedAsyncImage>(this), m_generation, m_addressShown);
}

QCoro::Task<> CachedAsyncImage::load(ImageLoader& loader, std::string url, QPointer<CachedAsyncImage> self,
                                     std::uint64_t generation, CancelToken cancel)
{
    auto image = co_await loader.image(std::move(url), std::move(cancel));
    if (self && self->m_generation == generation) {
        self->setImage(std::move(image));
    }
}

void CachedAsyncImage::setImage(std::optional<QImage> image)
{
    m_image = std::move(image);
    // A failed load gives no image and so brings the placeholder back.
    m_placeholder->setVisible(!m_image);
    update();
}

void CachedAsyncImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_placeholder->setGeometry(rect());
}

void CachedAsyncImage::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_image || m_image->isNull()) {
        return;
    }
    const auto mode = m_contentMode == ContentMode::fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
    // In a 100x100 widget a 400x200 image becomes 100x50 with fit, leaving bands above and below;
    // otherwise 200x100, its sides cut off by the clip.
    const QSize size = m_image->size().scaled(this->size(), mode);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawImage(target, *m_image);
}

} // namespace korvane
