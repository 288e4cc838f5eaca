/*
 * Turns store queries into URLs, sends them within a shared request window and decodes the replies
 * into apps. The query methods escape their values and pass them to request, which assembles and
 * checks the address, and fetch then runs the attempts, each of which first passes throttle. The
 * window's stamps are the state that changes from call to call, and a mutex guards them. Decoding
 * comes after fetch has returned, so a reply that cannot be decoded is reported at once and not
 * asked for again.
 */
#include "services/ITunesClient.h"

#include "models/DecodingError.h"
#include "models/SearchResponse.h"
#include "models/Url.h"
#include "platform/HttpCache.h"
#include "platform/TransportError.h"
#include "services/Chunked.h"
#include "services/ITunesError.h"

#include <algorithm>
#include <exception>

namespace korvane {

namespace {

using namespace std::chrono_literals;

constexpr auto kWindow = 60s;
// Added to each wait of the window, so that the oldest stamp is past the window, not just on its
// edge, when the thread wakes.
constexpr auto kWindowMargin = 500ms;
constexpr auto kMinimumWait = 500ms;
constexpr auto kRetryStep = 1500ms;

// Everything but the unreserved characters is escaped, so a term such as "C++" or "a&b=c" reaches the
// service as typed instead of turning into spaces or extra query items.
std::string percentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte from 0x80 up would be negative and its shift would
        // index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // High half first, then the low half: "+" is 0x2B and becomes "%2B".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// The service reads a list from one item with literal commas between the entries.
template <typename T, typename Encode>
std::string commaJoined(const std::vector<T>& values, Encode encode)
{
    std::string out;
    for (const auto& value : values) {
        if (!out.empty()) {
            out += ',';
        }
        out += encode(value);
    }
    return out;
}

// Without a usable network, or when the caller gave up, another attempt cannot help.
bool isRetryable(TransportErrorCode code)
{
    return code != TransportErrorCode::cancelled && code != TransportErrorCode::notConnected;
}

} // namespace

ITunesClient::ITunesClient()
    : ITunesClient(StoreHosts::fromEnvironment())
{}

ITunesClient::ITunesClient(StoreHosts hosts)
    : ITunesClient(std::move(hosts), Options())
{}

ITunesClient::ITunesClient(StoreHosts hosts, Options options)
    : m_hosts(std::move(hosts))
    , m_options(options)
    , m_clock(options.clock ? options.clock : &SteadyClock::shared())
    , m_sleeper(options.sleeper ? options.sleeper : &ThreadSleeper::shared())
{
    HttpClient::Options http;
    http.idleTimeout = options.requestTimeout;
    http.cache = HttpCache::shared();
    http.cachePolicy = CachePolicy::reloadRevalidatingCacheData;
    m_http = std::make_unique<HttpClient>(std::move(http));
}

ITunesClient::~ITunesClient() = default;

std::vector<ITunesApp> ITunesClient::search(const std::string& term, Platform platform, const std::string& country,
                                            int limit, const CancelToken& cancel)
{
    return request("/search",
                   {{"term", percentEncoded(term)},
                    {"entity", percentEncoded(searchEntity(platform))},
                    {"country", percentEncoded(country)},
                    {"limit", std::to_string(limit)}},
                   cancel);
}

std::vector<ITunesApp> ITunesClient::lookup(const std::vector<std::int64_t>& ids, const std::string& country,
                                            const CancelToken& cancel)
{
    std::vector<ITunesApp> results;
    // With 250 ids this makes requests of 100, 100 and 50, each taking its own place in the
    // window. If one of them fails, the exception leaves the method and the results gathered so
    // far are lost.
    for (const auto& chunk : chunked(ids, idsPerLookup)) {
        const std::string idList = commaJoined(chunk, [](std::int64_t id) { return std::to_string(id); });
        auto apps = request("/lookup", {{"id", idList}, {"country", percentEncoded(country)}}, cancel);
        std::move(apps.begin(), apps.end(), std::back_inserter(results));
    }
    return results;
}

std::vector<ITunesApp> ITunesClient::lookupBundleIds(const std::vector<std::string>& bundleIds,
                                                     const std::string& country, const CancelToken& cancel)
{
    std::vector<ITunesApp> results;
    for (const auto& chunk : chunked(bundleIds, idsPerLookup)) {
        // Each id is escaped before joining: a comma inside an id becomes "%2C", while the commas
        // between ids stay literal.
        const std::string idList = commaJoined(chunk, [](const std::string& id) { return percentEncoded(id); });
        auto apps =
            request("/lookup", {{"bundleId", idList}, {"country", percentEncoded(country)}, {"limit", "200"}}, cancel);
        std::move(apps.begin(), apps.end(), std::back_inserter(results));
    }
    return results;
}

std::vector<ITunesApp> ITunesClient::developerApps(std::int64_t developerId, const std::string& entity,
                                                   const std::string& country, const CancelToken& cancel)
{
    return request("/lookup",
                   {{"id", std::to_string(developerId)},
                    {"entity", percentEncoded(entity)},
                    {"country", percentEncoded(country)},
                    {"limit", "200"}},
                   cancel);
}

// Appends names and values as they are, so callers must have escaped the values already.
std::vector<ITunesApp> ITunesClient::request(const std::string& path, const std::vector<QueryItem>& items,
                                             const CancelToken& cancel)
{
    std::string url = m_hosts.searchBase + path;
    char separator = '?';
    for (const auto& item : items) {
        url += separator;
        url += item.name;
        url += '=';
        url += item.encodedValue;
        separator = '&';
    }
    if (!isValidUrl(url)) {
        throw ITunesError::invalidURL();
    }
    const std::string body = fetch(url, cancel);
    try {
        return decodeSearchResponse(body).results;
    } catch (const DecodingError& error) {
        // Wraps the error again to say which of the two kinds of reply could not be read.
        throw DecodingError::reading(path == "/search" ? "The store's search reply" : "The store's lookup reply",
                                     error);
    }
}

// Each pass ends in one of three ways: it returns the body, throws a failure that another attempt
// would not cure, or stores the failure and goes on to the count below. The last stored failure is
// what the caller gets when the attempts run out.
std::string ITunesClient::fetch(const std::string& url, const CancelToken& cancel)
{
    for (int attempt = 0;;) {
        // Inside the loop, so that a retry also takes a place in the window.
        throttle(cancel);
        std::exception_ptr failure;
        try {
            const HttpResponse response = m_http->get(url, cancel);
            if (response.isSuccess()) {
                return response.body;
            }
            // A status below 500 that is no success is final. ITunesError is not a TransportError,
            // so it passes the handler below and leaves the method.
            if (response.status < 500) {
                throw ITunesError::httpStatus(static_cast<int>(response.status));
            }
            // Stored instead of thrown, so that server errors and transport errors share the count
            // and the pause below.
            failure = std::make_exception_ptr(ITunesError::httpStatus(static_cast<int>(response.status)));
        } catch (const TransportError& error) {
            if (!isRetryable(error.code())) {
                throw;
            }
            failure = std::current_exception();
        }
        ++attempt;
        // Tested after the request, so even a setting of 0 or less sends one.
        if (attempt >= m_options.attempts) {
            std::rethrow_exception(failure);
        }
        // The pause grows with the count: 1.5 s after the first failure and 3 s after the second.
        // With three attempts the third failure is rethrown without a pause.
        m_sleeper->sleepFor(attempt * kRetryStep, HttpClient::orAbandoned(cancel));
    }
}

// Keeps a sliding window of stamps: old ones leave at the front, new ones join at the back, and a
// full window means waiting for the front one to expire.
void ITunesClient::throttle(const CancelToken& cancel)
{
    if (!m_options.limitRequests) {
        return;
    }
    for (;;) {
        std::chrono::nanoseconds wait{};
        {
            const std::lock_guard lock(m_mutex);
            const MonotonicTime now = m_clock->now();
            // A stamp exactly one window old still counts.
            while (!m_requestTimes.empty() && m_requestTimes.front() < now - kWindow) {
                m_requestTimes.pop_front();
            }
            if (m_requestTimes.size() < static_cast<std::size_t>(maxRequestsPerMinute)) {
                // Recorded under the same lock as the size test, so two threads cannot both take
                // the last place. The stamp stays even if the request then fails.
                m_requestTimes.push_back(now);
                return;
            }
            // With the oldest stamp at 10 s and the clock at 55 s, the wait is 10 + 60 + 0.5 - 55
            // = 15.5 s.
            wait = std::max<std::chrono::nanoseconds>(m_requestTimes.front() + kWindow + kWindowMargin - now,
                                                      kMinimumWait);
        }
        // The lock is released before sleeping, so other threads are not held up. The loop then
        // tests again, because another thread may have taken the freed place meanwhile.
        m_sleeper->sleepFor(wait, HttpClient::orAbandoned(cancel));
    }
}

} // namespace korvane
