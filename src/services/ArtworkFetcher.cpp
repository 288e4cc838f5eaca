/*
 * Loads image bytes by address and lets callers that want the same address at the same time share
 * one download. The first caller puts an entry in m_inFlight and runs download, which tries the
 * disk cache before the network; later callers wait on the entry's shared future. m_mutex guards
 * the map and is not held while a download runs, so a slow image does not block the start of
 * others.
 */
#include "services/ArtworkFetcher.h"

#include "platform/AppPaths.h"
#include "platform/UrlPolicy.h"

namespace korvane {

namespace {

HttpClient::Options httpOptions(std::size_t maxBytes)
{
    HttpClient::Options options;
    options.maxBodyBytes = maxBytes;
    return options;
}

} // namespace

std::filesystem::path ArtworkFetcher::defaultCacheDir()
{
    return AppPaths::cacheDir() / "Artwork";
}

ArtworkFetcher::ArtworkFetcher()
    : ArtworkFetcher(Options{defaultCacheDir()})
{}

// Members are initialised in the order the class declares them. m_options has to stay ahead of
// m_http and m_disk, which read from it.
ArtworkFetcher::ArtworkFetcher(Options options)
    : m_options(std::move(options))
    , m_http(httpOptions(m_options.maxImageBytes))
    , m_disk({m_options.cacheDir, m_options.maxDiskBytes, m_options.maxImageBytes})
{}

std::optional<std::string> ArtworkFetcher::fetch(const std::string& url, const CancelToken& cancel)
{
    const bool allowed = UrlPolicy::isHttps(url) ||
                         (m_options.allowLoopbackHttp && UrlPolicy::isFetchable(url) && UrlPolicy::isLoopback(url));
    if (!allowed) {
        return std::nullopt;
    }
    std::shared_future<std::optional<std::string>> result;
    std::optional<std::promise<std::optional<std::string>>> owner;
    {
        std::lock_guard lock(m_mutex);
        // A new address gets an entry with a waiting count of zero, which makes this caller the
        // owner of the download.
        auto& entry = m_inFlight[url];
        if (entry.waiting == 0) {
            owner.emplace();
            entry.result = owner->get_future().share();
        }
        ++entry.waiting;
        // Copied under the lock, because the owner may erase the entry before this caller reads
        // the result.
        result = entry.result;
    }
    if (owner) {
        std::optional<std::string> body;
        // Any exception becomes an empty answer. If it escaped, the entry would stay in the map
        // and those waiting would get a broken promise.
        try {
            body = download(url, cancel);
        } catch (...) {
            body.reset();
        }
        {
            // Removed before the result is published, so a later load finds the disk cache.
            std::lock_guard lock(m_mutex);
            m_inFlight.erase(url);
        }
        owner->set_value(std::move(body));
    }
    // Joiners need no bookkeeping of their own: the entry goes when the download ends.
    auto body = result.get();
    return body;
}

std::size_t ArtworkFetcher::waitingCallers() const
{
    std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    for (const auto& [url, entry] : m_inFlight) {
        count += entry.waiting;
    }
    return count;
}

std::filesystem::path ArtworkFetcher::cacheFile(const std::string& url) const
{
    return m_disk.fileFor(url);
}

std::optional<std::string> ArtworkFetcher::download(const std::string& url, const CancelToken& cancel)
{
    if (auto cached = m_disk.read(url)) {
        return cached;
    }
    const auto response = m_http.get(url, cancel);
    if (!response.isSuccess()) {
        return std::nullopt;
    }
    m_disk.write(url, response.body);
    return response.body;
}

} // namespace korvane
