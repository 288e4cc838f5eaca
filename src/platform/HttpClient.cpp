#include "platform/HttpClient.h"

#include "platform/CurlTransfer.h"
#include "platform/TransportError.h"
#include "platform/UrlPolicy.h"

#include <array>
#include <mutex>
#include <stdexcept>

namespace korvane {
namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
        initialiseCurlOnce();
        share = curl_share_init();
        if (share == nullptr) {
            throw std::runtime_error("cannot create the connection pool");
        }
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }

    ~Impl() { curl_share_cleanup(share); }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Impl*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
    }

    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Impl*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
    }
};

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
    const CurlTransfer::Settings settings{m_impl->share, &m_impl->clock, m_impl->options.idleTimeout,
                                          m_impl->options.maxBodyBytes};

    std::string url = request.url;
    for (int redirects = 0;; ++redirects) {
        // Checked before curl sees the address, so a refused one causes no traffic at all.
        if (!UrlPolicy::isFetchable(url)) {
            throw TransportError(TransportErrorCode::unsupportedUrl);
        }
        if (cancel.isCancelled()) {
            throw TransportError(TransportErrorCode::cancelled);
        }
        auto result = CurlTransfer::get(settings, url, headers, cancel);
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
