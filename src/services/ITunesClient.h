#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Sleeper.h"
#include "platform/StoreHosts.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvane {

/// The one door to the store's search-and-lookup service and its chart feeds. Keeps within the
/// service's limit of 15 requests in any 60 s, retries server errors and transient transport errors
/// (three attempts in all) and keeps no replies of its own. Safe to call from several threads; one
/// instance is meant to serve the whole process so that every caller shares the window.
///
/// Errors: ITunesError (status, bad address), TransportError and CancelledError as they come, and
/// DecodingError for a reply that is not a search reply.
class ITunesClient
{
public:
    static constexpr int maxRequestsPerMinute = 15;
    static constexpr int maxAttempts = 3;
    static constexpr std::size_t idsPerLookup = 100;

    struct Options
    {
        /// The clock of the request window; the process's steady clock when null. Must outlive the client.
        const Clock* clock = nullptr;
        /// Waits of the window and between attempts; a real sleeper when null. Must outlive the client.
        Sleeper* sleeper = nullptr;
        /// Only benchmarks turn the window off.
        bool limitRequests = true;
        /// The longest wait for more data of a request.
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(20);
        /// Attempts at a request that fails on the server's side or on its way (a time-out); 1 asks
        /// once, for a caller that fails fast.
        int attempts = maxAttempts;
    };

    /// Uses the hosts of the environment; throws std::invalid_argument for a bad override.
    ITunesClient();
    explicit ITunesClient(StoreHosts hosts);
    ITunesClient(StoreHosts hosts, Options options);
    ~ITunesClient();
    ITunesClient(const ITunesClient&) = delete;
    ITunesClient& operator=(const ITunesClient&) = delete;

    /// The term is sent exactly as typed: characters such as "+" and "&" never change the query.
    std::vector<ITunesApp> search(const std::string& term, Platform platform, const std::string& country, int limit,
                                  const CancelToken& cancel = {});

    /// One request per 100 ids, one after another; the results of all chunks in order. No request
    /// for an empty list.
    std::vector<ITunesApp> lookup(const std::vector<std::int64_t>& ids, const std::string& country,
                                  const CancelToken& cancel = {});
    std::vector<ITunesApp> lookupBundleIds(const std::vector<std::string>& bundleIds, const std::string& country,
                                           const CancelToken& cancel = {});
    std::vector<ITunesApp> developerApps(std::int64_t developerId, const std::string& entity,
                                         const std::string& country, const CancelToken& cancel = {});

    /// The body of a successful GET, through the window and the retry rules.
    std::string fetch(const std::string& url, const CancelToken& cancel = {});

    /// Waits until one more request fits into the window and records it.
    void throttle(const CancelToken& cancel = {});

    /// The base address of the search host, without a trailing "/".
    const std::string& searchBase() const { return m_hosts.searchBase; }

private:
    struct QueryItem
    {
        std::string name;
        /// Already percent-encoded.
        std::string encodedValue;
    };

    std::vector<ITunesApp> request(const std::string& path, const std::vector<QueryItem>& items,
                                   const CancelToken& cancel);

    StoreHosts m_hosts;
    Options m_options;
    const Clock* m_clock;
    Sleeper* m_sleeper;
    std::unique_ptr<HttpClient> m_http;
    std::mutex m_mutex;
    /// When each request of the current window was let through, oldest first.
    std::deque<MonotonicTime> m_requestTimes;
};

} // namespace korvane
