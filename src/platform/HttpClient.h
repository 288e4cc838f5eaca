#pragma once

#include "platform/CachePolicy.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/HttpResponse.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class HttpCache;

struct HttpRequest
{
    std::string url;
    /// Sent after the client's own headers.
    HttpHeaders headers;
};

/// GET requests over libcurl with one connection pool per client. Only https addresses are fetched,
/// and plain http only to a loopback host; redirects are followed under the same rule. Certificates
/// are always checked. With a cache, each address of a redirect chain is looked up and stored on its
/// own, and redirects themselves are never stored. Safe to call from several threads at once.
class HttpClient
{
public:
    /// While one lives, every transfer of every client ends at once as cancelled, those under way
    /// and those asked for: for the application that ends, which must not wait on a slow store.
    class AllAbandoned
    {
    public:
        AllAbandoned();
        ~AllAbandoned();
        AllAbandoned(const AllAbandoned&) = delete;
        AllAbandoned& operator=(const AllAbandoned&) = delete;
    };

    /// The caller's token, cancelled as well once transfers are abandoned (AllAbandoned): what every
    /// wait on the store between transfers (a request window, a back-off) waits on, so that it ends
    /// with them whatever token its caller gave. Cancelled at once while they are abandoned.
    static CancelToken orAbandoned(const CancelToken& cancel);

    struct Options
    {
        /// The longest wait for the next bytes of a response, connecting included.
        std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
        /// The longest a whole request may take, redirects included, however steadily bytes arrive;
        /// by default four times the idle time-out. Reported as a time-out.
        std::optional<std::chrono::milliseconds> deadline;
        /// The largest body accepted, counted after content decoding.
        std::size_t maxBodyBytes = std::size_t{64} * 1024 * 1024;
        /// Sent with every request.
        HttpHeaders headers;
        int maxRedirects = 10;
        /// Consulted and filled by get(); nothing is cached when null.
        std::shared_ptr<HttpCache> cache;
        CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
    };

    HttpClient();
    /// The clock measures idle time and the deadline; it must outlive the client.
    explicit HttpClient(Options options, const Clock& clock = SteadyClock::shared());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const Options& options() const;

    /// Returns the response whatever its status; throws TransportError when there is none
    /// (refused address, network failure, idle time-out or deadline, cancellation, body over the cap), and
    /// std::invalid_argument for a header that would break the request.
    HttpResponse get(const HttpRequest& request, const CancelToken& cancel = CancelToken()) const;
    HttpResponse get(const std::string& url, const CancelToken& cancel = CancelToken()) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace korvane
