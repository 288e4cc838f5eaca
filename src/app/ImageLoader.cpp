#include "app/ImageLoader.h"

#include "services/ArtworkFetcher.h"

#include <QCoroFuture>
#include <QtConcurrent>
#include <algorithm>
#include <mutex>
#include <vector>

namespace korvane {

/// The tokens of everyone waiting for one load: added on the main thread, read on the lane when the
/// load's turn comes.
class ImageLoader::Askers
{
public:
    /// False once the load has been dropped: the asker needs a load of its own.
    bool add(CancelToken token)
    {
        std::lock_guard lock(m_mutex);
        if (m_dropped) {
            return false;
        }
        m_tokens.push_back(std::move(token));
        return true;
    }

    /// False, and the load is dropped for good, when every asker has cancelled.
    bool stillWanted()
    {
        std::lock_guard lock(m_mutex);
        m_dropped = std::ranges::all_of(m_tokens, [](const CancelToken& token) { return token.isCancelled(); });
        return !m_dropped;
    }

private:
    std::mutex m_mutex;
    std::vector<CancelToken> m_tokens;
    bool m_dropped = false;
};

ImageLoader::ImageLoader(std::shared_ptr<ArtworkFetcher> fetcher)
    : m_fetcher(std::move(fetcher))
    , m_alive(std::make_shared<ImageLoader*>(this))
{
    m_lane.setMaxThreadCount(kParallelLoads);
}

ImageLoader::~ImageLoader()
{
    // Cancelled transfers end within moments and queued loads return without starting, so the wait
    // is short even when an image host never answers.
    m_closing.cancel();
    m_lane.waitForDone();
}

std::optional<QImage> ImageLoader::cachedImage(const std::string& url)
{
    return m_cache.find(url);
}

QCoro::Task<std::optional<QImage>> ImageLoader::image(std::string url, CancelToken cancel)
{
    if (auto cached = m_cache.find(url)) {
        co_return cached;
    }
    const Load load = join(url, cancel);
    const std::weak_ptr<ImageLoader*> alive = m_alive;
    auto image = co_await load.result;
    if (const auto loader = alive.lock()) {
        (*loader)->finishLoad(url, load.id, image);
    }
    co_return image;
}

const ImageLoader::Load& ImageLoader::join(const std::string& url, const CancelToken& cancel)
{
    if (const auto it = m_inFlight.find(url); it != m_inFlight.end() && it->second.askers->add(cancel)) {
        return it->second;
    }
    return m_inFlight[url] = startLoad(url, cancel);
}

ImageLoader::Load ImageLoader::startLoad(const std::string& url, const CancelToken& cancel)
{
    auto askers = std::make_shared<Askers>();
    askers->add(cancel);
    auto decoded =
        QtConcurrent::run(&m_lane, [fetcher = m_fetcher, url, askers, closing = m_closing]() -> std::optional<QImage> {
            if (closing.isCancelled() || !askers->stillWanted()) {
                return std::nullopt;
            }
            const auto bytes = fetcher->fetch(url, closing);
            if (!bytes) {
                return std::nullopt;
            }
            QImage image = QImage::fromData(QByteArray::fromStdString(*bytes));
            if (image.isNull()) {
                return std::nullopt;
            }
            return image;
        });
    return {m_nextLoadId++, std::move(askers), std::move(decoded)};
}

// Every waiter of a load comes here; the first one ends it.
void ImageLoader::finishLoad(const std::string& url, std::uint64_t id, const std::optional<QImage>& image)
{
    const auto it = m_inFlight.find(url);
    if (it == m_inFlight.end() || it->second.id != id) {
        return;
    }
    m_inFlight.erase(it);
    if (image) {
        m_cache.insert(url, *image);
    }
}

QCoro::Task<std::optional<QByteArray>> ImageLoader::fetchData(std::string url)
{
    auto bytes =
        QtConcurrent::run(&m_lane, [fetcher = m_fetcher, url, closing = m_closing]() -> std::optional<QByteArray> {
            if (closing.isCancelled()) {
                return std::nullopt;
            }
            auto body = fetcher->fetch(url, closing);
            if (!body) {
                return std::nullopt;
            }
            return QByteArray::fromStdString(*body);
        });
    co_return co_await bytes;
}

} // namespace korvane
