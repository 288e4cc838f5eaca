#include "platform/HttpClient.h"

#include "platform/CurlLibrary.h"
#include "platform/CurlTransfer.h"
#include "platform/HttpCache.h"
#include "platform/StoreWaitCap.h"
#include "platform/TransportError.h"
#include "platform/UrlPolicy.h"

#include <array>
#include <mutex>
#include <stdexcept>

namespace korvane {
namespace {

// A request that keeps receiving bytes still ends after this many idle time-outs.
constexpr int kDeadlineIdleTimeouts = 4;

bool breaksHeaderLine(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void checkHeaders(const HttpHeaders& headers)
{
    for (const auto& [name, value] : headers) {
        if (name.empty() || name.find_first_of(": \t") != std::string::npos || breaksHeaderLine(name) ||
            breaksHeaderLine(value)) {
            throw std::invalid_argument("malformed request header: " + name);
        }
    }
}

// Cancelled while transfers are abandoned; a fresh one once they are no longer.
struct Abandonment
{
    std::mutex mutex;
    int count = 0;
    CancelToken token;
};

Abandonment& abandonment()
{
    static Abandonment shared;
    return shared;
}

} // namespace

struct HttpClient::Impl
{
    Options options;
    const Clock& clock;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    Impl(Options opts, const Clock& clk)
        : options(std::move(opts))
        , clock(clk)
    {
        const CurlLibrary& curl = CurlLibrary::get();
        share = curl.share_init();
        if (share == nullptr) {
            throw std::runtime_error("cannot create the connection pool");
        }
        curl.share_setopt(share, CURLSHOPT_LOCKFUNC, lock);
        curl.share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock);
        curl.share_setopt(share, CURLSHOPT_USERDATA, this);
        curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }

    ~Impl() { CurlLibrary::get().share_cleanup(share); }

    CurlTransfer::Settings settings(MonotonicTime deadline) const
    {
        return {share, &clock, StoreWaitCap::applied(options.idleTimeout), deadline, options.maxBodyBytes};
    }

    MonotonicTime deadlineFromNow() const
    {
        const auto idle = StoreWaitCap::applied(options.idleTimeout);
        return clock.now() + options.deadline.value_or(kDeadlineIdleTimeouts * idle);
    }

    // One exchange with one address, answered or made conditional by the cache as the policy allows.
    CurlTransfer::Result exchange(const std::string& url, const HttpHeaders& headers, const CancelToken& cancel,
                                  MonotonicTime deadline) const
    {
        if (!options.cache) {
            return CurlTransfer::get(settings(deadline), url, headers, cancel);
        }
        HttpCache& cache = *options.cache;
        std::optional<CachedResponse> stored;
        if (options.cachePolicy != CachePolicy::reloadIgnoringLocalCacheData) {
            stored = cache.lookup(url, headers);
        }
        // The shared cache may hold a body larger than this client accepts.
        if (stored && stored->response.body.size() > options.maxBodyBytes) {
            stored.reset();
        }
        if (stored && options.cachePolicy == CachePolicy::useProtocolCachePolicy && cache.isFresh(*stored)) {
            return {std::move(stored->response), std::nullopt};
        }
        const auto validators = stored ? stored->validators() : HttpHeaders();
        auto sent = headers;
        sent.insert(sent.end(), validators.begin(), validators.end());
        auto result = CurlTransfer::get(settings(deadline), url, sent, cancel);
        if (result.redirect) {
            return result;
        }
        if (stored && !validators.empty() && result.response.status == 304) {
            result.response = cache.revalidated(url, std::move(*stored), result.response);
        } else {
            cache.store(url, headers, result.response);
        }
        return result;
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Impl*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
    }

    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Impl*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
    }
};

HttpClient::AllAbandoned::AllAbandoned()
{
    CurlTransfer::abandon(true);
    Abandonment& shared = abandonment();
    const std::lock_guard lock(shared.mutex);
    if (shared.count++ == 0) {
        shared.token.cancel();
    }
}

HttpClient::AllAbandoned::~AllAbandoned()
{
    CurlTransfer::abandon(false);
    Abandonment& shared = abandonment();
    const std::lock_guard lock(shared.mutex);
    if (--shared.count == 0) {
        shared.token = CancelToken();
    }
}

CancelToken HttpClient::orAbandoned(const CancelToken& cancel)
{
    Abandonment& shared = abandonment();
    const std::lock_guard lock(shared.mutex);
    return CancelToken::eitherOf(cancel, shared.token);
}

HttpClient::HttpClient()
    : HttpClient(Options())
{}

HttpClient::HttpClient(Options options, const Clock& clock)
    : m_impl(std::make_unique<Impl>(std::move(options), clock))
{
    checkHeaders(m_impl->options.headers);
}

HttpClient::~HttpClient() = default;

const HttpClient::Options& HttpClient::options() const
{
    return m_impl->options;
}

HttpResponse HttpClient::get(const std::string& url, const CancelToken& cancel) const
{
    return get(HttpRequest{url, {}}, cancel);
}

HttpResponse HttpClient::get(const HttpRequest& request, const CancelToken& cancel) const
{
    checkHeaders(request.headers);
    HttpHeaders headers = m_impl->options.headers;
    headers.insert(headers.end(), request.headers.begin(), request.headers.end());
    std::string url = request.url;
    const MonotonicTime deadline = m_impl->deadlineFromNow();
    for (int redirects = 0;; ++redirects) {
        // Checked before curl sees the address, so a refused one causes no traffic at all.
        if (!UrlPolicy::isFetchable(url)) {
            throw TransportError(TransportErrorCode::unsupportedUrl);
        }
        if (cancel.isCancelled()) {
            throw TransportError(TransportErrorCode::cancelled);
        }
        auto result = m_impl->exchange(url, headers, cancel, deadline);
        if (!result.redirect) {
            return std::move(result.response);
        }
        if (redirects >= m_impl->options.maxRedirects) {
            throw TransportError(TransportErrorCode::tooManyRedirects);
        }
        url = std::move(*result.redirect);
    }
}

} // namespace korvane
