/*
 * Answers picture requests from the decoded cache first, then from a load already under way, and
 * starts a new load only when neither has the address. Fetching and decoding run on the loader's
 * own pool; a continuation on m_context's thread then clears the in-flight entry and fills the
 * cache. Cache and map are therefore touched on one thread and need no lock.
 */
#include "components/ImageLoader.h"

#include "services/ArtworkFetcher.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace korvane {

ImageLoader& ImageLoader::shared()
{
    static ImageLoader loader(std::make_shared<ArtworkFetcher>());
    return loader;
}

ImageLoader::ImageLoader(std::shared_ptr<ArtworkFetcher> fetcher)
    : m_fetcher(std::move(fetcher))
{
    // Downloads block a worker each; a few in parallel keep a scrolling list fed.
    m_pool.setMaxThreadCount(6);
}

ImageLoader::~ImageLoader()
{
    // No worker may still run when the members go, since m_context is destroyed before the pool.
    m_pool.waitForDone();
}

std::optional<QImage> ImageLoader::cachedImage(const std::string& url)
{
    return m_cache.find(url);
}

QCoro::Task<std::optional<QImage>> ImageLoader::image(std::string url)
{
    if (auto cached = m_cache.find(url)) {
        co_return cached;
    }
    QFuture<std::optional<QImage>> result;
    if (const auto it = m_inFlight.find(url); it != m_inFlight.end()) {
        result = it->second.result;
    } else {
        result = startLoad(url);
    }
    co_return co_await result;
}

QFuture<std::optional<QImage>> ImageLoader::startLoad(const std::string& url)
{
    const auto id = m_nextLoadId++;
    // The worker takes its own reference to the fetcher and a copy of the address, and touches no
    // member.
    auto decoded = QtConcurrent::run(&m_pool, [fetcher = m_fetcher, url]() -> std::optional<QImage> {
        const auto bytes = fetcher->fetch(url);
        if (!bytes) {
            return std::nullopt;
        }
        QImage image = QImage::fromData(QByteArray::fromStdString(*bytes));
        if (image.isNull()) {
            return std::nullopt;
        }
        return image;
    });
    auto finished = decoded.then(&m_context, [this, url, id](std::optional<QImage> image) {
        // The id keeps a finishing load from erasing a later load's entry for the same address.
        if (const auto it = m_inFlight.find(url); it != m_inFlight.end() && it->second.id == id) {
            m_inFlight.erase(it);
        }
        if (image) {
            m_cache.insert(url, *image);
        }
        return image;
    });
    // A continuation that has already run found no entry to erase, so one stored now would stay in
    // the map.
    if (!finished.isFinished()) {
        m_inFlight[url] = {id, finished};
    }
    return finished;
}

QCoro::Task<std::optional<QByteArray>> ImageLoader::fetchData(std::string url)
{
    auto bytes = QtConcurrent::run(&m_pool, [fetcher = m_fetcher, url]() -> std::optional<QByteArray> {
        auto body = fetcher->fetch(url);
        if (!body) {
            return std::nullopt;
        }
        return QByteArray::fromStdString(*body);
    });
    co_return co_await bytes;
}

} // namespace korvane
