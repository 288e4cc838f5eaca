/*
 * Answers an icon from the loader's cache, or starts a detached load for its address and answers
 * empty meanwhile. The load comes back through a weak pointer to finished(), which reports the
 * address or notes its failure. The image itself is not handed over: the caller asks image()
 * again.
 */
#include "components/ArtworkRequests.h"

#include "app/ImageLoader.h"

namespace korvane {

namespace {

// Runs on by itself; the weak pointer tells whether the requests are still there when the image comes.
QCoro::Task<> load(ImageLoader& loader, std::string url, std::weak_ptr<ArtworkRequests*> alive, CancelToken gone,
                   std::function<void(ArtworkRequests&, const std::string&, bool)> done)
{
    const auto image = co_await loader.image(url, std::move(gone));
    if (const auto requests = alive.lock()) {
        done(**requests, url, image.has_value());
    }
}

} // namespace

ArtworkRequests::ArtworkRequests(std::function<void(const std::string&)> arrived, ImageLoader& loader)
    : m_loader(loader)
    , m_arrived(std::move(arrived))
    , m_alive(std::make_shared<ArtworkRequests*>(this))
{}

ArtworkRequests::~ArtworkRequests()
{
    m_gone.cancel();
}

QVariant ArtworkRequests::image(const std::optional<std::string>& url)
{
    if (!url || url->empty()) {
        return {};
    }
    if (auto image = m_loader.cachedImage(*url)) {
        return *image;
    }
    // insert() is true only for an address not yet loading, so ten rows sharing one start a single
    // load.
    if (!m_failed.contains(*url) && m_loading.insert(*url).second) {
        load(m_loader, *url, m_alive, m_gone, [](ArtworkRequests& requests, const std::string& arrived, bool loaded) {
            requests.finished(arrived, loaded);
        });
    }
    return {};
}

void ArtworkRequests::finished(const std::string& url, bool loaded)
{
    // Without this, an address whose image has left the cache could not be loaded again.
    m_loading.erase(url);
    if (!loaded) {
        m_failed.insert(url);
        return;
    }
    m_arrived(url);
}

} // namespace korvane
