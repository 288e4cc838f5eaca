/*
 * Fetches app details, review pages and editorial stories from the catalog and decodes them into
 * models. Each of the three calls builds a checked address and passes it through fetchRequired to
 * send, which does the retries. A missing address, a status without success and an unreadable
 * reply all leave as exceptions. App details and stories are also kept in memory in maps guarded
 * by m_mutex; review pages are not.
 */
#include "services/CatalogClient.h"

#include "models/CatalogEditorialResponse.h"
#include "models/CatalogEnrichmentResponse.h"
#include "models/CatalogReviewsPage.h"
#include "models/DecodingError.h"
#include "platform/HttpCache.h"
#include "platform/StoreHosts.h"
#include "platform/TransportError.h"
#include "services/CatalogAddress.h"
#include "services/ITunesError.h"

#include <chrono>
#include <cmath>

namespace korvane {

namespace {

// Both HTTP clients share one cache and send the same user agent; they differ in idle timeout and
// cache policy.
HttpClient::Options sessionOptions(std::chrono::seconds idleTimeout, CachePolicy policy)
{
    HttpClient::Options options;
    options.idleTimeout = idleTimeout;
    options.headers = {{"User-Agent", CatalogClient::userAgent}};
    options.cache = HttpCache::shared();
    options.cachePolicy = policy;
    return options;
}

std::string key(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const auto& part : parts) {
        out += (out.empty() ? "" : "-") + part;
    }
    return out;
}

} // namespace

CatalogClient::CatalogClient()
    : CatalogClient(Options{StoreHosts::fromEnvironment().webBase, nullptr, nullptr})
{}

// A null sleeper or random source in the options selects the shared one, so a caller can replace
// either to control the waits between attempts.
CatalogClient::CatalogClient(Options options)
    : m_webBase(std::move(options.webBase))
    , m_sleeper(options.sleeper ? *options.sleeper : ThreadSleeper::shared())
    , m_retries(options.retries)
    , m_random(options.random ? *options.random : SystemRandomSource::shared())
    , m_http(sessionOptions(std::chrono::seconds(20), CachePolicy::useProtocolCachePolicy))
    // The purchase check always asks the store; its answers may still be stored.
    , m_purchasesHttp(sessionOptions(std::chrono::seconds(60), CachePolicy::reloadIgnoringLocalCacheData))
{}

// Repeats a request while its status is worth another attempt, and after transport errors if the
// rule allows it. The last response is returned whatever its status, so callers have to check it,
// as successBody does.
HttpResponse CatalogClient::send(const HttpClient& http, const std::string& url, RetryRule rule,
                                 const CancelToken& cancel) const
{
    if (!m_retries) {
        // The rule is a copy, so cutting it to one attempt affects this call alone.
        rule.attempts = 1;
    }
    for (int attempt = 0;;) {
        if (rule.retriesTransport) {
            cancel.throwIfCancelled();
        }
        try {
            HttpResponse response = http.get(url, cancel);
            // attempt counts the tries already finished. With three attempts allowed, the third
            // runs with attempt at 2, and 2 + 1 >= 3 returns its response even if it is a 503.
            if (!CatalogAddress::isRetryable(response.status) || attempt + 1 >= rule.attempts) {
                return response;
            }
        } catch (const TransportError& error) {
            // A cancelled request is never repeated, whatever the rule says, and leaves as
            // CancelledError so callers can tell it from a network failure.
            if (error.code() == TransportErrorCode::cancelled) {
                throw CancelledError();
            }
            if (!rule.retriesTransport || attempt + 1 >= rule.attempts) {
                throw;
            }
        }
        ++attempt;
        // attempt has already been raised, so the base wait is 2 seconds after the first try and 4
        // after the second. Up to 1.5 random seconds are added, which keeps clients that failed
        // together from all coming back at once.
        const double seconds = std::ldexp(1.0, attempt) + m_random.uniform(0.0, 1.5);
        // A duration in fractional seconds does not convert to whole nanoseconds by itself, hence
        // the explicit cast.
        m_sleeper.sleepFor(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)),
                           HttpClient::orAbandoned(cancel));
    }
}

// The response is taken by value so its body can be moved out. A returned member is not moved
// automatically, so std::move saves a copy of the whole reply.
std::string CatalogClient::successBody(HttpResponse response)
{
    if (!response.isSuccess()) {
        throw ITunesError::httpStatus(static_cast<int>(response.status));
    }
    return std::move(response.body);
}

HttpResponse CatalogClient::sendRequired(const HttpClient& http, const std::optional<std::string>& url, RetryRule rule,
                                         const CancelToken& cancel) const
{
    // The address is empty when the storefront code was refused or the result may not be fetched.
    // Both cases end here, before a request is sent.
    if (!url) {
        throw ITunesError::invalidURL();
    }
    return send(http, *url, rule, cancel);
}

std::string CatalogClient::fetchRequired(const HttpClient& http, const std::optional<std::string>& url, RetryRule rule,
                                         const CancelToken& cancel) const
{
    return successBody(sendRequired(http, url, rule, cancel));
}

AppEnrichment CatalogClient::enrichment(std::int64_t id, Platform platform, const std::string& country,
                                        const CancelToken& cancel)
{
    // The country goes into the key as the caller wrote it, so "us" and "US" are kept as separate
    // entries.
    const std::string cacheKey = key({std::to_string(id), country, std::string(rawValue(platform))});
    {
        // The lock covers the lookup and later the store, not the request between them. Two
        // callers that miss at the same moment both ask the catalog, and the later one overwrites
        // the entry.
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_enrichmentCache.find(cacheKey); found != m_enrichmentCache.end()) {
            return found->second;
        }
    }
    const auto url =
        CatalogAddress::checked(CatalogAddress::catalogBase(m_webBase, country),
                                "/apps/" + std::to_string(id) +
                                    CatalogAddress::query({
                                        {"platform", std::string(CatalogAddress::catalogPlatform(platform))},
                                        {"extend", "versionHistory"},
                                        {"include", "reviews,top-in-apps,related-editorial-items"},
                                        {"limit[reviews]", "10"},
                                        {"l", "en-US"},
                                    }));
    // Up to three tries for a status worth repeating; a transport error is passed on at once.
    const std::string body = fetchRequired(m_http, url, {3, false}, cancel);
    AppEnrichment result;
    try {
        result = CatalogEnrichmentResponse::decode(body).enrichment();
    } catch (const DecodingError& error) {
        // The new error names the reply that could not be read. Nothing has been stored by then,
        // so the next call asks again.
        throw DecodingError::reading("The catalog's app details reply", error);
    }
    const std::lock_guard lock(m_mutex);
    m_enrichmentCache[cacheKey] = result;
    return result;
}

// The offset and limit are sent as given, and the hasNext value returned beside the reviews tells
// the caller whether to ask for another page.
CatalogClient::ReviewsPage CatalogClient::reviews(std::int64_t id, Platform platform, const std::string& country,
                                                  int offset, int limit, const CancelToken& cancel)
{
    const auto url =
        CatalogAddress::checked(CatalogAddress::catalogBase(m_webBase, country),
                                "/apps/" + std::to_string(id) + "/reviews" +
                                    CatalogAddress::query({
                                        {"platform", std::string(CatalogAddress::catalogPlatform(platform))},
                                        {"limit", std::to_string(limit)},
                                        {"offset", std::to_string(offset)},
                                        {"l", "en-US"},
                                    }));
    const std::string body = fetchRequired(m_http, url, {3, false}, cancel);
    try {
        const auto page = CatalogReviewsPage::decode(body);
        return {page.reviews(), page.hasNext};
    } catch (const DecodingError& error) {
        throw DecodingError::reading("The catalog's reviews reply", error);
    }
}

std::vector<EditorialStory> CatalogClient::editorialStories(const std::vector<std::string>& ids, Platform platform,
                                                            const std::string& country, const CancelToken& cancel)
{
    // Without ids there is nothing to ask for, so neither the cache nor the network is used.
    if (ids.empty()) {
        return {};
    }
    // The ids keep the caller's order in the key, so "1,2" and "2,1" are separate entries.
    const std::string cacheKey = key({country, std::string(rawValue(platform)), CatalogAddress::joined(ids)});
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_storiesCache.find(cacheKey); found != m_storiesCache.end()) {
            return found->second;
        }
    }
    const auto url = CatalogAddress::checked(
        CatalogAddress::editorialBase(m_webBase, country),
        "/editorial-items" + CatalogAddress::query({
                                 {"ids", CatalogAddress::joined(ids)},
                                 {"platform", std::string(CatalogAddress::catalogPlatform(platform))},
                                 {"l", "en-US"},
                             }));
    // Here transport errors are repeated too, unlike in the two calls above, and the token is
    // checked before each try.
    const std::string body = fetchRequired(m_http, url, {3, true}, cancel);
    std::vector<EditorialStory> stories;
    try {
        stories = CatalogEditorialResponse::decode(body).stories();
    } catch (const DecodingError& error) {
        throw DecodingError::reading("The catalog's editorial stories reply", error);
    }
    // The first guard ended with its block, so the mutex is not locked twice. A reply without
    // stories is stored as well and answers later calls with an empty list.
    const std::lock_guard lock(m_mutex);
    m_storiesCache[cacheKey] = stories;
    return stories;
}

} // namespace korvane
