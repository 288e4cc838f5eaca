#pragma once

#include "components/ImageMemoryCache.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class ArtworkFetcher;

/// Every store picture the windows show comes through one loader: bytes from the artwork fetcher
/// (disk cache, one request per address at a time), decoded off the main thread, and kept decoded
/// in a bounded memory cache. Requests for an address already being loaded wait for that load.
/// Main thread only.
class ImageLoader
{
public:
    static constexpr std::size_t kMaxImages = 800;
    static constexpr std::size_t kMaxCost = std::size_t{128} * 1024 * 1024;

    /// The process's loader, built on first use with the default disk cache.
    static ImageLoader& shared();

    explicit ImageLoader(std::shared_ptr<ArtworkFetcher> fetcher);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    /// The decoded image, or nothing when the address is refused, the load fails or the bytes are no image.
    /// A load runs to its end and fills the cache even when no one waits for it any more.
    QCoro::Task<std::optional<QImage>> image(std::string url);

    /// The raw bytes, through the disk cache but never decoded nor kept in memory.
    QCoro::Task<std::optional<QByteArray>> fetchData(std::string url);

    std::optional<QImage> cachedImage(const std::string& url);

    std::size_t inFlightCount() const { return m_inFlight.size(); }

private:
    QFuture<std::optional<QImage>> startLoad(const std::string& url);

    std::shared_ptr<ArtworkFetcher> m_fetcher;
    ImageMemoryCache m_cache{kMaxImages, kMaxCost};

    struct Load
    {
        std::uint64_t id;
        QFuture<std::optional<QImage>> result;
    };

    std::map<std::string, Load> m_inFlight;
    std::uint64_t m_nextLoadId = 0;
    QThreadPool m_pool;
    /// Runs the end of each load on the main thread.
    QObject m_context;
};

} // namespace korvane
