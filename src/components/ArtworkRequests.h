#pragma once

#include "platform/CancelToken.h"

#include <QImage>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace korvane {

class ImageLoader;

/// The icons of a record list's rows: an image held by the loader answers at once, else one load per
/// address starts and `arrived` names the address when its image is there. An address whose load
/// failed is not asked again. Main thread.
class ArtworkRequests
{
public:
    /// The loader must outlive the requests.
    ArtworkRequests(std::function<void(const std::string& url)> arrived, ImageLoader& loader);
    ~ArtworkRequests();
    ArtworkRequests(const ArtworkRequests&) = delete;
    ArtworkRequests& operator=(const ArtworkRequests&) = delete;

    /// The QImage for the address, or an empty value while it loads, without an address or after a failure.
    QVariant image(const std::optional<std::string>& url);

private:
    void finished(const std::string& url, bool loaded);

    ImageLoader& m_loader;
    std::function<void(const std::string&)> m_arrived;
    std::shared_ptr<ArtworkRequests*> m_alive;
    /// Cancelled with the requests: icons still waiting for their turn are not loaded.
    CancelToken m_gone;
    std::set<std::string> m_loading;
    std::set<std::string> m_failed;
};

} // namespace korvane
