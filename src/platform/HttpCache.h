#pragma once

#include "models/Date.h"
#include "platform/CachedResponse.h"
#include "platform/DiskCache.h"
#include "platform/HttpResponse.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace korvane {

/// A private HTTP cache for GET answers, keyed by address: a memory tier that drops the least
/// recently used answers past its capacity, over a disk tier that drops the oldest files past its
/// own. An answer is kept unless it says no-store or "Vary: *", has a status that needs explicit
/// freshness and gives none, or is larger than 5% of the disk capacity; the memory tier also skips
/// answers over 5% of its own. HttpClient consults and fills it; see CachePolicy. Safe to call
/// from several threads.
class HttpCache
{
public:
    struct Options
    {
        std::size_t memoryCapacity = std::size_t{64} * 1024 * 1024;
        std::size_t diskCapacity = std::size_t{512} * 1024 * 1024;
        /// Nothing is kept on disk when empty.
        std::filesystem::path directory;
        /// Wall-clock time, for the age of stored answers.
        std::function<Date()> now = Date::now;
    };

    /// $XDG_CACHE_HOME/Korvane/HTTP.
    static std::filesystem::path defaultDirectory();

    /// Default capacities in the default folder.
    HttpCache();
    explicit HttpCache(Options options);

    /// Replaces the process-wide cache. Clients built afterwards from the default settings use it;
    /// the command-line tool installs none, so its clients keep nothing.
    static void installShared(std::shared_ptr<HttpCache> cache);
    /// The installed cache, or null.
    static std::shared_ptr<HttpCache> shared();

    /// The stored answer to a GET of the address with these request headers.
    std::optional<CachedResponse> lookup(const std::string& url, const HttpHeaders& requestHeaders);
    bool isFresh(const CachedResponse& entry) const;
    /// Keeps a complete answer when it may be kept, else forgets what was stored for the address.
    void store(const std::string& url, const HttpHeaders& requestHeaders, const HttpResponse& response);
    /// The stored answer, brought up to date by the 304 that confirmed it, and kept again.
    HttpResponse revalidated(const std::string& url, CachedResponse entry, const HttpResponse& notModified);

private:
    struct MemoryEntry
    {
        std::shared_ptr<const CachedResponse> entry;
        std::list<std::string>::iterator recent;
    };

    void keep(const std::string& url, const CachedResponse& entry);
    /// A copy read from disk does not replace one that a newer answer put in memory meanwhile.
    void keepInMemory(const std::string& url, std::shared_ptr<const CachedResponse> entry, bool replace);
    void forget(const std::string& url);
    void forgetInMemory(const std::string& url);

    using MemoryMap = std::unordered_map<std::string, MemoryEntry>;
    /// With m_mutex held.
    void eraseInMemory(MemoryMap::iterator it);

    Options m_options;
    DiskCache m_disk;
    mutable std::mutex m_mutex;
    MemoryMap m_memory;
    /// Most recently used first.
    std::list<std::string> m_recent;
    std::size_t m_memoryBytes = 0;
};

} // namespace korvane
