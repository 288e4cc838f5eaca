#include "platform/HttpCache.h"

#include "platform/AppPaths.h"
#include "platform/CacheControl.h"

namespace korvane {

namespace {

// An answer larger than this share of the disk capacity is not kept; memory applies it to its own.
constexpr std::size_t kLargestShare = 20;

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<HttpCache>& sharedCache()
{
    static std::shared_ptr<HttpCache> cache;
    return cache;
}

HttpCache::Options defaultOptions()
{
    HttpCache::Options options;
    options.directory = HttpCache::defaultDirectory();
    return options;
}

} // namespace

std::filesystem::path HttpCache::defaultDirectory()
{
    return AppPaths::cacheDir() / "HTTP";
}

HttpCache::HttpCache()
    : HttpCache(defaultOptions())
{}

HttpCache::HttpCache(Options options)
    : m_options(std::move(options))
    , m_disk({m_options.directory, m_options.diskCapacity, m_options.diskCapacity / kLargestShare})
{}

void HttpCache::installShared(std::shared_ptr<HttpCache> cache)
{
    std::lock_guard lock(sharedMutex());
    sharedCache() = std::move(cache);
}

std::shared_ptr<HttpCache> HttpCache::shared()
{
    std::lock_guard lock(sharedMutex());
    return sharedCache();
}

std::optional<CachedResponse> HttpCache::lookup(const std::string& url, const HttpHeaders& requestHeaders)
{
    std::shared_ptr<const CachedResponse> found;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_memory.find(url);
        if (it != m_memory.end()) {
            m_recent.splice(m_recent.begin(), m_recent, it->second.recent);
            found = it->second.entry;
        }
    }
    if (!found) {
        const auto blob = m_disk.read(url);
        if (!blob) {
            return std::nullopt;
        }
        auto decoded = CachedResponse::decoded(*blob, url);
        if (!decoded) {
            m_disk.remove(url);
            return std::nullopt;
        }
        found = std::make_shared<const CachedResponse>(std::move(*decoded));
        keepInMemory(url, found, false);
    }
    if (!found->matchesVary(requestHeaders)) {
        return std::nullopt;
    }
    return *found;
}

bool HttpCache::isFresh(const CachedResponse& entry) const
{
    return entry.isFresh(m_options.now());
}

void HttpCache::store(const std::string& url, const HttpHeaders& requestHeaders, const HttpResponse& response)
{
    // Partial and not-modified answers say nothing about a stored complete one.
    if (response.status == 206 || response.status == 304 || response.status < 200) {
        return;
    }
    auto entry = CachedResponse::keeping(response, requestHeaders, m_options.now());
    entry.response.url = url;
    if (entry.mayBeStored(m_options.now())) {
        keep(url, entry);
    } else {
        forget(url);
    }
}

HttpResponse HttpCache::revalidated(const std::string& url, CachedResponse entry, const HttpResponse& notModified)
{
    entry.refresh(notModified, m_options.now());
    if (CacheControl::of(entry.response.headers).noStore) {
        forget(url);
    } else {
        keep(url, entry);
    }
    return std::move(entry.response);
}

void HttpCache::keep(const std::string& url, const CachedResponse& entry)
{
    const auto blob = entry.encoded();
    if (blob.size() > m_disk.options().maxEntryBytes) {
        forget(url);
        return;
    }
    keepInMemory(url, std::make_shared<const CachedResponse>(entry), true);
    m_disk.write(url, blob);
}

void HttpCache::keepInMemory(const std::string& url, std::shared_ptr<const CachedResponse> entry, bool replace)
{
    const auto bytes = entry->byteSize();
    std::lock_guard lock(m_mutex);
    const auto it = m_memory.find(url);
    if (it != m_memory.end()) {
        if (!replace) {
            return;
        }
        eraseInMemory(it);
    }
    if (bytes > m_options.memoryCapacity / kLargestShare) {
        return;
    }
    m_recent.push_front(url);
    m_memory.emplace(url, MemoryEntry{std::move(entry), m_recent.begin()});
    m_memoryBytes += bytes;
    while (m_memoryBytes > m_options.memoryCapacity) {
        eraseInMemory(m_memory.find(m_recent.back()));
    }
}

void HttpCache::forget(const std::string& url)
{
    forgetInMemory(url);
    m_disk.remove(url);
}

void HttpCache::forgetInMemory(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_memory.find(url);
    if (it != m_memory.end()) {
        eraseInMemory(it);
    }
}

void HttpCache::eraseInMemory(MemoryMap::iterator it)
{
    m_memoryBytes -= it->second.entry->byteSize();
    m_recent.erase(it->second.recent);
    m_memory.erase(it);
}

} // namespace korvane
