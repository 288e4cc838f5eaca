#include "services/ArtworkFetcher.h"

#include "platform/AppPaths.h"
#include "platform/UrlPolicy.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace korvane {

namespace {

std::uint64_t fnv1a(const std::string& text, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    return hash;
}

std::string hex(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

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

ArtworkFetcher::ArtworkFetcher(Options options)
    : m_options(std::move(options))
    , m_http(httpOptions(m_options.maxImageBytes))
{}

std::optional<std::string> ArtworkFetcher::fetch(const std::string& url)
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
        auto& entry = m_inFlight[url];
        if (entry.waiting == 0) {
            owner.emplace();
            entry.result = owner->get_future().share();
        }
        ++entry.waiting;
        result = entry.result;
    }
    if (owner) {
        std::optional<std::string> body;
        try {
            body = download(url);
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
    return m_options.cacheDir / (hex(fnv1a(url, 0xcbf29ce484222325ULL)) + hex(fnv1a(url, 0x84222325cbf29ce4ULL)));
}

std::optional<std::string> ArtworkFetcher::download(const std::string& url)
{
    if (auto cached = readCache(url)) {
        return cached;
    }
    const auto response = m_http.get(url);
    if (!response.isSuccess()) {
        return std::nullopt;
    }
    writeCache(url, response.body);
    return response.body;
}

// A cache file holds the address, a newline and the body; the address is compared on reading so
// two addresses with one hash never answer for each other.
std::optional<std::string> ArtworkFetcher::readCache(const std::string& url) const
{
    if (m_options.cacheDir.empty()) {
        return std::nullopt;
    }
    std::ifstream in(cacheFile(url), std::ios::binary);
    std::string storedUrl;
    if (!in || !std::getline(in, storedUrl) || storedUrl != url) {
        return std::nullopt;
    }
    std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return body;
}

void ArtworkFetcher::writeCache(const std::string& url, const std::string& body)
{
    if (m_options.cacheDir.empty() || url.find('\n') != std::string::npos) {
        return;
    }
    std::lock_guard lock(m_diskMutex);
    std::error_code error;
    std::filesystem::create_directories(m_options.cacheDir, error);
    const auto file = cacheFile(url);
    auto temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << url << '\n' << body;
        if (!out.flush()) {
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return;
    }
    if (m_diskBytes) {
        *m_diskBytes += url.size() + 1 + body.size();
    }
    trimCache();
}

// Deletes the oldest files until the folder is back under three quarters of its cap. The folder is
// measured once, then counted along as files are written.
void ArtworkFetcher::trimCache()
{
    if (m_diskBytes && *m_diskBytes <= m_options.maxDiskBytes) {
        return;
    }

    struct Entry
    {
        std::filesystem::path path;
        std::filesystem::file_time_type time;
        std::uintmax_t size;
    };

    std::vector<Entry> entries;
    std::size_t total = 0;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(m_options.cacheDir, error)) {
        std::error_code itemError;
        if (item.is_regular_file(itemError)) {
            entries.push_back({item.path(), item.last_write_time(itemError), item.file_size(itemError)});
            total += entries.back().size;
        }
    }
    if (total > m_options.maxDiskBytes) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
        for (const auto& entry : entries) {
            if (total <= m_options.maxDiskBytes / 4 * 3) {
                break;
            }
            if (std::filesystem::remove(entry.path, error)) {
                total -= entry.size;
            }
        }
    }
    m_diskBytes = total;
}

} // namespace korvane
