#pragma once

#include "platform/CancelToken.h"
#include "platform/DiskCache.h"
#include "platform/HttpClient.h"

#include <cstddef>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace korvane {

/// Downloads the raw bytes of store images. Answers from its disk cache first, whatever the age of
/// the entry; simultaneous loads of one address share one request; only 2xx bodies are kept. Image
/// addresses come from store data, so only https ones are loaded.
/// Safe to call from several threads.
class ArtworkFetcher
{
public:
    struct Options
    {
        /// The disk cache folder; nothing is kept on disk when empty.
        std::filesystem::path cacheDir;
        std::size_t maxDiskBytes = std::size_t{512} * 1024 * 1024;
        /// The largest image body accepted.
        std::size_t maxImageBytes = std::size_t{32} * 1024 * 1024;
        /// Also loads plain http from this machine (a test's fake store); otherwise https only.
        bool allowLoopbackHttp = false;
    };

    /// $XDG_CACHE_HOME/Korvane/Artwork.
    static std::filesystem::path defaultCacheDir();

    ArtworkFetcher();
    explicit ArtworkFetcher(Options options);

    /// The body of a 2xx answer, or nothing for a refused address, a failed or cancelled request or
    /// another status. The token of the caller that starts a download cancels it for everyone who
    /// joined it.
    std::optional<std::string> fetch(const std::string& url, const CancelToken& cancel = CancelToken());

    /// Callers waiting for a download right now (the one that started it included).
    std::size_t waitingCallers() const;

    /// The cache file of an address: a hash of it, so no outside text reaches the path.
    std::filesystem::path cacheFile(const std::string& url) const;

private:
    struct Download
    {
        std::shared_future<std::optional<std::string>> result;
        std::size_t waiting = 0;
    };

    std::optional<std::string> download(const std::string& url, const CancelToken& cancel);

    Options m_options;
    HttpClient m_http;
    mutable std::mutex m_mutex;
    std::map<std::string, Download> m_inFlight;
    DiskCache m_disk;
};

} // namespace korvane
