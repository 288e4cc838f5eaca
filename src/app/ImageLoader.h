#pragma once

#include "app/ImageMemoryCache.h"
#include "platform/CancelToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QImage>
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
/// Loads have a lane of their own, a few at a time, and never occupy the pool the services share:
/// a slow or offline image host holds up nothing but pictures. Destroying the loader cancels the
/// transfers under way instead of waiting for them to end. Main thread only.
class ImageLoader
{
public:
    static constexpr std::size_t kMaxImages = 800;
    static constexpr std::size_t kMaxCost = std::size_t{128} * 1024 * 1024;
    /// Downloads block a thread of the lane each; a few in parallel keep a scrolling list fed.
    static constexpr int kParallelLoads = 6;

    explicit ImageLoader(std::shared_ptr<ArtworkFetcher> fetcher);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    /// The decoded image, or nothing when the address is refused, the load fails or is dropped, or the
    /// bytes are no image. The asker cancels its token when it no longer needs the image (its view is
    /// gone): a load whose askers have all cancelled by the time its turn comes is dropped. A load that
    /// has started runs to its end and fills the cache even when no one waits for it any more.
    QCoro::Task<std::optional<QImage>> image(std::string url, CancelToken cancel = CancelToken());

    /// The raw bytes, through the disk cache but never decoded nor kept in memory.
    QCoro::Task<std::optional<QByteArray>> fetchData(std::string url);

    std::optional<QImage> cachedImage(const std::string& url);

    std::size_t inFlightCount() const { return m_inFlight.size(); }

private:
    class Askers;

    struct Load
    {
        std::uint64_t id;
        std::shared_ptr<Askers> askers;
        QFuture<std::optional<QImage>> result;
    };

    const Load& join(const std::string& url, const CancelToken& cancel);
    Load startLoad(const std::string& url, const CancelToken& cancel);
    void finishLoad(const std::string& url, std::uint64_t id, const std::optional<QImage>& image);

    std::shared_ptr<ArtworkFetcher> m_fetcher;
    ImageMemoryCache m_cache{kMaxImages, kMaxCost};
    std::map<std::string, Load> m_inFlight;
    std::uint64_t m_nextLoadId = 0;
    /// Tells the loads that resume after the loader is gone to leave it alone.
    std::shared_ptr<ImageLoader*> m_alive;
    /// Cancelled when the loader goes: transfers under way end and queued loads never start.
    CancelToken m_closing;
    QThreadPool m_lane;
};

} // namespace korvane
